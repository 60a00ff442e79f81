/*
 * Hands the weapon screen's eight component types to the engine's type registry in one call. A new
 * component of this screen must join the list before scene data can name it.
 */
#include "game/store/weapon_selection_types.h"

#include "game/store/clip_size_controller.h"
#include "game/store/equip_weapon_buttons.h"
#include "game/store/guns.h"
#include "game/store/inventory.h"
#include "game/store/test_weapon_selection.h"
#include "game/store/weapon_selection.h"
#include "platform/scene/type_info.h"

namespace game {

void register_weapon_selection_types() {
    engine::register_types<weapon_selection, open_weapon_selection, weapon_hand_over, guns,
                           equip_weapon_buttons, inventory, clip_size_controller,
                           test_weapon_selection>();
}

}  // namespace game
