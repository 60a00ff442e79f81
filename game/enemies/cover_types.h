#pragma once
// Registers the cover, wandering and firing-position components.

namespace game {

void register_cover_types();

}  // namespace game
