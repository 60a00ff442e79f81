/*
 * Drives a soldier from its start-up to an endless loop of shooting and crouching, by setting
 * animator bools and polling which animator state is playing. start() picks a run to a spot or an
 * attack in place, and update() then moves the run through run_step() and the fight through
 * wait_step(). wait_for() names the animator state to watch, window_frame() fires while it plays,
 * and end_of_state_check() chooses what follows. is_running and waiting_end_state decide which
 * step a frame takes, so code that changes one must keep the other in line with it.
 */
#include "game/enemies/enemy_attacking.h"

#include <string>

#include "game/core/game_data.h"
#include "game/core/names.h"
#include "game/enemies/dest_positions.h"
#include "game/enemies/enemy_bullet_mover.h"
#include "game/weapon/golden_effect_controller.h"
#include "platform/anim/animator.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {
namespace {

const engine::NameId kHide("hide");
const engine::NameId kAttack("attack");
const engine::NameId kShoot("shoot");
const engine::NameId kRunning("running");
const engine::NameId kBeingHit("being_hit");
const engine::NameId kShootingState("shooting_state");
const engine::NameId kCrouchState("crouch_state");
const engine::NameId kHitState("hit_state");
const engine::NameId kDefaultStates[] = {kShootingState, kCrouchState, kHitState};

// Indexes into both `states` and kDefaultStates, so the order of those two lists has to match
// these numbers.
constexpr int kShooting = 0;
constexpr int kCrouch = 1;
constexpr int kHit = 2;

}  // namespace

enemy_attacking_base::enemy_attacking_base(const attack_variant& v)
    : states{kShootingState, kCrouchState, kHitState}, variant_(v) {}

// Defined here and not in the header, so it can be instantiated only from this file, as the three
// reflect() functions below do.
template <class T>
void enemy_attacking_base::reflect_common(engine::Reflect<T>& r) {
    r.field("speed", &T::speed);
    r.field("anim_controller", &T::anim_controller);
    r.field("bullet", &T::bullet);
    r.field("bullet_fire_pos", &T::bullet_fire_pos);
    r.field("muzzle", &T::muzzle);
    r.field("my_spawn_id_is", &T::my_spawn_id_is);
    // Data can replace this list, even with a shorter one; state_name() fills the gaps from
    // kDefaultStates.
    r.field("states", &T::states);
    r.template on<&T::stop_movement>("stop_movement");
    r.template on<&T::start_movement>("start_movement");
}

void enemy_attacking_1::reflect(engine::Reflect<enemy_attacking_1>& r) {
    reflect_common(r);
    r.on<&enemy_attacking_1::my_spawn_id>("my_spawn_id");
    r.on<&enemy_attacking_1::play_hit_2>("play_hit_2");
    r.on<&enemy_attacking_1::stop_running>("stop_running");
    r.on<&enemy_attacking_1::make_shoot_true>("make_shoot_true");
}

void enemy_attacking_tower::reflect(engine::Reflect<enemy_attacking_tower>& r) {
    reflect_common(r);
    r.on<&enemy_attacking_tower::my_spawn_id>("my_spawn_id");
}

void enemy_attacking_active_sol::reflect(engine::Reflect<enemy_attacking_active_sol>& r) {
    reflect_common(r);
    r.on<&enemy_attacking_active_sol::start_action>("start_action");
}

void register_attack_types() {
    engine::register_types<enemy_attacking_1, enemy_attacking_tower, enemy_attacking_active_sol>();
}

// ---- start-up ---------------------------------------------------------------------------

void enemy_attacking_base::awake() {
    if (variant_.spots_tag) attacking_pos_class = world().find_with_tag(*variant_.spots_tag);
    find_animator();
}

// The referenced object's animator wins over one in the children. Calling it again is harmless:
// with no reference set, an animator found earlier stays.
void enemy_attacking_base::find_animator() {
    if (engine::GameObject* o = anim_controller.get())
        animator_ = o->get_component<engine::Animator>();
    if (!animator_) animator_ = game_object().get_component_in_children<engine::Animator>(true);
}

