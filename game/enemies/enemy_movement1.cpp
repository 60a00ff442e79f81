/*
 * Runs one soldier through flag-driven steps that update() calls in a fixed order. A request to a
 * distributor comes back as a point and an index, the agent is headed for that point, and a later
 * distance check notices the arrival. From there the animator leads: the code sets bools, then
 * waits for a state tag to appear or end before moving its own flags on. start_firing() switches
 * from the wandering chain to the firing chain, and death destroys the agent and disables the
 * component.
 */
#include "game/enemies/enemy_movement1.h"

#include "game/core/names.h"
#include "game/enemies/dest_positions.h"
#include "game/enemies/enemy_burst_fire.h"
#include "game/enemies/enemy_damage.h"
#include "game/enemies/position_distributor.h"
#include "game/enemies/target_properties.h"
#include "game/weapon/golden_effect_controller.h"
#include "game/weapon/gun.h"
#include "platform/anim/animator.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

namespace {

const engine::NameId kIdleLookTag("idle_look_tag");
const engine::NameId kLookHereThereTag("look_here_there_tag");
const engine::NameId kIdleForPillar("idle_for_pillar");
const engine::NameId kFiringStandTag("firing_stand_tag");

// Animator parameters.
constexpr const char* kIdleLook = "idle_look";
constexpr const char* kLookHereThere = "look_here_there";
constexpr const char* kAfterFireRun = "after_fire_simple_run";
constexpr const char* kScaredRun = "scared_run";
constexpr const char* kCrouch = "crouch";
constexpr const char* kOneFrame = "one_frame";
constexpr const char* kIdlePillar = "idle_pillar";
constexpr const char* kAfterPillarRun = "after_pillar_run";
constexpr const char* kFireForPillar = "start_fire_for_pillar";
constexpr const char* kMoverSpeed = "mover_speed";

constexpr float kWalkingSpeedParam = 0.2f;
constexpr float kStandingSpeedParam = 0.1f;

}  // namespace

void enemy_movement1::reflect(engine::Reflect<enemy_movement1>& r) {
    r.field("wander_speed", &enemy_movement1::wander_speed);
    r.field("run_speed", &enemy_movement1::run_speed);
    r.on<&enemy_movement1::start_firing>("start_firing");
    r.on<&enemy_movement1::start_action>("start_action");
    r.on<&enemy_movement1::golden_shot_stop_navmesh_agent>("golden_shot_stop_navmesh_agent");
}

void register_navigating_soldier_types() {
    engine::register_types<enemy_movement1, enemy_burst_fire>();
}

void enemy_movement1::start() {
    engine::GameObject& me = game_object();
    anim = me.get_component_in_children<engine::Animator>(true);
    navmesh = me.get_component<engine::NavMeshAgent>();
    en_dam = me.get_component<enemy_damage>();
    pos_dest = engine::ObjectRef(world().find_with_tag(tag::dest_wand));
    player_look_pos = engine::ObjectRef(world().find_with_tag(tag::Player));
    // Set before the pending alarm is handled, because start_firing() would otherwise only store
    // the alarm again and return.
    started_ = true;

    if (!anim || !navmesh) {
        engine::Log::error("enemy_movement1: " + me.path() + " has no " +
                           (navmesh ? "Animator" : "NavMeshAgent") + "; it stands still");
        broken_ = true;
        return;
    }
    if (alarm_pending_) {
        alarm_pending_ = false;
        if (fight_begun()) {
            // The fight is on: go straight to cover, leaving the wandering points free.
            start_firing();
            return;
        }
        // One of the level's start-up soldiers: the spawner's alarm came before anything
        // happened, so it strolls instead, unhurried, until a real alarm reaches it.
        set_bool(kScaredRun, false);
    }
    request_wandering_point();
}

bool enemy_movement1::fight_begun() {
    return field_alarmed || Gun::flag_alarmed;
}

