/*
 * Walks soldiers along route points and turns an alarm or a hit into a chain of animator states
 * that ends with another component taking over. update does two jobs: walk_step moves the
 * transform directly and starts the idle state on arrival, while check_state_end waits for the
 * current state to finish and lets state_ended choose what follows. After idling comes the next
 * point; after a reaction comes hand_over, which disables this component and enables the attack
 * one.
 */
#include "game/enemies/enemy_movement2.h"

#include <algorithm>

#include "game/core/names.h"
#include "game/enemies/array_class_of_trans.h"
#include "game/enemies/cover_allocation.h"
#include "game/enemies/enemy_damage.h"
#include "game/weapon/golden_effect_controller.h"
#include "platform/anim/animator.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

namespace {

const engine::NameId kIdleState("idle_state");
const engine::NameId kHitState("hit_state");
const engine::NameId kFirstReactionState("first_reaction_state");
const engine::NameId kHitState2("hit_state_2");

// What the three soldiers share in scene files and messages.
template <class T>
void reflect_patrol(engine::Reflect<T>& r) {
    // Members are named through T, so a soldier that defines its own start_action gets that one
    // called.
    r.field("speed", &T::speed);
    r.field("states", &T::states);
    r.field("my_spawn_id_is", &T::my_spawn_id_is);
    r.field("attack_type", &T::attack_type);
    r.template on<&T::start_action>("start_action");
    r.template on<&T::hit_play_2>("hit_play_2");
    r.template on<&T::stop_movement>("stop_movement");
    r.template on<&T::my_spawn_id>("my_spawn_id");
    r.template on<&T::request_for_next_pos>("request_for_next_pos");
    r.template on<&T::next_pos_is_message>("next_pos_is");
}

}  // namespace

// ---- shared step ----------------------------------------------------------------------

std::vector<engine::NameId> patrol_movement_base::default_states() {
    // The order must match the State values that index the list: idle, hit, first reaction, hit
    // while idle.
    return {kIdleState, kHitState, kFirstReactionState, kHitState2};
}

void patrol_movement_base::awake() {
    if (!anim_controller)
        anim_controller = game_object().get_component_in_children<engine::Animator>(true);
    if (!anim_controller) {
        engine::Log::warning(type().name + " on " + game_object().path() +
                             ": no animator, reactions end at once");
    }
    // The list is indexed by State, so it needs all four entries, and an empty name would leave a
    // wait with no state to match. One bad entry replaces the whole list.
    if (states.size() != 4 ||
        std::any_of(states.begin(), states.end(), [](engine::NameId n) { return n.empty(); })) {
        engine::Log::error(type().name + " on " + game_object().path() +
                           ": states must name the idle, hit, first reaction and idle hit "
                           "states; using the usual names");
        states = default_states();
    }
}

// Nothing advances during a golden-bullet flight, neither walking nor the state waits. The first
// frame after it turns golden_bullet_start, left by stop_movement, back into walking.
void patrol_movement_base::update() {
    if (golden_effect_controller::is_golden_bullet) return;
    if (golden_bullet_start) {
        golden_bullet_start = false;
        is_normal_moving = true;
    }
    if (is_normal_moving) walk_step();
    if (waiting_end_state) check_state_end();
}

void patrol_movement_base::walk_step() {
    engine::GameObject* target = target_transform.get();
    if (!target) {
        // The route point went away under the soldier: it stays where it is.
        is_normal_moving = false;
        return;
    }
    const engine::Vec3 goal = target->transform().position();
    engine::Transform& t = transform();
    // A negative speed counts as 0. At speed 2 and a frame of 0.05 s the step is 0.1 units.
    const float step = std::max(0.0f, speed) * world().time().delta_time;
    const engine::Vec3 now = engine::move_towards(t.position(), goal, step);
    t.set_position(now);
    // Facing stays upright whatever the height of the point.
    t.look_at({goal.x, now.y, goal.z});

    if (++counter < kArrivalCheckFrames) return;
    counter = 0;
    if (engine::distance(now, goal) < kArrivalDistance) {
        is_normal_moving = false;
        play_idle_anim();
    }
}