// A soldier that isn't running only gets the flinch bool for 0.2 s; the state it is waiting on is
// left alone, so its shooting cycle carries on. A running soldier gives up the run and waits on
// the hit state, and end_of_state_check() sets it running again.
void enemy_attacking_1::play_hit_2() {
    if (!is_running) {
        set_bool(kBeingHit, true);
        invoke([this] { set_bool(kBeingHit, false); }, kHitResetDelay);
        return;
    }
    is_running = false;
    set_bool(kBeingHit, true);
    wait_for(kHit);
}

void enemy_attacking_active_sol::on_enable() {
    // Placed under a level group in the editor; it fights on its own from here.
    if (game_object().parent()) game_object().set_parent(nullptr, true);
}

void enemy_attacking_base::start() {
    find_animator();  // the editor's reference is set once the soldier is built
    if (!animator_) engine::Log::warning(game_object().name() + ": no animator for the attack");
    find_player_and_camera();
    if (!variant_.spots_tag) {
        start_attack();
        return;
    }
    // The spot holder may come later in the scene than the soldier.
    if (!attacking_pos_class) attacking_pos_class = world().find_with_tag(*variant_.spots_tag);
    engine::GameObject* holder = attacking_pos_class.get();
    auto* spots = holder ? holder->get_component<dest_positions>() : nullptr;
    target_transform = spots ? spots->attack_spot(my_spawn_id_is) : nullptr;
    if (!target_transform) {
        // Bad level data: fight from here rather than stand idle.
        engine::Log::warning(game_object().name() + ": no attack spot tagged " +
                             variant_.spots_tag->str() + ", attacking in place");
        start_attack();
        return;
    }
    // From here run_step() carries the soldier to the spot, and start_attack() follows on arrival.
    is_running = true;
    set_bool(kRunning, true);
    if (animator_) animator_->set_float("rand_running", 0);
}

// Looks up only what is still unset, so it can be called before each shot at little cost. Either
// reference may stay empty, and the aiming code copes with that.
void enemy_attacking_base::find_player_and_camera() {
    if (!player_transform) player_transform = world().find_with_tag(tag::Player);
    if (!cam_transform) {
        if (engine::Camera* cam = engine::Camera::main()) cam_transform = &cam->game_object();
    }
}

// ---- every frame -------------------------------------------------------------------------

void enemy_attacking_base::update() {
    // The whole routine stands still during the flight. A run halted by stop_running() notes here
    // that the flight has really begun; without that note the frames between the stop and the
    // flight would already look like its end, and the soldier would run on too early.
    if (golden_effect_controller::is_golden_bullet) {
        if (halted_by_stop_) flight_seen_ = true;
        return;
    }
    if (variant_.stops_at_game_end && game_data::is_game_end) return;
    if (halted_by_stop_ && flight_seen_) {
        halted_by_stop_ = flight_seen_ = false;
        is_running = true;
        set_bool(kRunning, true);
    }
    // Both steps can happen in one frame: when run_step() arrives it starts the attack, and
    // wait_step() then looks at the animator at once.
    if (is_running) run_step();
    if (waiting_end_state) wait_step();
}

void enemy_attacking_base::stop_running() {
    // Only a soldier that was running is marked to run on later. One already attacking must not be
    // sent off again after the flight.
    if (is_running) {
        halted_by_stop_ = true;
        flight_seen_ = false;
        set_bool(kRunning, false);
    }
    is_running = false;
}

void enemy_attacking_base::run_step() {
    engine::GameObject* spot = target_transform.get();
    // The spot is gone, so the soldier fights from wherever the run has brought it.
    if (!spot) {
        is_running = false;
        start_attack();
        return;
    }
    engine::Transform& t = transform();
    const engine::Vec3 goal = spot->transform().position();
    const engine::Vec3 to = goal - t.position();
    const float step = speed * world().time().delta_time;
    const float dist = to.length();
    // The last step lands exactly on the goal instead of passing it. A distance of 0 also takes
    // this branch, so the division never has 0 below it.
    t.set_position(dist <= step ? goal : t.position() + to * (step / dist));
    face(goal);
    // Arrival is tested on every 5th running frame, so the soldier may stand at the goal for a few
    // frames before it attacks.
    if (++counter < kArriveCheckFrames) return;
    counter = 0;
    if ((goal - t.position()).length() <= kArriveDistance) start_attack();
}

