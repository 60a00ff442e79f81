/*
 * Hands all six store component types to the engine in one call; a new component must join the
 * template list.
 */
#include "game/store/store_types.h"

#include "game/store/panel_animations.h"
#include "game/store/store_item_open.h"
#include "game/store/store_selection.h"
#include "platform/scene/type_info.h"

namespace game {

void register_store_types() {
    engine::register_types<store_selection, purchase_meta, store_item_open, popup_scaling,
                           popup_scaling_disable, curveMove>();
}

}  // namespace game
