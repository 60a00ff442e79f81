/*
 * Paces the level's enemies: soldiers in waves, with vehicles added as each wave closes. awake()
 * fixes the level number and rocket count, start() reads the level's table entries and finds the
 * spawn points, and update() then works as a small state machine. It waits until few enough
 * soldiers are left, sends one per frame until the wave is used up, then closes the wave.
 * can_gen_enemies tells waiting from sending, and current_wave reaching max_waves ends the cycle
 * and reports it to GameManager.
 */
#include "game/enemies/enemy_spawner.h"

#include <algorithm>
#include <string>

#include "game/core/array_start_pos.h"
#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "game/core/pref_keys.h"
#include "game/enemies/class_of_trans.h"
#include "game/enemies/enemy_movement1.h"
#include "game/player/in_game_gui.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace game {

namespace {

template <class T>
T* component_on(const engine::ObjectRef& ref) {
    engine::GameObject* o = ref.get();
    return o ? o->get_component<T>() : nullptr;
}
}  // namespace

void enemy_spawner::reflect(engine::Reflect<enemy_spawner>& r) {
    r.field("number_of_waves", &enemy_spawner::number_of_waves);
    r.field("max_number_of_waves", &enemy_spawner::max_number_of_waves);
    r.field("number_of_humvees", &enemy_spawner::number_of_humvees);
    r.field("number_of_helis", &enemy_spawner::number_of_helis);
    r.field("soldier_prefab", &enemy_spawner::soldier_prefab);
    r.field("humvee_prefab", &enemy_spawner::humvee_prefab);
    r.field("heli_prefab", &enemy_spawner::heli_prefab);
    r.field("min_enemies", &enemy_spawner::min_enemies);
    r.field("first_wave_min_enemies", &enemy_spawner::first_wave_min_enemies);
    r.on<&enemy_spawner::make_heli>("make_heli");
    r.on<&enemy_spawner::make_humvee>("make_humvee");
    r.on<&enemy_spawner::invoke_humvees>("invoke_humvees");
    r.on<&enemy_spawner::invoke_heli>("invoke_heli");
}

// A level outside the table gets the fallback instead of an out-of-range read; the vehicle counts
// pass 0, so such a level has none.
int enemy_spawner::table_at(const std::vector<int>& table, int level, int fallback) {
    if (level < 0 || level >= static_cast<int>(table.size())) return fallback;
    return table[static_cast<std::size_t>(level)];
}

array_start_pos* enemy_spawner::spawn_points() const {
    return component_on<array_start_pos>(start_positions_script);
}
class_of_trans* enemy_spawner::humvee_points() const {
    return component_on<class_of_trans>(start_pos_script);
}
class_of_trans* enemy_spawner::heli_points() const {
    return component_on<class_of_trans>(heli_start_pos);
}

// ---- creation: the level number and the rocket budget ----------------------------------

void enemy_spawner::awake() {
    // Level 0 is treated as level 1. The tables are indexed by the level number itself, not by the
    // number minus one.
    level_no = GameManager::level_no == 0 ? 1 : GameManager::level_no;

    // Both tables are read at the same index, so the shorter one sets the limit. Outside it the
    // count falls back to 3.
    const int size = static_cast<int>(std::min(number_of_helis.size(), number_of_humvees.size()));
    if (level_no >= 0 && level_no < size) {
        max_rockets = number_of_helis[static_cast<std::size_t>(level_no)] +
                      number_of_humvees[static_cast<std::size_t>(level_no)];
    } else {
        max_rockets = 3;
        engine::Log::info("problem is with the level number and array in enemy_spawner");
    }

    engine::Prefs& prefs = engine::Prefs::instance();
    if (!prefs.has_key(keys::saved_missiles)) prefs.set_int(keys::saved_missiles, 0);

    engine::GameObject* hud = world().find_with_tag(tag::ingamegui);
    InGameGUI* gui = hud ? hud->get_component<InGameGUI>() : nullptr;
    if (gui) {
        gui_script = hud->ref();
        // The HUD gets the level's own count, before saved missiles are added. With 2 helicopters,
        // 1 humvee and 4 saved missiles it receives 3, while max_rockets ends at 7.
        gui->total_level_rockets = max_rockets;
    } else {
        engine::Log::info("enemy spawner::: issue in finding ingamegui script");
    }

    max_rockets += prefs.get_int(keys::saved_missiles, 0);
}