// is_soldier_dead is set only in update(), so a message arriving between the fatal hit and the
// next frame has to ask the damage component as well.
bool enemy_movement1::dead_now() const {
    return is_soldier_dead || (en_dam && en_dam->is_dead);
}

// ---- hand-overs and alarms ----

void enemy_movement1::set_next_firing_pos(engine::GameObject* point, int index) {
    // The distributor has locked this point for us whatever we do with it; keep its index
    // so that the next request releases it and never a point another soldier holds.
    recieve_pos_wand = index;
    if (firing_mode_activated) return;
    target_transform = engine::ObjectRef(point);
    move_next_target();
}

void enemy_movement1::move_next_target() {
    // After an alarm stop_next_pos ends the call here, so a late wandering point cannot replace
    // the run to cover.
    if (stop_next_pos || !navmesh || dead_now()) return;
    engine::GameObject* point = target_transform.get();
    if (!point) return;
    target_point_wand = point->transform().position();
    navmesh->speed = wander_speed;
    go_to(target_point_wand);
}

// Stores the position and starts the run kMoveDelay later. A second hand-over inside that delay
// cancels the first call, so only the newest position is run to.
void enemy_movement1::set_next_firing_pos_for_firing(engine::GameObject* point, int index) {
    target_transform_for_firing = engine::ObjectRef(point);
    recieve_pos_firing = index;
    move_pending_ = true;
    cancel_invoke(move_call_);
    move_call_ = invoke([this] { move_firing_positions(); }, kMoveDelay);
}

// Clears the flags of the previous position before heading for the new one: while crouching is
// set, check_firing_arrival() returns early and would miss the arrival.
void enemy_movement1::move_firing_positions() {
    move_pending_ = false;
    if (!navmesh || broken_ || dead_now()) return;
    if (firing_mode_activated) set_bool(kScaredRun, true);
    set_bool(kCrouch, false);
    crouching = false;
    reached_position_ = false;
    engine::GameObject* point = target_transform_for_firing.get();
    if (!point) return;
    target_point_firing = point->transform().position();
    navmesh->speed = run_speed;
    go_to(target_point_firing);
}

// Can be called repeatedly. Only the first call handled after start-up asks for a position, since
// is_firing_mode_already_on starts true and is cleared there; later calls just set the bools and
// flags again.
void enemy_movement1::start_firing() {
    if (dead_now()) return;
    // Before start() the animator and agent are not looked up yet, so the alarm is only
    // remembered. field_alarmed stays untouched, so a new soldier's early alarm does not begin the
    // fight by itself.
    if (!started_) {
        alarm_pending_ = true;
        return;
    }
    if (broken_) return;
    field_alarmed = true;
    set_bool(kAfterFireRun, false);
    set_bool(kLookHereThere, false);
    set_bool(kIdleLook, false);
    set_bool(kScaredRun, true);
    firsttime_look_towards_player_bool = true;
    firing_mode_activated = true;
    stop_next_pos = true;
    if (is_firing_mode_already_on) {
        is_firing_mode_already_on = false;
        request_firing_position();
    }
}

void enemy_movement1::start_action() {
    start_firing();
}

void enemy_movement1::golden_shot_stop_navmesh_agent() {
    if (broken_ || dead_now() || !navmesh) return;
    // Keep the route to pick it up again after the flight.
    golden_held_ = true;
    // halt() would not do here: it clears has_route_, and update() restarts the agent after the
    // flight only if that flag is set.
    navmesh->reset_path();
    navmesh->stop();
}

void enemy_movement1::request_wandering_point() {
    if (firing_mode_activated) return;  // it would only be ignored
    engine::GameObject* holder = pos_dest.get();
    auto* distributor = holder ? holder->get_component<position_distributor>() : nullptr;
    if (!distributor) {
        engine::Log::info("enemy_movement1: no wandering points (no \"dest_wand\")");
        return;
    }
    distributor->get_random_position(*this, recieve_pos_wand);
}