void enemy_attacking_base::start_attack() {
    is_running = false;
    // An attack drops any run still waiting to be resumed, or the soldier would leave its place in
    // the middle of the fight.
    halted_by_stop_ = false;
    set_bool(kRunning, false);
    // The integer range leaves out its upper end, hence the + 1: limits of 5 and 7 give 5, 6 or 7.
    max_shooting_allowed = world().random().range(variant_.min_cycles, variant_.max_cycles + 1);
    set_bool(kHide, true);
    set_bool(kAttack, true);
    set_bool(kShoot, true);
    wait_for(kShooting);
    face_player();
}

// Starts a wait in two phases: first until the state is entered and its window is over, then until
// the state ends. It replaces any wait in progress.
void enemy_attacking_base::wait_for(int state_index) {
    current_state_name = state_name(state_index);
    waiting_end_state = true;
    wait_for_anim_start = true;
    window_seen_ = false;
}

void enemy_attacking_base::wait_step() {
    if (!wait_for_anim_start) {
        end_of_state_check();
        return;
    }
    if (!animator_) return;
    // The animator may take some frames to enter the state, and until then this just polls again.
    if (!animator_->current_state_info().is_name(current_state_name)) {
        // A state shorter than its window: it is over all the same.
        if (window_seen_) {
            close_window();
            end_of_state_check();
        }
        return;
    }
    window_seen_ = true;
    window_frame();
}

// Runs on each frame of an awaited state while its window is open, for crouch and hit states as
// well as shooting. The one-shot soldier closes its window at once and fires only in the shooting
// state. For the others the shots depend on `wait`, which true_bool() sets only while "attack" is
// on, and that keeps the crouch quiet.
void enemy_attacking_base::window_frame() {
    if (variant_.one_shot_per_cycle) {
        wait_for_anim_start = false;
        window_seen_ = false;
        if (current_state_name != state_name(kShooting)) return;
        // Whole steps from -2 to 1 sideways, while the height is a fraction between -1.5 and 0.5;
        // this spread doesn't depend on the cycle count.
        const float dx = static_cast<float>(world().random().range(-2, 2));
        const float dy = world().random().range(-1.5f, 0.5f);
        temp_pos = camera_position() + engine::Vec3(dx, dy, 0);
        face_player();
        fire_one_shot();
        return;
    }
    // With max_shooting_allowed at 5, six frames raise temp from 0 to 6 and the seventh closes the
    // window. That seventh frame still goes through the code below, so it can fire, already with
    // the new aim point.
    if (temp > max_shooting_allowed) {
        close_window();
    } else {
        ++temp;
    }
    // Draws the very first aim point. Later ones come from close_window(), so the shots of one
    // window share a point.
    if (pos_bool) {
        draw_aim_point();
        pos_bool = false;
    }
    if (wait) {
        wait = false;
        face_player();
        if (!golden_effect_controller::is_golden_bullet) fire_one_shot();
    }
    // Arms a shot for a later window frame. One armed by a window's last frame is kept for the
    // next shooting cycle, unless the crouch clears it.
    invoke([this] { true_bool(); }, kArmDelay);
}

void enemy_attacking_base::close_window() {
    draw_aim_point();
    wait_for_anim_start = false;
    window_seen_ = false;
    temp = 0;
}

// "attack" is read when the delay is over, not when the call was scheduled, so an attack that
// ended in between arms nothing.
void enemy_attacking_base::true_bool() {
    if (animator_ && animator_->has_parameter("attack") && animator_->get_bool("attack"))
        wait = true;
}

