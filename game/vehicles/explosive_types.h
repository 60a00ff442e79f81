#pragma once
// Registers the explosive barrel, building and air strike component types.

namespace game {

void register_explosive_types();

}  // namespace game