void enemy_movement1::request_firing_position() {
    if (!dest_positions_script.alive())
        dest_positions_script = engine::ObjectRef(world().find_with_tag(tag::dest_pos));
    engine::GameObject* holder = dest_positions_script.get();
    auto* positions = holder ? holder->get_component<dest_positions>() : nullptr;
    if (!positions) {
        if (!reported_no_cover_)
            engine::Log::error("enemy_movement1: no \"dest_pos\" firing positions");
        reported_no_cover_ = true;
        return;
    }
    if (positions->get_random_position_for_firing(*this, recieve_pos_firing)) return;
    // Every other position is held: go back to the one we have and fight from it again.
    if (engine::GameObject* held = target_transform_for_firing.get())
        set_next_firing_pos_for_firing(held, recieve_pos_firing);
}

// ---- the agent ----

void enemy_movement1::go_to(engine::Vec3 p) {
    // Recorded before the golden-shot check, so a destination given during the flight replaces the
    // earlier one and is walked to afterwards.
    has_route_ = true;
    route_target_ = p;
    if (golden_held_) return;  // the flight ends first
    // On failure has_route_ drops to false, which check_firing_arrival() reads as the sign to ask
    // for a different position.
    if (!navmesh->set_destination(p)) {
        engine::Log::warning("enemy_movement1: " + game_object().path() +
                             " cannot reach its next point");
        has_route_ = false;
        return;
    }
    navmesh->resume();
}

// Clearing has_route_ keeps update() from sending an arrived soldier off again when a golden-shot
// hold ends.
void enemy_movement1::halt() {
    has_route_ = false;
    navmesh->reset_path();
    navmesh->stop();
}

// Called from update() on the first frame that sees the soldier dead. The delayed run is cancelled
// first, and navmesh becomes null so that later calls return at their own checks.
void enemy_movement1::stop_nav_mesh() {
    cancel_invoke(move_call_);
    move_pending_ = false;
    // A dead body neither walks nor stays in the crowd to be pushed about.
    if (navmesh) {
        if (navmesh->has_path()) {
            navmesh->stop();
            navmesh->reset_path();
        }
        navmesh->set_enabled(false);
        world().destroy(*navmesh);
        navmesh = nullptr;
    }
    set_enabled(false);
}

void enemy_movement1::face_player() {
    engine::GameObject* player = player_look_pos.get();
    if (!player) return;
    engine::Vec3 to = player->transform().position() - transform().position();
    to.y = 0;  // turn, never tilt
    if (to.length_sq() < 1e-8f) return;
    transform().set_rotation(engine::Quat::look_rotation(to));
}

// Needs anim to be set, which holds because update() returns early for a broken soldier.
bool enemy_movement1::state_tagged(engine::NameId tag) const {
    return anim->current_state_info().is_tag(tag);
}

void enemy_movement1::set_bool(const char* name, bool value) {
    if (anim) anim->set_bool(name, value);
}

target_properties* enemy_movement1::position_properties(const engine::ObjectRef& position) const {
    engine::GameObject* o = position.get();
    return o ? o->get_component<target_properties>() : nullptr;
}

// ---- every frame ----