void enemy_attacking_base::end_of_state_check() {
    if (animator_ && animator_->current_state_info().is_name(current_state_name)) return;
    // Cleared before the branches, because wait_for() sets it again; clearing it afterwards would
    // cancel the new wait.
    waiting_end_state = false;
    if (current_state_name == state_name(kShooting)) {
        // The count is raised before the test, so a limit of 5 lets six shooting states play
        // before the crouch.
        if (++shoot_counter > max_shooting_allowed) {
            shoot_counter = 0;
            set_bool(kShoot, false);
            // Drops a shot that is already armed, which the crouch window would otherwise fire.
            wait = false;
            set_bool(kAttack, false);
            wait_for(kCrouch);
        } else {
            wait_for(kShooting);
        }
    } else if (current_state_name == state_name(kCrouch)) {
        start_attack();
    } else if (current_state_name == state_name(kHit)) {
        // "running" was never turned off for the hit, so only the flag has to come back for the
        // run to go on.
        is_running = true;
        set_bool(kBeingHit, false);
    }
}

// ---- aiming and firing -----------------------------------------------------------------

void enemy_attacking_base::draw_aim_point() {
    const int m = max_shooting_allowed;
    engine::Random& rnd = world().random();
    const float dx = static_cast<float>(rnd.range(-m, m));
    const float dy = static_cast<float>(rnd.range(-m, m));
    temp_pos = camera_position() + engine::Vec3(dx, dy, 0);
}

// Falls back to the player and then to the world's origin, so there is a point to aim at even
// without a camera.
engine::Vec3 enemy_attacking_base::camera_position() const {
    if (engine::GameObject* cam = cam_transform.get()) return cam->transform().position();
    if (engine::GameObject* p = player_transform.get()) return p->transform().position();
    return {};
}

// Turns about the vertical only: the whole rig stays upright.
void enemy_attacking_base::face(engine::Vec3 point) {
    engine::Transform& t = transform();
    const engine::Vec3 here = t.position();
    // A point straight above or below flattens onto the soldier itself and gives no direction to
    // turn to, so the old facing stays.
    const engine::Vec3 flat(point.x, here.y, point.z);
    if ((flat - here).length() > 1e-4f) t.look_at(flat);
}

void enemy_attacking_base::face_player() {
    if (engine::GameObject* p = player_transform.get()) face(p->transform().position());
}

void enemy_attacking_base::fire_one_shot() {
    find_player_and_camera();  // the player or camera may have come after this soldier
    if (!bullet && !reported_no_shot_) {
        engine::Log::warning(game_object().name() + ": no bullet template, shots are empty");
        reported_no_shot_ = true;
    }
    if (variant_.muzzle_seconds > 0) {
        if (animator_) animator_->speed = kShotAnimSpeed;
        flash_muzzle();
    }
    // Without a fire position the shot leaves from the soldier's own position.
    engine::GameObject* from = bullet_fire_pos.get();
    const engine::Vec3 origin = from ? from->transform().position() : transform().position();
    engine::Vec3 aim = temp_pos;
    ++bullet_count;
    // Shots 5, 10, 15 and so on use the player's position at this moment. If there is no player
    // they keep the window's aim point.
    if (bullet_count % kPlayerShotEvery == 0) {
        if (engine::GameObject* p = player_transform.get()) aim = p->transform().position();
    }
    fire_enemy_bullet(bullet, origin, aim);
    // The sound is asked for even when no projectile was made.
    if (engine::GameObject* sound = world().find_with_tag(tag::interactive_sound))
        sound->send_message(msg::play_fire_sound);
}

void enemy_attacking_base::flash_muzzle() {
    engine::GameObject* m = muzzle.get();
    if (!m) return;
    m->set_active(true);
    // Shots can follow frame by frame: the flash stays on until the last one's time is up.
    cancel_invoke(muzzle_hide_);
    muzzle_hide_ = invoke(
        [this] {
            // Looked up again because the muzzle object may be gone by the time the delay ends.
            if (engine::GameObject* flash = muzzle.get()) flash->set_active(false);
        },
        variant_.muzzle_seconds);
}

// ---- small helpers ------------------------------------------------------------------------

engine::NameId enemy_attacking_base::state_name(int index) const {
    if (index >= 0 && index < static_cast<int>(states.size())) return states[index];
    return kDefaultStates[index];
}

void enemy_attacking_base::set_bool(engine::NameId param, bool on) {
    if (animator_) animator_->set_bool(param.str(), on);
}

}  // namespace game
