/*
 * Turns messages into small changes on a target: rescaling its health bar, draining a health pool
 * until the object is destroyed, or hiding a marker.
 */
#include "game/enemies/enemy_parts.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

void health_bar_controller::reflect(engine::Reflect<health_bar_controller>& r) {
    r.field("fg_object", &health_bar_controller::fg_object);
    r.on<&health_bar_controller::change_health>("change_health");
}

void health_bar_controller::change_health(int health) {
    engine::GameObject* fg = fg_object.get();
    if (!fg) return;
    const float f = std::clamp(static_cast<float>(health) / kFullHealth, 0.0f, 1.0f);
    // Scaling works about the centre, so the bar also shifts to hold its left end at -1.5: health
    // 40 gives scale 0.4 and centre -0.9, with 0.6 either side.
    fg->transform().set_local_scale({f, 1, 1});
    fg->transform().set_local_position({-kHalfLength * (1 - f), 0, 0});
}

void enemy_damage_manager::reflect(engine::Reflect<enemy_damage_manager>& r) {
    r.field("total_health", &enemy_damage_manager::total_health);
    r.on<&enemy_damage_manager::damage_is>("damage_is");
}

void enemy_damage_manager::damage_is(float amount) {
    // A NaN would stick in total_health, and since NaN <= 0 is false the target could then never
    // be destroyed.
    if (std::isnan(amount)) return;
    total_health -= amount;
    if (total_health <= 0) world().destroy(game_object());
}

void enemy_properties::reflect(engine::Reflect<enemy_properties>& r) {
    r.field("my_id", &enemy_properties::my_id);
    r.on<&enemy_properties::my_spawn_id>("my_spawn_id");
}

void Arrow_disable::reflect(engine::Reflect<Arrow_disable>& r) {
    r.on<&Arrow_disable::disable_arrow>("disable_arrow");
}

void Arrow_disable::disable_arrow() {
    game_object().set_active(false);
}

}  // namespace game
