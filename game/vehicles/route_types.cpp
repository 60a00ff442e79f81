/*
 * Hands the route and ground vehicle component types to the engine's type registration in a single
 * call.
 */
#include "game/vehicles/route_types.h"

#include "game/vehicles/bird_movement.h"
#include "game/vehicles/humvee_controller.h"
#include "game/vehicles/moving_car_script.h"
#include "game/vehicles/speed_giver.h"
#include "platform/scene/type_info.h"

namespace game {

// A new route component has to be added to this list.
void register_route_types() {
    engine::register_types<speed_giver, send_message_to_fire, humvee_controller, bird_movement_1,
                           bird_movement_Boat, moving_car_script>();
}

}  // namespace game
