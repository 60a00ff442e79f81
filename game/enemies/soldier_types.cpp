/*
 * Gathers the soldier-related registration functions into a single call, which make_hooks() in
 * game.cpp runs among the other type registrations.
 */
#include "game/enemies/soldier_types.h"

#include "game/enemies/enemy_attacking.h"
#include "game/enemies/enemy_bullet_mover.h"
#include "game/enemies/enemy_controller.h"
#include "game/enemies/enemy_movement1.h"
#include "game/enemies/enemy_movement2.h"

namespace game {

void register_soldier_types() {
    register_enemy_fire_types();
    register_navigating_soldier_types();
    register_patrol_movement_types();
    register_attack_types();
    register_clip_soldier_types();
}

}  // namespace game