// Works in two phases: first the state must be seen playing, then its absence means that it has
// ended. Without the first phase a state just asked for would count as ended, since the animator
// may still be in the previous one.
void patrol_movement_base::check_state_end() {
    const bool in_state =
        anim_controller && anim_controller->current_state_info().is_name(current_state_name);
    if (wait_for_anim_start) {
        if (!in_state) return;
        wait_for_anim_start = false;
    }
    if (in_state) return;
    // Cleared before state_ended, which may begin a new wait; clearing it afterwards would cancel
    // that wait.
    waiting_end_state = false;
    state_ended(current_state_name);
}

// Idle leads to the next walk, a hit while walking to the first reaction, and the first reaction
// or a hit while idle to the attack. is_chukanna is set when the first reaction starts, so that
// reaction is not played twice.
void patrol_movement_base::state_ended(engine::NameId state) {
    if (state == states[kIdle]) {
        set_mover_speed(kWalkSpeed);
        request_for_next_pos();
    } else if (state == states[kHit]) {
        set_bool("being_hit", false);
        if (!is_chukanna) play_first_reaction();
    } else if (state == states[kFirstReaction]) {
        set_bool("being_react", false);
        hand_over(attack_type);
    } else if (state == states[kHitWhileIdle]) {
        set_mover_speed(kWalkSpeed);
        set_bool("being_hit", false);
        hand_over(attack_type);
    }
}

bool patrol_movement_base::state_missing(engine::NameId state) const {
    return !anim_controller || !anim_controller->has_state(state.str());
}

void patrol_movement_base::wait_for_state(State s) {
    current_state_name = states[s];
    waiting_end_state = true;
    wait_for_anim_start = true;
    if (anim_controller && state_missing(current_state_name)) {
        // Content fault: waiting would stop the soldier for good, so the state counts as
        // played.
        engine::Log::error(type().name + " on " + game_object().path() + ": the animator has no " +
                           "state \"" + current_state_name.str() + "\"");
    }
    // Skips the first phase, so the next check_state_end finds the state not playing and ends it.
    // This covers a soldier without an animator too.
    if (state_missing(current_state_name)) wait_for_anim_start = false;
}

void patrol_movement_base::play_idle_anim() {
    if (anim_controller)
        anim_controller->set_float("rand_idle", static_cast<float>(world().random().range(0, 3)));
    // mover_speed is also the record of whether the soldier idles: start_action and hit_play_2
    // compare it with kIdlingBelow.
    set_mover_speed(kIdleSpeed);
    wait_for_state(kIdle);
}

void patrol_movement_base::play_first_reaction() {
    is_chukanna = true;
    set_bool("being_react", true);
    if (anim_controller) {
        const bool second = world().random().range(0, 3) == 1;
        anim_controller->set_float("rand_reaction", second ? 1.0f : 0.0f);
    }
    wait_for_state(kFirstReaction);
}

// golden_bullet_start goes too, otherwise update would set a reacting soldier walking again after
// the flight.
void patrol_movement_base::stop_walking() {
    is_normal_moving = false;
    golden_bullet_start = false;
}

// This component is disabled first, whether or not the attack component is found. The comparison
// with this keeps an attack type that names the patrol component itself from enabling it again.
void patrol_movement_base::hand_over(std::string_view type_name) {
    set_enabled(false);
    waiting_end_state = false;
    const engine::TypeInfo* t = engine::TypeRegistry::instance().find(type_name);
    if (!t) return;
    engine::Component* attack = game_object().get_component(*t);
    if (!attack || attack == this) return;
    attack->set_enabled(true);
    // Called on that one component rather than sent to the whole object, since the patrol
    // components handle the same message.
    if (engine::HandlerFn fn = attack->type().handler(msg::my_spawn_id))
        fn(*attack, engine::Value(my_spawn_id_is), msg::my_spawn_id);
}

void patrol_movement_base::set_bool(std::string_view name, bool value) {
    if (anim_controller) anim_controller->set_bool(name, value);
}

void patrol_movement_base::set_mover_speed(float v) {
    mover_speed_ = v;
    if (anim_controller) anim_controller->set_float("mover_speed", v);
}

float patrol_movement_base::mover_speed() const {
    return anim_controller ? anim_controller->get_float("mover_speed") : mover_speed_;
}

bool patrol_movement_base::soldier_dead() const {
    const auto* damage = game_object().get_component<enemy_damage>();
    return damage && damage->is_dead;
}

// ---- messages -------------------------------------------------------------------------
// Messages reach disabled components too; once the soldier has been handed over (or has
// died) they change nothing here.

