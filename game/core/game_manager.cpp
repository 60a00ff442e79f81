#include "game/core/game_manager.h"

#include "game/core/names.h"
#include "game/enemies/enemy_spawner.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

void GameManager::reflect(engine::Reflect<GameManager>& r) {
    r.field("max_humvee", &GameManager::max_humvee);
    r.field("max_heli", &GameManager::max_heli);
    r.on<&GameManager::player_dead>("player_dead");
    r.on<&GameManager::game_lost_called>("game_lost_called");
    r.on<&GameManager::call_game_end>("call_game_end");
    r.on<&GameManager::send_msg_for_game_end>("send_msg_for_game_end");
}

void GameManager::reset_level_counters() {
    soldier_killed = 0;
    humvee_destroyed = 0;
    heli_destroyed = 0;
    waves_completed = false;
}

// The quotas are read once every object of the scene exists and the level start-up has
// settled the level number, so a number it corrected is the one used here too.
void GameManager::read_vehicle_quotas() {
    engine::GameObject* obj = world().find_with_tag(tag::enemy_spawner);
    enemy_spawner* spawner = obj ? obj->get_component<enemy_spawner>() : nullptr;
    if (!spawner) return;
    const int level = level_no == 0 ? 1 : level_no;
    max_humvee = enemy_spawner::table_at(spawner->number_of_humvees, level, 0);
    max_heli = enemy_spawner::table_at(spawner->number_of_helis, level, 0);
}

// The counters of the last attempt go as soon as the level scene exists: the HUD shows them
// at its own start, which may come before this one's.
void GameManager::awake() {
    reset_level_counters();
}

void GameManager::start() {
    read_vehicle_quotas();
    reset_level_counters();
}

// Once an end has been announced (a loss included) the outcome is settled: the check stops,
// so a win found afterwards cannot turn a reported loss into a won message.
void GameManager::update() {
    if (is_game_end || game_end_called || !waves_completed) return;
    if (++counter < kCheckEvery) return;
    counter = 0;
    if (!world().objects_with_tag(tag::enemy_soldier).empty()) return;
    if (humvee_destroyed >= max_humvee && heli_destroyed >= max_heli) {
        is_game_end = true;
        is_game_status = true;
        call_game_end();
    }
}

void GameManager::player_dead() {
    if (game_end_called) return;
    is_game_status = false;
    call_game_end();
}

void GameManager::game_lost_called() {
    if (game_end_called) return;
    is_game_status = false;
    call_game_end();
}

void GameManager::call_game_end() {
    if (game_end_called) return;
    game_end_called = true;
    invoke([this] { send_msg_for_game_end(); }, kEndMessageDelay);
    if (engine::GameObject* sound = world().find_with_tag(tag::interactive_sound)) {
        sound->send_message(is_game_status ? msg::play_mission_accomplished
                                           : msg::play_generic_mission_fail);
    }
}

void GameManager::send_msg_for_game_end() {
    game_object().send_message(msg::game_is_ended, is_game_status);
}

}  // namespace game
