/*
 * Registers four component types in one call, two for locking and two for scrolling, for the
 * engine to find by type.
 */
#include "game/menus/level_select_types.h"

#include "game/menus/level_selection_locking.h"
#include "game/menus/level_selection_scroll.h"
#include "platform/scene/type_info.h"

namespace game {

void register_level_select_types() {
    engine::register_types<mission_sel_locking, level_selection_locking, LevelSelectionScroll,
                           ScrollRectSnap_vertical>();
}

}  // namespace game
