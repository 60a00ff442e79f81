/*
 * Hands a link address unchanged to the desktop service, giving the HUD's link buttons one common
 * way out.
 */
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

}  // namespace game