// ---- start-up: spawn points and wave sizes ---------------------------------------------

void enemy_spawner::start() {
    enemy_movement1::field_alarmed = false;  // the level's start-up soldiers stroll
    waves_completed = false;
    can_gen_enemies = false;
    current_wave = 0;

    if (engine::GameObject* env = world().find_with_tag(tag::env)) {
        start_positions_script = env->ref();
    }
    array_start_pos* points = spawn_points();
    max_start_pos = points ? points->spawn_point_count() : 0;

    // number_of_waves gives how many waves the level has, while max_number_of_waves further down
    // gives the soldiers in each wave.
    if (level_no >= 0 && level_no < static_cast<int>(number_of_waves.size())) {
        max_waves = number_of_waves[static_cast<std::size_t>(level_no)];
    } else {
        max_waves = 1;
        engine::Log::info("number of waves is not defined for level " + std::to_string(level_no) +
                          " in enemy_spawner: one wave");
    }

    engine::Random& rnd = world().random();
    if (engine::GameObject* o = world().find_with_tag(tag::humvee_spawn_pos)) {
        start_pos_script = o->ref();
    }
    max_humvee_start_pos = humvee_points() ? humvee_points()->count() : 0;
    // Only the first point is random; make_humvee() steps on from it in order and wraps round.
    humvee_rand_pos = rnd.range(0, max_humvee_start_pos);
    if (engine::GameObject* o = world().find_with_tag(tag::heli_spawn_pos)) {
        heli_start_pos = o->ref();
    }
    max_heli_start_pos = heli_points() ? heli_points()->count() : 0;
    ran_heli_start_pos = rnd.range(0, max_heli_start_pos);

    if (level_no < 1 || level_no >= static_cast<int>(max_number_of_waves.size())) {
        max_of_wave = rnd.range(10, 15);  // 10 to 14 soldiers
        engine::Log::info("maximum number of waves is not defined in aray");
    } else {
        max_of_wave = max_number_of_waves[static_cast<std::size_t>(level_no)];
    }
}

// ---- every frame -----------------------------------------------------------------------

void enemy_spawner::update() {
    if (current_wave >= max_waves) {
        // finish_wave() normally sets the GameManager flag already; this covers a level whose wave
        // count is 0. The local flag keeps it from being written again each frame.
        if (!waves_completed) GameManager::waves_completed = true;
        waves_completed = true;
        return;
    }
    if (!can_gen_enemies) {
        // counter is not reset between waves here, so this delay applies before the first wave
        // only. Later waves just wait for the number of living soldiers to fall to
        // wave_threshold() or below.
        if (++counter < kFirstWaveFrame) return;
        const auto living = world().objects_with_tag(tag::enemy_soldier).size();
        if (static_cast<long long>(living) > wave_threshold()) return;
        start_wave();
        return;
    }
    // Reached in the frame after the last soldier. A wave of 12 takes one frame to start, 12 to
    // send and one more to finish.
    if (number_to_generate <= 0) {
        finish_wave();
        return;
    }
    spawn_one();
}

void enemy_spawner::start_wave() {
    number_to_generate = max_of_wave;
    start_rand = 0;
    can_gen_enemies = true;
    if (engine::GameObject* sound = world().find_with_tag(tag::interactive_sound)) {
        sound->send_message(msg::play_wave_sound);
    }
}

// Hands out at most one helicopter and one humvee per wave, and whatever is left after the last.
// With 2 waves and 5 helicopters, each wave sends one and the loop adds the other three.
void enemy_spawner::finish_wave() {
    can_gen_enemies = false;
    ++current_wave;
    const int helis = table_at(number_of_helis, level_no, 0);
    const int humvees = table_at(number_of_humvees, level_no, 0);
    if (heli_generated < helis) {
        make_heli();
        ++heli_generated;
    }
    if (humvee_generated < humvees) {
        make_humvee();
        ++humvee_generated;
    }
    if (current_wave >= max_waves) {
        GameManager::waves_completed = true;
        // The counters rise even when make_humvee() or make_heli() returns without creating
        // anything, so a missing template or spawn point cannot keep these loops running.
        while (humvee_generated < humvees) {
            make_humvee();
            ++humvee_generated;
        }
        while (heli_generated < helis) {
            make_heli();
            ++heli_generated;
        }
    }
}

