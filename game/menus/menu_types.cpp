/*
 * Passes six menu component types to the engine in a single call, so a new menu component has to
 * join this list.
 */
#include "game/menus/menu_types.h"

#include "game/menus/battery_saver_switch.h"
#include "game/menus/fake_loading.h"
#include "game/menus/main_menu_1.h"
#include "game/menus/menu_labels.h"
#include "platform/scene/type_info.h"

namespace game {

void register_menu_types() {
    engine::register_types<fake_loading, main_menu_1, show_values, sprite_switch, language_changer,
                           battery_saver_switch>();
}

}  // namespace game