void patrol_movement_base::start_action() {
    if (!enabled() || is_hitted || soldier_dead()) return;
    // A walking soldier plays its first reaction before the attack, an idling one is handed over
    // at once, and one doing neither goes on as it was.
    if (walking()) {
        stop_walking();
        if (!is_chukanna) play_first_reaction();
    } else if (mover_speed() < kIdlingBelow) {
        set_mover_speed(kWalkSpeed);
        set_bool("running", true);
        set_bool("being_hit", false);
        hand_over(attack_type);
    }
}

// is_hitted is set before the cases are told apart, so it blocks later alarms even when the hit
// plays no state. A soldier neither walking nor idling keeps the state it is waiting for.
void patrol_movement_base::hit_play_2() {
    if (!enabled() || soldier_dead()) return;
    is_hitted = true;
    if (walking()) {
        stop_walking();
        wait_for_state(kHit);
    } else if (mover_speed() < kIdlingBelow) {
        wait_for_state(kHitWhileIdle);
    } else {
        return;
    }
    set_bool("being_hit", true);
}

// Suspends a walk rather than ending it. A soldier that was standing is left out, as update would
// otherwise set it walking after the flight.
void patrol_movement_base::stop_movement() {
    if (!enabled() || !is_normal_moving) return;
    is_normal_moving = false;
    golden_bullet_start = true;
}

void patrol_movement_base::request_for_next_pos() {
    if (!enabled()) return;
    engine::GameObject* wand = wandering_class_trans.get();
    const auto* routes = wand ? wand->get_component<array_class_of_trans>() : nullptr;
    if (!routes) return;  // reported at start-up
    if (engine::GameObject* point = next_route_point(*routes, my_spawn_id_is, switcher))
        next_pos_is(point, switcher);
}

void patrol_movement_base::next_pos_is(engine::GameObject* point, int /*index*/) {
    if (!enabled() || !point) return;
    target_transform = point;
    set_mover_speed(kWalkSpeed);
    is_normal_moving = true;
}

// ---- the three soldiers ---------------------------------------------------------------

void enemy_movement2::reflect(engine::Reflect<enemy_movement2>& r) {
    reflect_patrol(r);
}

void enemy_movement2::start() {
    engine::GameObject* wand = world().find_with_tag(tag::dest_wand);
    if (!wand || !wand->get_component<array_class_of_trans>()) {
        engine::Log::error("enemy_movement2 on " + game_object().path() +
                           ": no patrol routes (array_class_of_trans on \"dest_wand\"); the "
                           "soldier stands");
        return;
    }
    wandering_class_trans = wand;
    // The random delay makes soldiers started together ask at different times. If an alarm has
    // disabled the component by then, request_for_next_pos returns without effect.
    const float delay = world().random().range(kFirstRequestMin, kFirstRequestMax);
    invoke([this] { request_for_next_pos(); }, delay);
}

void enemy_movement_tower::reflect(engine::Reflect<enemy_movement_tower>& r) {
    reflect_patrol(r);
    r.field("tower_attack_type", &enemy_movement_tower::tower_attack_type);
}

// At the first frame rather than in awake: the soldier is built as part of its tower, and
// leaving the tower while the tower's children are being switched on would skip the child
// after it.
void enemy_movement_tower::start() {
    leave_parent();
}

// Both start and start_action come through here, and an alarm can arrive before the first frame;
// left_parent_ lets only the first call do the work.
void enemy_movement_tower::leave_parent() {
    if (left_parent_) return;
    left_parent_ = true;
    if (game_object().parent()) game_object().set_parent(nullptr, /*keep_world=*/true);
}

// A tower soldier never walks on its own, so the alarm switches it straight to the tower
// attack.
void enemy_movement_tower::start_action() {
    if (!enabled() || is_hitted || soldier_dead()) return;
    leave_parent();
    if (walking()) {
        stop_walking();
        if (!is_chukanna) play_first_reaction();
    }
    set_bool("being_hit", false);
    // The alarm leads to tower_attack_type, while the end of a reaction or a hit, in state_ended,
    // leads to attack_type.
    hand_over(tower_attack_type);
}

void enemy_movement_tower_island::reflect(engine::Reflect<enemy_movement_tower_island>& r) {
    reflect_patrol(r);
    r.field("tower_attack_type", &enemy_movement_tower_island::tower_attack_type);
}

void register_patrol_movement_types() {
    engine::register_types<enemy_movement2, enemy_movement_tower, enemy_movement_tower_island>();
}

}  // namespace game
