#pragma once
// What the shooting bot reads off the battlefield besides the soldiers, as a person playing
// would see it: a vehicle that is fleeing along a route that ends the level when it gets
// away, an explosive barrel with soldiers standing close around it, and whether what it aims
// at is a vehicle worth a rocket. Reading only; the bot acts through the touch controls.

#include <cstddef>
#include <vector>

#include "platform/scene/math.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

class GunHanddle;

// The part of a vehicle (or any destructible carrying riders) that a shot can hit, when the
// vehicle still stands: the collider on the object with its health, or the humvee's first
// body part. nullptr otherwise.
engine::GameObject* vehicle_part_of(engine::GameObject& part);

// Whether `part` belongs to a humvee, a helicopter or a boat that still stands.
bool is_standing_vehicle(engine::GameObject& part);

// Whether the route follower carrying `vehicle` (on it or a parent) is headed along a route
// with a point that loses the level when reached.
bool is_fleeing(const engine::GameObject& vehicle);

// A barrel (not a building) still standing with at least `min_soldiers` living soldiers
// inside its kill radius; the barrel with the most, or nullptr. `scratch` is reused.
engine::GameObject* barrel_among_soldiers(engine::World& world, std::size_t min_soldiers,
                                          std::vector<engine::GameObject*>& scratch);

// Whether the part is a barrel or building that has not blown up yet.
bool is_standing_explosive(const engine::GameObject& part);

// Rockets the launcher has, in it and in reserve; 0 without a launcher.
int rockets_left(const GunHanddle& holder);

}  // namespace game
