#include "game/scenery/scenery_types.h"

#include "game/scenery/diable_after.h"
#include "game/scenery/env_start_meta.h"
#include "platform/scene/type_info.h"

namespace game {

void register_scenery_types() {
    engine::register_types<diable_after, env_start_meta, sky_box_rotation, env_component_toner>();
}

}  // namespace game
