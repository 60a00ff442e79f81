#pragma once
// The navigating soldier (the wave spawner's soldier). Before the fight it strolls between
// the level's wandering points on the navigation mesh and looks around at each, alternating
// "look_here_there" and "idle_look". Once alarmed it runs between firing positions: behind a
// low wall it crouches and plays its firing bursts, beside a pillar it steps out to the
// pillar's side point to fire; after 15 bursts at a wall, or 15 frames after firing at a
// pillar, it asks for another position and runs there.
//
// It drives the NavMeshAgent on its own object and the Animator in its children ("Model",
// controller "soldier_nav"); its shots come from enemy_burst_fire, which fires while the
// animator is in a burst state. Distance checks run on every 5th frame only.
//
// Alarm: enemy_damage calls "start_firing" on "start_shooting"; a spotted ride's "start_action"
// alarms it too. An alarm that arrives before start-up (the spawner alarms a soldier right
// after creating it) counts only once the level's fight has begun - the player has fired, or
// a soldier of the level has been alarmed since its start-up (`field_alarmed`) - and is then
// handled at start-up, in place of the first wandering point. Before that, the level's
// start-up soldiers stroll and look around until an alarm reaches them.
//
// Golden-bullet flight: "golden_shot_stop_navmesh_agent" halts the agent; once the flight
// is over (golden_effect_controller::is_golden_bullet clear) the soldier walks on to the
// point it was heading for.

#include "game/enemies/cover_allocation.h"
#include "platform/scene/component.h"
#include "platform/scene/name_id.h"
#include "platform/scene/object_ref.h"

namespace engine {
class Animator;
class NavMeshAgent;
}  // namespace engine

namespace game {

class enemy_damage;
class position_distributor;
class dest_positions;
class target_properties;

class enemy_movement1 : public engine::Component, public cover_point_receiver {
  public:
    static constexpr int kCheckEvery = 5;            // frames between distance checks
    static constexpr float kArrivalDistance = 1.0f;  // at a wandering or firing position
    static constexpr float kPillarSideDistance = 2.0f;
    static constexpr int kBurstsPerWall = 15;
    static constexpr int kFramesAfterPillarFire = 15;
    static constexpr double kMoveDelay = 0.1;  // from a position's hand-over to the run

    // Set when a soldier of the level is alarmed after its start-up; the spawner clears it
    // at level start.
    static inline bool field_alarmed = false;

    // Editor values.
    float wander_speed = 1.5f;  // strolling between wandering points
    float run_speed = 4.0f;     // running to cover

    // Found at start-up.
    engine::Animator* anim = nullptr;         // in the children
    engine::NavMeshAgent* navmesh = nullptr;  // on this object; gone once the soldier is dead
    enemy_damage* en_dam = nullptr;
    engine::ObjectRef pos_dest;               // the object tagged "dest_wand"
    engine::ObjectRef player_look_pos;        // the object tagged "Player"
    engine::ObjectRef dest_positions_script;  // the object tagged "dest_pos", when first needed

    engine::ObjectRef target_transform;  // current wandering point
    engine::Vec3 target_point_wand;
    int recieve_pos_wand = -1;                      // index of the held wandering point
    engine::ObjectRef target_transform_for_firing;  // current firing position
    engine::Vec3 target_point_firing;
    int recieve_pos_firing = -1;  // index of the held firing position
    bool stop_next_pos = false;   // alarmed: no more wandering moves
    int counter = 0;              // frame counters of the three arrival checks
    int counter_firing_mode = 0;
    int counter_pillar = 0;
    bool seeing_around = false;        // a look-around is playing
    int altering_look_here_there = 0;  // next look-around: 0 "look_here_there", 1 "idle_look"
    bool firing_mode_activated = false;
    bool is_firing_mode_already_on = true;  // the first alarm has not been handled yet
    bool crouching = false;                 // in a burst at a low wall
    int fifteen_times = 0;                  // bursts at the current low wall
    bool pillar_bool = false;               // at a pillar
    engine::ObjectRef target_pro_script;    // the pillar's firing position
    bool one_time = false;                  // the step-out to the side point has started
    engine::ObjectRef rec_pos_pillar;       // the pillar's side point
    bool pillar_check = false;              // fired from the side point
    int fifteen_times_pillar = 0;           // frames counted after firing there
    bool firsttime_look_towards_player_bool = true;
    bool is_soldier_dead = false;
    // In this soldier's life: bursts fired at low walls, and frames counted beside pillars
    // after firing there. Each is logged the first time only ("print for fire, for
    // blocker", "print for fire, for pillar").
    int wall_bursts = 0;
    int pillar_fire_frames = 0;

    void start() override;
    void update() override;

    // From the distributors (cover_point_receiver).
    void set_next_firing_pos(engine::GameObject* point, int index) override;
    void set_next_firing_pos_for_firing(engine::GameObject* point, int index) override;

    void start_firing();
    void start_action();  // "start_action" (a spotted ride): the same alarm
    // Whether an alarm before start-up sends a new soldier to cover (else it strolls).
    static bool fight_begun();
    void golden_shot_stop_navmesh_agent();
    void move_next_target();
    void move_firing_positions();

    // Whether a golden-shot stop is waiting for the flight to end.
    bool held_for_golden_shot() const { return golden_held_; }

    static void reflect(engine::Reflect<enemy_movement1>& r);

  private:
    bool dead_now() const;
    void stop_nav_mesh();
    void request_wandering_point();
    void request_firing_position();
    // Heads the agent for `p` (held back during the golden-bullet flight).
    void go_to(engine::Vec3 p);
    // Clears the agent's path and stops it where it is.
    void halt();
    void face_player();
    bool state_tagged(engine::NameId tag) const;
    void set_bool(const char* name, bool value);
    target_properties* position_properties(const engine::ObjectRef& position) const;

    void check_wandering_arrival();
    void check_look_around_end();
    void check_firing_arrival();
    void step_out_at_pillar();
    void check_pillar_side_point();
    void fire_at_pillar();
    void fire_at_wall();

    bool started_ = false;
    bool broken_ = false;         // no agent or animator: the soldier does nothing
    bool alarm_pending_ = false;  // alarmed before start-up
    bool move_pending_ = false;   // a firing position was handed over, the run not begun
    engine::InvokeHandle move_call_;
    bool golden_held_ = false;  // stopped for the golden-bullet flight
    bool has_route_ = false;    // heading for route_target_
    engine::Vec3 route_target_;
    bool reached_position_ = false;  // this firing position has been reached once
    float mover_speed_sent_ = -1;
    bool reported_no_cover_ = false;
};

// Registers enemy_movement1 and enemy_burst_fire.
void register_navigating_soldier_types();

}  // namespace game
