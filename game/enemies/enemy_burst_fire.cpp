/*
 * Turns time spent in a tagged animator state into shots. update() runs the muzzle-flash timer,
 * drops out when shooting is not allowed, spots a new pass by the state's normalized time falling
 * back, and then counts down to the next shot. fire_one() chooses the aim, launches the bullet and
 * restarts the flash. start() has to run first: it finds the Animator, and without one update()
 * stops before any shot.
 */
#include "game/enemies/enemy_burst_fire.h"

#include "game/core/game_data.h"
#include "game/core/names.h"
#include "game/enemies/enemy_bullet_mover.h"
#include "game/enemies/enemy_damage.h"
#include "game/weapon/golden_effect_controller.h"
#include "platform/anim/animator.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

namespace {

const engine::NameId kFiringStandTag("firing_stand_tag");

// Frame times do not add up exactly; a shot due within this is due now.
constexpr float kTimeSlack = 1e-4f;

}  // namespace

void enemy_burst_fire::reflect(engine::Reflect<enemy_burst_fire>& r) {
    r.field("bullet", &enemy_burst_fire::bullet);
    r.field("bullet_fire_pos", &enemy_burst_fire::bullet_fire_pos);
    r.field("muzzle", &enemy_burst_fire::muzzle);
    r.field("bullet_count", &enemy_burst_fire::bullet_count);
    r.field("shots_per_burst", &enemy_burst_fire::shots_per_burst);
    r.field("shot_interval", &enemy_burst_fire::shot_interval);
}

void enemy_burst_fire::start() {
    anim_ = game_object().get_component_in_children<engine::Animator>(true);
    damage_ = game_object().get_component<enemy_damage>();
    player_ = engine::ObjectRef(world().find_with_tag(tag::Player));
    show_muzzle(false);
    if (!anim_)
        engine::Log::warning("enemy_burst_fire: " + game_object().path() + " has no Animator");
    if (!bullet)
        engine::Log::warning("enemy_burst_fire: " + game_object().path() + " has no bullet");
}

void enemy_burst_fire::show_muzzle(bool on) {
    if (engine::GameObject* m = muzzle.get()) m->set_active(on);
}

void enemy_burst_fire::update() {
    const float dt = world().time().delta_time;
    // Runs ahead of the early returns below, so a flash lit just before death or the end of the
    // level still goes out.
    if (muzzle_left_ > 0) {
        muzzle_left_ -= dt;
        if (muzzle_left_ <= 0) show_muzzle(false);
    }
    if (!anim_ || game_data::is_game_end || (damage_ && damage_->is_dead)) {
        in_burst_ = false;
        return;
    }
    const engine::AnimatorStateInfo state = anim_->current_state_info();
    if (!state.is_tag(kFiringStandTag)) {
        in_burst_ = false;
        return;
    }
    // A new pass: the state was just entered, or it started over.
    if (!in_burst_ || state.normalized_time < last_normalized_) {
        in_burst_ = true;
        shots_this_pass_ = 0;
        // Zero makes the first shot due on this very frame.
        next_shot_in_ = 0;
    }
    // Stored before the golden-bullet return, so a pass that restarts during the flight is still
    // noticed and gets a fresh shot count.
    last_normalized_ = state.normalized_time;
    // The burst waits out the golden-bullet flight.
    if (golden_effect_controller::is_golden_bullet || shots_this_pass_ >= shots_per_burst) return;
    next_shot_in_ -= dt;
    if (next_shot_in_ > kTimeSlack) return;
    fire_one();
    ++shots_this_pass_;
    // Set afresh, not added to, so at most one shot leaves per frame and lateness is not made up:
    // with 0.1 s frames and a 0.15 s interval, 0.05 s remains after one frame and the shot leaves
    // on the second, 0.2 s after the last.
    next_shot_in_ = shot_interval;
}

void enemy_burst_fire::fire_one() {
    if (!player_.alive()) player_ = engine::ObjectRef(world().find_with_tag(tag::Player));
    engine::GameObject* player = player_.get();
    engine::Camera* cam = engine::Camera::main();
    if (!bullet || (!cam && !player)) {
        if (!reported_)
            engine::Log::warning("enemy_burst_fire: nothing to fire or nothing to aim at");
        reported_ = true;
        return;
    }
    engine::Random& random = world().random();
    const int dx = random.range(-kSpread, kSpread);
    const int dy = random.range(-kSpread, kSpread);
    const engine::Vec3 centre = cam ? cam->transform().position() : player->transform().position();
    engine::Vec3 aim = centre + engine::Vec3{static_cast<float>(dx), static_cast<float>(dy), 0};
    // bullet_count holds the shots already launched, so at 4 this is the fifth, and it drops the
    // random offset.
    if ((bullet_count + 1) % kAimedEvery == 0 && player) aim = player->transform().position();

    engine::GameObject* from = bullet_fire_pos.get();
    const engine::Vec3 origin = from ? from->transform().position() : transform().position();
    // A failed launch leaves the count, flash and sound alone, so the aimed shot keeps its place
    // in the sequence.
    if (!fire_enemy_bullet(bullet, origin, aim)) return;
    ++bullet_count;
    show_muzzle(true);
    muzzle_left_ = kMuzzleTime;
    if (engine::GameObject* sound = world().find_with_tag(tag::interactive_sound))
        sound->send_message(msg::play_fire_sound);
}

}  // namespace game
