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
