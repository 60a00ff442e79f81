/*
 * Names player_start's three scene fields for loading and registers it together with
 * player_damage_controller, so that one call to register_player_health_types makes both components
 * known to scene files.
 */
#include "game/player/player_start.h"

#include "game/player/player_damage_controller.h"
#include "game/player/player_health_types.h"
#include "platform/scene/reflect.h"
#include "platform/scene/type_info.h"

namespace game {

void player_start::reflect(engine::Reflect<player_start>& r) {
    r.field("level_no", &player_start::level_no);
    r.field("start_positions_script", &player_start::start_positions_script);
    r.field("mission_start_transform", &player_start::mission_start_transform);
}

void register_player_health_types() {
    engine::register_types<player_damage_controller, player_start>();
}

}  // namespace game
