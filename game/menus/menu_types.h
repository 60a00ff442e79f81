#pragma once
// Registers the menu component types (the first scene's bar, the main menu and its labels)
// so scene files can name them.

namespace game {

void register_menu_types();

}  // namespace game