// One soldier on the next spawn point. A level without spawn points (or with an empty slot)
// still counts the soldier as sent, so its waves run their course and the level can end.
void enemy_spawner::spawn_one() {
    --number_to_generate;
    array_start_pos* points = spawn_points();
    engine::GameObject* point = points ? points->spawn_point(start_rand) : nullptr;
    // Kept before start_rand moves on, because the soldier must get the id of the point it stands
    // on. With 3 points the ids run 0, 1, 2, 0.
    const int spawn_id = start_rand;
    if (max_start_pos > 0 && ++start_rand >= max_start_pos) start_rand = 0;

    if (!point || !soldier_prefab) {
        if (!warned_no_points_) {
            warned_no_points_ = true;
            engine::Log::warning(soldier_prefab
                                     ? "enemy spawner: soldier spawn point " +
                                           std::to_string(spawn_id) + " is missing"
                                     : std::string("enemy spawner: no soldier template"));
        }
        return;
    }
    engine::GameObject* soldier = world().scenes().instantiate(
        soldier_prefab, point->transform().position(), engine::Quat::identity());
    if (!soldier) return;
    // enemy_movement1 holds this alarm back until its own start(), where fight_begun() decides
    // between cover and strolling.
    soldier->send_message(msg::start_shooting);
    soldier->send_message(msg::my_spawn_id, spawn_id);
}

// ---- vehicles --------------------------------------------------------------------------

void enemy_spawner::make_heli() {
    if (!heli_prefab) return;
    class_of_trans* points = heli_points();
    engine::GameObject* point = points ? points->point(ran_heli_start_pos) : nullptr;
    if (!point) {
        if (!warned_no_heli_point_) {  // once: every helicopter of the level would say it
            warned_no_heli_point_ = true;
            engine::Log::warning("enemy spawner: no helicopter spawn point " +
                                 std::to_string(ran_heli_start_pos));
        }
        return;
    }
    const int spawn_id = ran_heli_start_pos;
    // Moves on only when a point was found. With 3 points and a random start of 2, the ids run 2,
    // 0, 1.
    if (++ran_heli_start_pos >= max_heli_start_pos) ran_heli_start_pos = 0;
    engine::GameObject* heli = world().scenes().instantiate(
        heli_prefab, point->transform().position(), engine::Quat::identity());
    if (heli) heli->send_message(msg::my_spawn_id, spawn_id);
}

void enemy_spawner::make_humvee() {
    if (!humvee_prefab) return;
    class_of_trans* points = humvee_points();
    engine::GameObject* point = points ? points->point(humvee_rand_pos) : nullptr;
    if (!point) {
        if (!warned_no_humvee_point_) {
            warned_no_humvee_point_ = true;
            engine::Log::warning("enemy spawner: no humvee spawn point " +
                                 std::to_string(humvee_rand_pos));
        }
        return;
    }
    const int spawn_id = humvee_rand_pos;
    if (++humvee_rand_pos >= max_humvee_start_pos) humvee_rand_pos = 0;
    engine::GameObject* humvee = world().scenes().instantiate(
        humvee_prefab, point->transform().position(), engine::Quat::identity());
    if (humvee) humvee->send_message(msg::set_spawn_id, spawn_id);
}

// Schedules the level's humvees at delays of 10, 20, 30 and so on, from a newly drawn first point.
// humvee_generated is not changed, so finish_wave() does not count these.
void enemy_spawner::invoke_humvees() {
    humvee_rand_pos = world().random().range(0, max_humvee_start_pos);
    const int humvees = table_at(number_of_humvees, level_no, 0);
    for (int k = 1; k <= humvees; ++k)
        invoke([this] { make_humvee(); }, 10.0 * k);
}

// Works like invoke_humvees() with steps of 12, but goes on from the current helicopter point
// instead of drawing a new one.
void enemy_spawner::invoke_heli() {
    const int helis = table_at(number_of_helis, level_no, 0);
    for (int k = 1; k <= helis; ++k)
        invoke([this] { make_heli(); }, 12.0 * k);
}

}  // namespace game
