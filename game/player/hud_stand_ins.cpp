#include "game/player/hud_stand_ins.h"

#include "game/core/names.h"
#include "game/player/in_game_gui.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/services/desktop.h"

namespace game {

void links::open(std::string_view url) {
    engine::desktop::open_link(url);
}

void reward_video_interface::reflect(engine::Reflect<reward_video_interface>& r) {
    r.field("is_double_coins", &reward_video_interface::is_double_coins);
    r.on<&reward_video_interface::double_coins_pressed>("double_coins_pressed");
}

void reward_video_interface::double_coins_pressed() {
    if (is_double_coins) game_object().set_active(false);
    // No rewarded-video network is behind this build, so the answer never comes.
    engine::Log::info("rewarded video: none ready");
}

void reward_video_interface::CompleteMethod(bool completed, const std::string&) {
    if (!completed) return;
    if (!is_double_coins) return;
    engine::GameObject* hud = world().find_with_tag(tag::ingamegui);
    if (hud != nullptr) ingameGUI_script = hud->ref();
    if (InGameGUI* gui = hud != nullptr ? hud->get_component<InGameGUI>() : nullptr)
        gui->reward_video_add_coins();
    game_object().set_active(false);
}

void store_panel_stand_in::reflect(engine::Reflect<store_panel_stand_in>& r) {
    r.on<&store_panel_stand_in::open_store_panel_no>("open_store_panel_no");
    r.on<&store_panel_stand_in::set_prev_panel>("set_prev_panel");
    r.on<&store_panel_stand_in::back_pressed>("back_pressed");
}

void store_panel_stand_in::open_store_panel_no(int page_no) {
    page = page_no;
    ++open_requests;
}

void store_panel_stand_in::set_prev_panel(engine::GameObject* panel) {
    prev_panel = panel;
}

void store_panel_stand_in::back_pressed() {
    game_object().set_active(false);
    if (engine::GameObject* p = prev_panel.get()) p->set_active(true);
}

}  // namespace game
