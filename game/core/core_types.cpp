/*
 * Hands this folder's component types to the engine's type registry in one call, which must come
 * before scenes naming them load.
 */
#include "game/core/core_types.h"

#include "game/core/array_start_pos.h"
#include "game/core/game_data.h"
#include "game/core/game_manager.h"
#include "game/core/game_starter.h"
#include "game/core/preloadingscene.h"
#include "platform/scene/type_info.h"

namespace game {

void register_core_types() {
    engine::register_types<game_data, preloadingscene, array_start_pos, game_starter,
                           GameManager>();
}

}  // namespace game
