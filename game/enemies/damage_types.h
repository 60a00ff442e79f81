#pragma once
// Registers the soldier's damage, health bar and death components and the golden bullet's.

namespace game {

void register_damage_types();

}  // namespace game
