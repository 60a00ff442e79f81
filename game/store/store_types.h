#pragma once
// Registers the store's component types (the store panel, its buy buttons, the weapon item
// pages and the panel animations) so scene files can name them.

namespace game {

void register_store_types();

}  // namespace game
