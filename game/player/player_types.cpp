#include "game/core/core_types.h"
#include "game/player/in_game_gui.h"
#include "platform/scene/type_info.h"

namespace game {

void register_player_types() {
    engine::register_types<InGameGUI>();
}

}  // namespace game
