#include "game/core/core_types.h"
#include "game/enemies/array_class_of_trans.h"
#include "game/enemies/class_of_trans.h"
#include "game/enemies/enemy_spawner.h"
#include "game/enemies/parachute.h"
#include "game/enemies/soldier_stand_in.h"
#include "game/enemies/wave_manager.h"
#include "platform/scene/type_info.h"

namespace game {

void register_spawner_types() {
    engine::register_types<class_of_trans, array_class_of_trans, enemy_spawner, Wave_manager,
                           Parachute, enemy_soldier_stand_in>();
}

}  // namespace game
