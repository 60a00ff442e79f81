#pragma once
// The level's supply of enemies, on the object tagged "enemy_spawner". It sends a wave of
// soldiers whenever the living soldiers have fallen to `min_enemies`, one soldier a frame,
// filling the spawn points of the level environment in order; helicopters and humvees come
// between waves. Once the last wave has been sent it raises the level's
// `GameManager::waves_completed`. At creation it fixes the level's rocket budget.

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/object_ref.h"

namespace game {

class array_start_pos;
class class_of_trans;
class InGameGUI;

class enemy_spawner : public engine::Component {
  public:
    // Per-level tables, indexed by the level number (entry 0 is not used).
    std::vector<int> number_of_waves;
    std::vector<int> max_number_of_waves;  // soldiers in each wave of the level
    std::vector<int> number_of_humvees;
    std::vector<int> number_of_helis;

    engine::TemplateRef soldier_prefab;
    engine::TemplateRef humvee_prefab;
    engine::TemplateRef heli_prefab;
    // At or below this many living soldiers the next wave starts.
    int min_enemies = 0;
    // The same for the first wave, which comes while the start-up soldiers still stand (they
    // may be patrols that never fight); below 0 the first wave waits for `min_enemies` too.
    int first_wave_min_enemies = -1;
    int wave_threshold() const {
        return current_wave == 0 && first_wave_min_enemies >= 0 ? first_wave_min_enemies
                                                                : min_enemies;
    }

    int level_no = 0;
    int counter = 0;
    bool can_gen_enemies = false;
    int number_to_generate = 0;
    int start_rand = 0;
    int max_start_pos = 0;
    int current_wave = 0;
    int max_waves = 0;
    int max_of_wave = 0;
    bool waves_completed = false;

    engine::ObjectRef start_pos_script;  // the humvee spawn points' object
    int max_humvee_start_pos = 0;
    int humvee_rand_pos = 0;
    int humvee_generated = 0;
    engine::ObjectRef heli_start_pos;  // the helicopter spawn points' object
    int max_heli_start_pos = 0;
    int ran_heli_start_pos = 0;
    int heli_generated = 0;

    engine::ObjectRef gui_script;              // the object tagged "ingamegui"
    engine::ObjectRef start_positions_script;  // the object tagged "env"

    // The level's rocket budget; the HUD copies it at its start.
    static inline int max_rockets = 0;

    // The first wave can start on this frame at the earliest.
    static constexpr int kFirstWaveFrame = 5;

    void awake() override;
    void start() override;
    void update() override;

    void make_heli();
    void make_humvee();
    void invoke_humvees();
    void invoke_heli();

    // table[level], or `fallback` when the table has no entry for the level.
    static int table_at(const std::vector<int>& table, int level, int fallback);

    static void reflect(engine::Reflect<enemy_spawner>& r);

  private:
    void start_wave();
    void finish_wave();
    void spawn_one();
    array_start_pos* spawn_points() const;
    class_of_trans* humvee_points() const;
    class_of_trans* heli_points() const;

    bool warned_no_points_ = false;
    bool warned_no_heli_point_ = false;
    bool warned_no_humvee_point_ = false;
};

}  // namespace game
