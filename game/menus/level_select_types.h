#pragma once
// Registers the level selection panel's component types so scene files can name them.

namespace game {

void register_level_select_types();

}  // namespace game
