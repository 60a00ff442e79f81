/*
 * Works out the top layer afresh from the world and the ad network on each call, so no open-layer
 * state is kept here; callers share only the frame's Escape press.
 */
#include "game/menus/back_key.h"

#include "game/player/loading_panel.h"
#include "game/promotion/custom_interstitial.h"
#include "game/promotion/rate_us.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/services/test_ad_network.h"

namespace game::back_key {

Layer top(engine::World& world) {
    const engine::TestAdNetwork* network = engine::TestAdNetwork::existing();
    if ((network != nullptr && network->open_close_button() != nullptr) ||
        Custom_Interstitial::on_screen(world))
        return Layer::Ad;
    if (rate_us_panel::open_in(world) || world.find_object_of_type<loading_text>() != nullptr)
        return Layer::Dialog;
    return Layer::Screen;
}

bool pending(engine::World& world, Layer layer) {
    if (!engine::Input::instance().key_pressed(engine::Key::Escape)) return false;
    // With a dialog open top is 1, so a Screen caller (0) is refused, while Dialog (1) and Ad (2)
    // callers pass.
    return static_cast<int>(top(world)) <= static_cast<int>(layer);
}

void take() {
    engine::Input::instance().take_key_press(engine::Key::Escape);
}

}  // namespace game::back_key
