#pragma once
// Registers the helicopters' components: health, approach, flight model, placements.

namespace game {

void register_heli_types();

}  // namespace game
