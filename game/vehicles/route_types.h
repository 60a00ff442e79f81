#pragma once
// Registers the humvee, route-follower and steering component types so scene files can name
// them.

namespace game {

void register_route_types();

}  // namespace game
