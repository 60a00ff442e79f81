/*
 * Loads a level's layout from scene data through the reflected fields, then puts the player on the
 * start point when the component awakes. Spawn points are handed out by index on request.
 */
#include "game/core/array_start_pos.h"

#include "game/core/names.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

void array_start_pos::reflect(engine::Reflect<array_start_pos>& r) {
    r.field("array_enemy_pos", &array_start_pos::array_enemy_pos);
    r.field("level_elements", &array_start_pos::level_elements);
    r.field("player_start_pos", &array_start_pos::player_start_pos);
    r.field("rot_x_limits", &array_start_pos::rot_x_limits);
    r.field("rot_y_limits", &array_start_pos::rot_y_limits);
    r.field("should_not_fog", &array_start_pos::should_not_fog);
}

// The range test comes before the cast, since a negative index would turn into a huge unsigned
// one.
engine::GameObject* array_start_pos::spawn_point(int index) const {
    if (index < 0 || index >= spawn_point_count()) return nullptr;
    return array_enemy_pos[static_cast<std::size_t>(index)].get();
}

// Only the position is copied, so the player keeps its rotation; without a start point or a tagged
// player nothing moves.
void array_start_pos::awake() {
    engine::GameObject* start = player_start_pos.get();
    if (!start) return;
    if (engine::GameObject* player = world().find_with_tag(tag::Player)) {
        player->transform().set_position(start->transform().position());
    }
}

}  // namespace game
