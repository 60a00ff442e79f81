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

}  // namespace game
