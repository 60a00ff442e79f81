#pragma once
// What an alarmed soldier does once it fights: run to its spawn id's attack spot (or stay
// where it stands), then loop for good: a few shooting cycles, a crouch, a new attack.
//
//   enemy_attacking_1           patrolling soldiers, after their movement hands over; runs
//                               to the spot of "dest_pos"
//   enemy_attacking_tower       tower soldiers and paratroopers; attacks where it stands
//   enemy_attacking_active_sol  soldiers placed in the level already fighting; runs to the
//                               spot of "dest_pos_active" and fires one shot a cycle
//
// The loop follows the soldier's animator ("soldier_patrol"): the soldier sets "hide",
// "attack" and "shoot", waits for "shooting_state" to be entered, fires during a short
// window of frames in it, waits for it to end and counts the cycle; after the last cycle it
// turns "shoot" and "attack" off and waits out "crouch_state". A state that is never
// entered simply keeps the soldier waiting.
//
// Aim: the main camera's position plus a random offset that shrinks with the number of
// cycles drawn for the attack; every 5th shot of a soldier goes straight at the player.
// Nothing happens during the golden-bullet flight, and (except for the active soldier)
// nothing after the level's end.

#include <vector>

#include "game/core/names.h"
#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/math.h"
#include "platform/scene/name_id.h"
#include "platform/scene/object_ref.h"

namespace engine {
class Animator;
}

namespace game {

// How the three soldiers differ.
struct attack_variant {
    const engine::NameId* spots_tag;  // where the attack spots are; nullptr: attack in place
    bool stops_at_game_end;
    int min_cycles, max_cycles;  // max_shooting_allowed is drawn from [min, max]
    bool one_shot_per_cycle;
    double muzzle_seconds;  // 0: no muzzle flash and no playback speed change
    bool detach_when_enabled;
};

class enemy_attacking_base : public engine::Component {
  public:
    static constexpr float kArriveDistance = 0.2f;
    static constexpr int kArriveCheckFrames = 5;
    static constexpr int kPlayerShotEvery = 5;
    static constexpr float kShotAnimSpeed = 0.7f;
    static constexpr double kArmDelay = 0.005;
    static constexpr double kHitResetDelay = 0.2;

    float speed = 5;                    // running speed to the attack spot
    engine::ObjectRef anim_controller;  // the object with the Animator (else found in children)
    engine::TemplateRef bullet;
    engine::ObjectRef bullet_fire_pos;
    engine::ObjectRef muzzle;
    engine::ObjectRef attacking_pos_class;  // the object whose dest_positions holds the spots
    engine::ObjectRef player_transform;
    engine::ObjectRef cam_transform;
    engine::ObjectRef target_transform;  // the attack spot
    int my_spawn_id_is = -1;
    bool is_running = false;
    int counter = 0;
    // Shooting, crouch and hit states, by index.
    std::vector<engine::NameId> states;
    engine::NameId current_state_name;
    bool waiting_end_state = false;
    bool wait_for_anim_start = false;
    int max_shooting_allowed = 5;
    int shoot_counter = 0;
    int temp = 0;
    engine::Vec3 temp_pos;
    bool pos_bool = true;
    bool wait = false;  // a shot is armed
    int bullet_count = 0;

    void awake() override;
    void start() override;
    void update() override;

    void my_spawn_id(int id) { my_spawn_id_is = id; }
    void stop_movement() { is_running = false; }
    // The golden-shot stop: the run halts, and goes on once the flight is over.
    void stop_running();
    void start_movement() {}
    void make_shoot_true() {}
    void start_action() {}

    void start_attack();
    // Armed 0.005 s after each window frame, while "attack" is on.
    void true_bool();

    engine::Animator* animator() const { return animator_; }
    const attack_variant& variant() const { return variant_; }

  protected:
    explicit enemy_attacking_base(const attack_variant& v);

    template <class T>
    static void reflect_common(engine::Reflect<T>& r);

    void wait_for(int state_index);
    engine::NameId state_name(int index) const;
    void set_bool(engine::NameId param, bool on);

  private:
    void find_animator();
    void find_player_and_camera();
    void run_step();
    void wait_step();
    void window_frame();
    void end_of_state_check();
    void close_window();
    void draw_aim_point();
    void face(engine::Vec3 point);
    void face_player();
    void fire_one_shot();
    void flash_muzzle();
    engine::Vec3 camera_position() const;

    const attack_variant& variant_;
    engine::Animator* animator_ = nullptr;
    bool window_seen_ = false;  // a window frame of the awaited state has passed
    bool halted_by_stop_ = false;
    bool flight_seen_ = false;
    bool reported_no_shot_ = false;
    engine::InvokeHandle muzzle_hide_;
};

class enemy_attacking_1 : public enemy_attacking_base {
  public:
    static constexpr attack_variant kVariant{&tag::dest_pos, true, 5, 7, false, 0.01, false};
    enemy_attacking_1() : enemy_attacking_base(kVariant) {}

    // A hit that leaves the soldier alive: while it fires it flinches and fires on; while
    // it runs it stops, plays "hit_state" and then runs on.
    void play_hit_2();

    static void reflect(engine::Reflect<enemy_attacking_1>& r);
};

class enemy_attacking_tower : public enemy_attacking_base {
  public:
    static constexpr attack_variant kVariant{nullptr, true, 5, 7, false, 0.05, false};
    enemy_attacking_tower() : enemy_attacking_base(kVariant) {}

    static void reflect(engine::Reflect<enemy_attacking_tower>& r);
};

class enemy_attacking_active_sol : public enemy_attacking_base {
  public:
    static constexpr attack_variant kVariant{&tag::dest_pos_active, false, 5, 14, true, 0, true};
    enemy_attacking_active_sol() : enemy_attacking_base(kVariant) {}

    void on_enable() override;

    static void reflect(engine::Reflect<enemy_attacking_active_sol>& r);
};

void register_attack_types();

}  // namespace game
