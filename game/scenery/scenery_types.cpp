/*
 * Passes the listed component types to the engine's type registry in one call; a new scenery
 * component must join this list before scene files can name it.
 */
#include "game/scenery/scenery_types.h"

#include "game/scenery/diable_after.h"
#include "game/scenery/env_start_meta.h"
#include "game/scenery/scene_utilities.h"
#include "platform/scene/type_info.h"

namespace game {

void register_scenery_types() {
    engine::register_types<diable_after, env_start_meta, sky_box_rotation, env_component_toner,
                           rotate, animation_acc_time, enable_after, disbale_parent, remove_parent,
                           change_textures, texture_no, BlinkingText, test, MenuGUI>();
}

}  // namespace game
