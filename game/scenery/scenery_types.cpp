#include "game/scenery/scenery_types.h"

#include "game/scenery/diable_after.h"
#include "platform/scene/type_info.h"

namespace game {

void register_scenery_types() {
    engine::register_types<diable_after>();
}

}  // namespace game
