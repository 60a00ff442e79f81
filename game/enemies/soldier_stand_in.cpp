/*
 * Lets a soldier store its spawn id, be alarmed and die by message, with is_dead guarding the
 * death.
 */
#include "game/enemies/soldier_stand_in.h"

#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"

namespace game {

void enemy_soldier_stand_in::reflect(engine::Reflect<enemy_soldier_stand_in>& r) {
    r.field("my_spawn_id_is", &enemy_soldier_stand_in::my_spawn_id_is);
    r.on<&enemy_soldier_stand_in::my_spawn_id>("my_spawn_id");
    r.on<&enemy_soldier_stand_in::start_shooting>("start_shooting");
    r.on<&enemy_soldier_stand_in::die>("die");
}

// A second "die" returns early, so one soldier adds one to the kill counter however often the
// message arrives.
void enemy_soldier_stand_in::die() {
    if (is_dead) return;
    is_dead = true;
    game_object().set_tag(tag::dead_soldier);
    ++GameManager::soldier_killed;
}

}  // namespace game
