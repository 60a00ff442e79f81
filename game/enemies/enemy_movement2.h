#pragma once
// The patrolling soldier and the two tower soldiers. Each stands or walks on its own until
// it is alarmed or hit, plays a short reaction through the soldier's animator
// ("soldier_patrol"), and then hands the soldier over to its attack behaviour: this
// component is disabled, the attack one enabled and given the soldier's spawn id.
//
//   enemy_movement2              walks its spawn id's patrol route (the point lists of
//                                "dest_wand") in straight lines, idling at every point
//   enemy_movement_tower         stands where it was placed and leaves its parent (the
//                                tower) keeping its place in the world; the alarm switches
//                                it to enemy_attacking_tower at once
//   enemy_movement_tower_island  as the tower soldier, but stays on its parent and is
//                                alarmed only by the "start_action" message (the damage
//                                component passes "start_shooting" on to the other two)
//
// The three are separate types, so that the damage component, which reaches
// "enemy_movement2" and "enemy_movement_tower" by name, finds exactly the one it means.
// The attack behaviours are reached by type name as well (`attack_type`,
// `tower_attack_type`); a soldier without one is simply left standing.
//
// While the golden bullet flies every one of them holds still.

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/name_id.h"
#include "platform/scene/object_ref.h"

namespace engine {
class Animator;
}

namespace game {

class patrol_movement_base : public engine::Component {
  public:
    // Animator "mover_speed": idling and walking (the state machine switches at 0.15).
    static constexpr float kIdleSpeed = 0.1f;
    static constexpr float kWalkSpeed = 0.2f;
    static constexpr float kIdlingBelow = 0.11f;
    static constexpr float kArrivalDistance = 0.2f;
    static constexpr int kArrivalCheckFrames = 5;
    static constexpr float kFirstRequestMin = 0.01f;
    static constexpr float kFirstRequestMax = 0.3f;

    // Indices into `states`.
    enum State { kIdle = 0, kHit = 1, kFirstReaction = 2, kHitWhileIdle = 3 };

    float speed = 15;                             // walking, units per second
    engine::Animator* anim_controller = nullptr;  // in the soldier's children
    engine::ObjectRef target_transform;           // the route point walked to
    bool is_normal_moving = false;
    // The object tagged "dest_wand"; its array_class_of_trans holds the patrol routes.
    engine::ObjectRef wandering_class_trans;
    std::vector<engine::NameId> states = default_states();
    engine::NameId current_state_name;  // the state waited for
    bool waiting_end_state = false;
    bool wait_for_anim_start = false;
    bool is_chukanna = false;  // the first reaction has been played
    bool is_hitted = false;
    int switcher = -1;  // route cursor
    int counter = 0;    // frames toward the next arrival check
    bool golden_bullet_start = false;
    int my_spawn_id_is = -1;
    // Who takes the soldier over once a reaction has played.
    std::string attack_type = "enemy_attacking_1";

    void awake() override;
    void update() override;

    // The alarm: the "start_action" message, and "start_shooting" through the damage
    // component.
    virtual void start_action();
    // A hit the soldier survives.
    void hit_play_2();
    // The golden shot: stop walking, and walk on once the flight is over.
    void stop_movement();
    void my_spawn_id(int id) { my_spawn_id_is = id; }
    // Steps along the route and walks to the next point.
    void request_for_next_pos();
    // Walk to `point`; the index is the point's place in its list and is not needed.
    void next_pos_is(engine::GameObject* point, int index);
    void next_pos_is_message(engine::GameObject* point) { next_pos_is(point, -1); }

    // Walking, or stopped for the golden bullet on the way to a point.
    bool walking() const { return is_normal_moving || golden_bullet_start; }

    // "idle_state", "hit_state", "first_reaction_state", "hit_state_2".
    static std::vector<engine::NameId> default_states();

  protected:
    void stop_walking();
    void play_idle_anim();
    void play_first_reaction();
    void wait_for_state(State s);
    // Disables this component and passes the soldier to the named behaviour, if it has one.
    void hand_over(std::string_view type_name);
    void set_bool(std::string_view name, bool value);
    void set_mover_speed(float v);
    float mover_speed() const;
    bool soldier_dead() const;

  private:
    void walk_step();
    void check_state_end();
    void state_ended(engine::NameId state);
    bool state_missing(engine::NameId state) const;

    float mover_speed_ = kIdleSpeed;  // kept for a soldier without an animator
};

class enemy_movement2 : public patrol_movement_base {
  public:
    void start() override;

    static void reflect(engine::Reflect<enemy_movement2>& r);
};

class enemy_movement_tower : public patrol_movement_base {
  public:
    std::string tower_attack_type = "enemy_attacking_tower";

    // Leaves the tower, keeping its place in the world.
    void start() override;
    void start_action() override;

    static void reflect(engine::Reflect<enemy_movement_tower>& r);

  protected:
    // Once per soldier: at its first frame, or at an alarm that comes before it.
    virtual void leave_parent();

  private:
    bool left_parent_ = false;
};

// Shares the tower soldier's code but is not registered as a kind of it: the damage
// component's "enemy_movement_tower" must not find it.
class enemy_movement_tower_island : public enemy_movement_tower {
  public:
    static void reflect(engine::Reflect<enemy_movement_tower_island>& r);

  protected:
    void leave_parent() override {}  // stays on its parent
};

void register_patrol_movement_types();

}  // namespace game