void enemy_movement1::update() {
    if (!is_soldier_dead && en_dam && en_dam->is_dead) {
        is_soldier_dead = true;
        stop_nav_mesh();
        return;
    }
    if (is_soldier_dead || broken_) return;

    // Each held soldier notices the end of the flight here by itself. One that had no route when
    // it was stopped stays where it is.
    if (golden_held_ && !golden_effect_controller::is_golden_bullet) {
        golden_held_ = false;
        if (has_route_) go_to(route_target_);
    }
    // The order matters: a flag raised by one step can be used by the next in the same frame, and
    // step_out_at_pillar() must come before check_pillar_side_point(), which needs rec_pos_pillar.
    check_wandering_arrival();
    check_look_around_end();
    check_firing_arrival();
    step_out_at_pillar();
    check_pillar_side_point();
    fire_at_pillar();
    // Ends a pillar visit. The count rises by one per frame once the firing state has been left,
    // so the soldier moves on at the 15th such frame.
    if (fifteen_times_pillar >= kFramesAfterPillarFire) {
        set_bool(kOneFrame, false);
        fifteen_times_pillar = 0;
        set_bool(kFireForPillar, false);
        set_bool(kAfterFireRun, true);
        navmesh->speed = run_speed;
        // Must drop before the next run, because check_firing_arrival() returns early while it is
        // set.
        pillar_bool = false;
        // The next pillar gets its own step-out.
        one_time = false;
        pillar_check = false;
        request_firing_position();
    }
    fire_at_wall();
    // Here the count rises per burst, not per frame: fire_at_wall() adds one each time the firing
    // state ends.
    if (fifteen_times >= kBurstsPerWall) {
        set_bool(kOneFrame, false);
        fifteen_times = 0;
        set_bool(kFireForPillar, false);
        set_bool(kAfterFireRun, true);
        navmesh->speed = run_speed;
        crouching = false;
        request_firing_position();
    }

    // Walk or stand, as the agent is now told to.
    const bool moving = navmesh->has_path() && !navmesh->is_stopped() && !navmesh->has_arrived();
    const float mover_speed = moving ? kWalkingSpeedParam : kStandingSpeedParam;
    // The animator is called only on a change. mover_speed_sent_ starts at -1, which matches
    // neither value, so the first frame sends one.
    if (mover_speed != mover_speed_sent_) {
        anim->set_float(kMoverSpeed, mover_speed);
        mover_speed_sent_ = mover_speed;
    }
}

// Notices arrival at a wandering point and starts the look-around. The check repeats every 5th
// frame until the animator has entered the tagged state; only then does seeing_around stop it.
void enemy_movement1::check_wandering_arrival() {
    if (++counter < kCheckEvery) return;
    counter = 0;
    if (seeing_around || firing_mode_activated || recieve_pos_wand < 0) return;
    if (engine::distance(transform().position(), target_point_wand) >= kArrivalDistance) return;
    halt();
    engine::NameId tag;
    if (altering_look_here_there == 1) {
        set_bool(kIdleLook, true);
        tag = kIdleLookTag;
    } else {
        set_bool(kLookHereThere, true);
        tag = kLookHereThereTag;
    }
    if (state_tagged(tag)) seeing_around = true;
}

// The look-around lasts as long as its animator state. When that ends, the variant flips (0, 1, 0
// and so on) and the next point is requested; after an alarm that request returns at once.
void enemy_movement1::check_look_around_end() {
    if (!seeing_around) return;
    if (altering_look_here_there == 1) {
        if (state_tagged(kIdleLookTag)) return;
        set_bool(kIdleLook, false);
        altering_look_here_there = 0;
    } else {
        if (state_tagged(kLookHereThereTag)) return;
        set_bool(kLookHereThere, false);
        altering_look_here_there = 1;
    }
    seeing_around = false;
    request_wandering_point();
}

