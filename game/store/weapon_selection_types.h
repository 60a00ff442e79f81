#pragma once

namespace game {

// The weapon selection screen's components: the screen, its cards, equip buttons, upgrade
// rows, clip-size blips, the RIFLES opener, the menu's hand-over and the development panel.
void register_weapon_selection_types();

}  // namespace game
