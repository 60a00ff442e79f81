#include "game/player/hud_stand_ins.h"

#include "game/core/names.h"
#include "game/player/in_game_gui.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

void links::open(std::string_view url) {
    if (url.empty()) {
        engine::Log::info("link: none set");
        return;
    }
    engine::Log::info("link: " + std::string(url));
}

void Share::reflect(engine::Reflect<Share>& r) {
    r.on<&Share::share_game>("share_game");
}

void Share::share_game() {
    ++share_requests;
    engine::Log::info("share: no share sheet on this platform");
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

}  // namespace game
