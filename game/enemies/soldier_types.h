#pragma once
// Registers every soldier behaviour: movement, attack, enemy fire and the clip-animated
// soldier.

namespace game {

void register_soldier_types();

}  // namespace game
