/*
 * Registers the barrel, air strike and placement marker components with the engine in a single
 * call.
 */
#include "game/vehicles/explosive_types.h"

#include "game/vehicles/air_strike_movement.h"
#include "game/vehicles/explosive_spot.h"
#include "game/vehicles/on_barrel_explode.h"
#include "platform/scene/type_info.h"

namespace game {

void register_explosive_types() {
    engine::register_types<on_barrel_explode, air_strike_movement, explosive_spot>();
}

}  // namespace game