// Handles arrival at cover and also restarts each burst at a wall: fire_at_wall() clears
// crouching, the next check sets the crouch bool again, and crouching returns once the firing
// state is entered.
void enemy_movement1::check_firing_arrival() {
    if (++counter_firing_mode < kCheckEvery) return;
    counter_firing_mode = 0;
    // Not before the run to a new position has begun (the old target is still where the
    // soldier stands), nor while it is busy at a pillar.
    if (!firing_mode_activated || move_pending_ || pillar_bool || crouching ||
        recieve_pos_firing < 0)
        return;
    if (engine::distance(transform().position(), target_point_firing) >= kArrivalDistance) {
        // A halted soldier is still shoved by the others running past; one pushed off its
        // spot between bursts would wait there for an arrival that never comes, hidden and
        // silent, and the level could never end. It walks back instead.
        if (!navmesh->has_path() && !golden_held_) {
            go_to(target_point_firing);
            if (!has_route_) request_firing_position();  // no way back: another position
        }
        return;
    }
    halt();
    set_bool(kAfterFireRun, false);
    set_bool(kScaredRun, false);
    target_properties* props = position_properties(target_transform_for_firing);
    if (!props || (!props->is_blocker && !props->is_pillar)) {
        if (!reached_position_)
            engine::Log::warning("enemy_movement1: firing position without cover kind");
        reached_position_ = true;
        return;
    }
    if (props->is_blocker) {
        set_bool(kCrouch, true);
        set_bool(kOneFrame, true);
        set_bool(kAfterFireRun, false);
        // Crouch facing the enemy rather than the way it came.
        if (!reached_position_) face_player();
        reached_position_ = true;
    }
    if (props->is_pillar) {
        target_pro_script = target_transform_for_firing;
        set_bool(kCrouch, false);
        set_bool(kIdlePillar, true);
        halt();
        // Until the animator enters the pillar idle state this branch repeats at each check. Once
        // pillar_bool is set, the pillar steps in update() take over.
        if (state_tagged(kIdleForPillar)) pillar_bool = true;
    }
    if (state_tagged(kFiringStandTag)) crouching = true;
}

void enemy_movement1::step_out_at_pillar() {
    if (!pillar_bool || one_time) return;
    target_properties* props = position_properties(target_pro_script);
    engine::GameObject* side = props ? props->get_pillar_new_destination() : nullptr;
    if (!side) {
        // No side point set: fire from the pillar position itself.
        engine::Log::warning("enemy_movement1: pillar without a side point");
        side = target_pro_script.get();
    }
    rec_pos_pillar = engine::ObjectRef(side);
    if (side) {
        navmesh->reset_path();
        go_to(side->transform().position());
    }
    set_bool(kIdlePillar, false);
    set_bool(kAfterPillarRun, true);
    one_time = true;
}

void enemy_movement1::check_pillar_side_point() {
    // The counter stops at 5 instead of wrapping, so it has normally filled up before a pillar
    // visit begins and the first check comes at once; later checks follow every 5th frame.
    if (counter_pillar < kCheckEvery) ++counter_pillar;
    if (!pillar_bool || counter_pillar < kCheckEvery) return;
    counter_pillar = 0;
    engine::GameObject* side = rec_pos_pillar.get();
    if (side && engine::distance(transform().position(), side->transform().position()) <
                    kPillarSideDistance) {
        face_player();
        halt();
        set_bool(kAfterPillarRun, false);
        set_bool(kFireForPillar, true);
        set_bool(kOneFrame, true);
    }
    // Remembers that the firing state was entered, so fire_at_pillar() can tell having left it
    // from not having reached it yet.
    if (state_tagged(kFiringStandTag)) pillar_check = true;
}

void enemy_movement1::fire_at_pillar() {
    if (!pillar_bool || !pillar_check || state_tagged(kFiringStandTag)) return;
    if (pillar_fire_frames++ == 0) engine::Log::info("print for fire, for pillar");
    if (firsttime_look_towards_player_bool) {
        face_player();
        firsttime_look_towards_player_bool = false;
    }
    ++fifteen_times_pillar;
    set_bool(kCrouch, false);
}

// A burst has ended when crouching is set but the firing state is gone. It is counted once,
// because crouching is cleared here and needs a new firing state to come back.
void enemy_movement1::fire_at_wall() {
    if (!crouching || state_tagged(kFiringStandTag)) return;
    if (firsttime_look_towards_player_bool) {
        face_player();
        firsttime_look_towards_player_bool = false;
    }
    if (wall_bursts++ == 0) engine::Log::info("print for fire, for blocker");
    crouching = false;
    ++fifteen_times;
    set_bool(kCrouch, false);
}

}  // namespace game
