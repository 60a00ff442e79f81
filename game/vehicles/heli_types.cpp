/*
 * Hands the helicopter component types to the engine's type registration in a single call.
 */
#include "game/vehicles/heli_types.h"

#include "game/vehicles/heli_controller.h"
#include "game/vehicles/heli_mov.h"
#include "game/vehicles/heli_movement.h"
#include "game/vehicles/heli_orientation.h"
#include "platform/scene/type_info.h"

namespace game {

// A new helicopter component has to be added to this list.
void register_heli_types() {
    engine::register_types<heli_controller, heli_movement, heli_mov, heli_static_movement,
                           heli_to_look, lookat, go_into_heli, heli_rotor>();
}

}  // namespace game
