/*
 * One call enters the position distributor, the firing positions and the target properties in the
 * engine's type registry.
 */
#include "game/enemies/cover_types.h"

#include "game/enemies/dest_positions.h"
#include "game/enemies/position_distributor.h"
#include "game/enemies/target_properties.h"
#include "platform/scene/type_info.h"

namespace game {

void register_cover_types() {
    engine::register_types<position_distributor, dest_positions, target_properties>();
}

}  // namespace game
