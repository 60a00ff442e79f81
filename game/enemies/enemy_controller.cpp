/*
 * Runs a soldier whose behaviour hangs on is_running and on the clip named in current_animation.
 * update() starts the named clip again whenever it is not playing, and a start of the firing clip
 * is what launches a bullet. Damage comes in through messages, which go through take_damage(), or
 * through projectile contact in hit_by_projectile(); both call died_actions() once health is used
 * up, and that counts the kill. is_dead halts the normal behaviour in update(), while
 * is_soldier_dead marks that the death has been counted.
 */
#include "game/enemies/enemy_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "game/enemies/enemy_bullet_mover.h"
#include "game/player/in_game_gui.h"
#include "game/weapon/golden_effect_controller.h"
#include "platform/anim/animation.h"
#include "platform/anim/clip_library.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace game {

namespace {

// Health stays well inside int whatever the amounts, garbage included.
constexpr float kMaxDamage = 1.0e9f;

const std::string kNoClip;

}  // namespace

std::optional<int> carried_damage(const engine::GameObject& projectile, std::string_view type_name,
                                  std::string_view field_name) {
    const engine::TypeInfo* type = engine::TypeRegistry::instance().find(type_name);
    if (!type) return std::nullopt;
    const engine::FieldInfo* field = type->field(field_name);
    if (!field || !field->write) return std::nullopt;
    for (const engine::GameObject* o = &projectile; o; o = o->parent()) {
        // The nearest object with the component settles the answer: if its field is not a number,
        // the parents above are not tried.
        const engine::Component* c = o->get_component(*type);
        if (!c) continue;
        nlohmann::json value;
        field->write(*c, value);
        if (!value.is_number()) return std::nullopt;
        // Limited before the cast because converting a double outside int's range is undefined;
        // the cast then drops the fraction, so 80.9 becomes 80.
        const double d = std::clamp(value.get<double>(), -1.0e9, 1.0e9);  // NaN reads as null
        return static_cast<int>(d);
    }
    return std::nullopt;
}

void enemy_controller::reflect(engine::Reflect<enemy_controller>& r) {
    r.field("animations", &enemy_controller::animations);
    r.field("health_value", &enemy_controller::health_value);
    r.field("is_paratrooper", &enemy_controller::is_paratrooper);
    r.field("parachute_obj", &enemy_controller::parachute_obj);
    r.field("bullet", &enemy_controller::bullet);
    r.field("bullet_fire_pos", &enemy_controller::bullet_fire_pos);
    r.field("blood", &enemy_controller::blood);
    r.field("blood_ins_pos", &enemy_controller::blood_ins_pos);
    r.field("air_strike_explosion", &enemy_controller::air_strike_explosion);
    r.field("arrow_ptr", &enemy_controller::arrow_ptr);
    r.field("health_dis_contrl", &enemy_controller::health_dis_contrl);
    r.on<&enemy_controller::start_shooting>("start_shooting");
    r.on<&enemy_controller::damage_is>("damage_is");
    r.on<&enemy_controller::damage>("damage");
    r.on<&enemy_controller::explode>("explode");
    r.on<&enemy_controller::die_with_air_strike>("die_with_air_strike");
    r.on<&enemy_controller::my_spawn_id>("my_spawn_id");
}

const std::string& enemy_controller::clip_name(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= clip_names_.size()) return kNoClip;
    return clip_names_[static_cast<std::size_t>(index)];
}

engine::Rigidbody* enemy_controller::gameobject_rigid() const {
    return game_object().get_component<engine::Rigidbody>();
}

// gui_ is a raw pointer into the HUD object, so hud_ is checked on each call; a destroyed HUD
// gives null.
InGameGUI* enemy_controller::gui_script() const {
    return hud_.alive() ? gui_ : nullptr;
}

// The soldier is placed where it stands (or lands), so a paratrooper moves up here, before
// anything else sees it.
void enemy_controller::awake() {
    engine::GameObject& me = game_object();
    anim = me.get_component_in_children<engine::Animation>(true);
    clip_names_.clear();
    for (const std::string& ref : animations)
        clip_names_.emplace_back(engine::ClipLibrary::clip_part(ref));
    if (clip_names_.size() <= static_cast<std::size_t>(kStartClip)) {
        engine::Log::error("enemy_controller on " + me.path() + ": " +
                           std::to_string(animations.size()) +
                           " animations listed, 8 needed (4 death, 5 firing, 6 blown away, "
                           "7 start-up)");
    }
    if (!anim) {
        engine::Log::error("enemy_controller on " + me.path() + ": no Animation clip player");
    } else {
        for (std::size_t i = 0; i < animations.size(); ++i) {
            if (!clip_names_[i].empty() && !anim->find(clip_names_[i]))
                anim->add_clip(animations[i]);
        }
    }
    if (is_paratrooper) {
        engine::Transform& t = transform();
        const engine::Vec3 placed = t.position();
        // Placed at height 10, the soldier starts at 60 and comes down to 9.7.
        target_point = placed - engine::Vec3{0, kLandingOffset, 0};
        t.set_position(placed + engine::Vec3{0, kDropHeight, 0});
    }
}

void enemy_controller::start() {
    // Has to be set before the deferred alarm below, or start_shooting() would just note the alarm
    // again and the soldier would stay idle.
    started_ = true;
    engine::World& w = world();
    if (engine::GameObject* p = w.find_with_tag(tag::Player)) {
        player = p;
        // A copy taken once: face_player() and the aimed bullets use this, not the player's
        // current transform.
        player_pos = p->transform().position();
    }
    if (engine::Camera* cam = engine::Camera::main()) {
        cam_transform = &cam->game_object();
    } else {
        cam_transform = w.find_with_tag(tag::MainCamera);
    }

    if (!is_paratrooper) target_point = {};
    // Killed before its first frame (a blast on the spawn frame), it keeps its death clip.
    if (!is_dead) {
        // For a paratrooper this means still coming down, for others still waiting for the alarm;
        // once it is false, update() turns the living soldier to the player on every unpaused
        // frame.
        is_running = true;
        current_animation = clip_name(kStartClip);
        if (anim && !current_animation.empty()) anim->cross_fade(current_animation, kFade);
        // The spawner raises the alarm as it creates the soldier, before this runs.
        if (alarm_before_start_) start_shooting();
    }

    if (engine::GameObject* hud = w.find_with_tag(tag::ingamegui)) {
        hud_ = hud;
        gui_ = hud->get_component<InGameGUI>();
    }
    if (GameManager::level_no <= kLastArrowLevel) {
        if (engine::GameObject* arrow = arrow_ptr.get()) arrow->set_active(true);
    }
    const int heading = w.random().range(0, 360);
    transform().set_rotation(engine::Quat::euler(0, static_cast<float>(heading), 0));
}

void enemy_controller::update() {
    const InGameGUI* gui = gui_script();
    if (is_dead || (gui && gui->Mode != 0)) {
        // A paratrooper shot in the air drops; nothing else moves while dead or paused.
        if (is_dead && is_paratrooper) {
            hide_parachute();
            // make_body_fall() turns gravity on, so this test lets it run once and not on every
            // frame until the body is removed.
            if (engine::Rigidbody* body = gameobject_rigid(); body && !body->use_gravity()) {
                make_body_fall();
            }
        }
        return;
    }
    if (is_running) {
        if (is_paratrooper) descend();
    } else {
        face_player();
    }
    replay_current_clip();
}

// Steps on the frame where the counter wraps to 0, with that one frame's delta time. At 60 frames
// a second a step is 45 / 60 = 0.75 units and there are 12 a second, about 9 units a second; the
// 50.3-unit drop takes 67 steps, or 335 frames, to come within 0.2 of the target.
void enemy_controller::descend() {
    counter = (counter + 1) % kMoveEvery;
    if (counter != 0) return;
    engine::Transform& t = transform();
    const engine::Vec3 now =
        engine::move_towards(t.position(), target_point, kDescentSpeed * world().time().delta_time);
    t.set_position(now);
    face_player();
    // is_running stays true until land() runs, so descend() gets here again during the delay; the
    // flag keeps a second landing from being scheduled.
    if (!landing_scheduled_ && engine::distance(now, target_point) <= kLandedDistance) {
        landing_scheduled_ = true;
        invoke([this] { land(); }, kLandingDelay);
        hide_parachute();
    }
}

// Shot before touching down, the soldier stays dead and silent.
void enemy_controller::land() {
    if (is_dead) return;
    is_running = false;
    // Naming the clip is enough: a following update() finds it not playing, starts it and, outside
    // a golden-bullet flight, fires the first bullet.
    current_animation = clip_name(kFiringClip);
}

// Upright: the soldier turns about the vertical axis only, however high the player stands.
void enemy_controller::face_player() {
    engine::Transform& t = transform();
    engine::Vec3 dir = player_pos - t.position();
    dir.y = 0;
    // Standing right under or over the player leaves no direction to look along, so the heading is
    // kept.
    if (dir.length_sq() < 1e-8f) return;
    t.set_rotation(engine::Quat::look_rotation(dir));
}

void enemy_controller::replay_current_clip() {
    // A clip the player does not have would read as ended every frame: no replays, no shots.
    if (!anim || current_animation.empty() || !anim->find(current_animation)) return;
    if (anim->is_playing(current_animation)) return;
    anim->cross_fade(current_animation, kFade);
    // The bullet goes with the start of a pass, not its end. During a golden-bullet flight the
    // clip still restarts, and that pass simply has no shot.
    if (current_animation == clip_name(kFiringClip) &&
        !golden_effect_controller::is_golden_bullet) {
        fire();
    }
}

void enemy_controller::fire() {
    engine::Random& rnd = world().random();
    const engine::GameObject* cam = cam_transform.get();
    const engine::Vec3 around = cam ? cam->transform().position() : player_pos;
    engine::Vec3 target =
        around + engine::Vec3{static_cast<float>(rnd.range(-2, 2)), rnd.range(-1.5f, 0.5f), 0};
    ++bullet_count;
    if (bullet_count % kAimedEvery == 0) target = player_pos;
    const engine::GameObject* muzzle = bullet_fire_pos.get();
    const engine::Vec3 from = muzzle ? muzzle->transform().position() : transform().position();
    fire_enemy_bullet(bullet, from, target);
}

void enemy_controller::start_shooting() {
    // A paratrooper needs no alarm, since land() switches it to the firing clip.
    if (is_paratrooper || is_dead) return;
    if (!started_) {
        // Acting now would be undone, because start() sets the start-up clip and is_running; it
        // picks the alarm up from this flag afterwards.
        alarm_before_start_ = true;
        return;
    }
    is_running = false;
    current_animation = clip_name(kFiringClip);
}

void enemy_controller::lose_health(float amount) {
    if (std::isnan(amount)) {
        engine::Log::warning("enemy_controller: damage that is not a number ignored");
        // Zero leaves health as it was, yet the bar is still told and the caller carries on with
        // its hit effects.
        amount = 0;
    }
    // The 64-bit subtraction cannot overflow, and the result is clamped so that it fits an int.
    // The cast drops the fraction: 49.9 takes 49, so 100 goes to 51.
    const auto dropped = static_cast<std::int64_t>(std::clamp(amount, -kMaxDamage, kMaxDamage));
    const auto limit = static_cast<std::int64_t>(kMaxDamage);
    health_value =
        static_cast<int>(std::clamp<std::int64_t>(health_value - dropped, -limit, limit));
    if (engine::GameObject* bar = health_dis_contrl.get()) {
        bar->send_message(msg::change_health, health_value);
    }
}

void enemy_controller::take_damage(float amount, int death_clip, float clip_speed) {
    if (is_soldier_dead) return;
    lose_health(amount);
    make_blood();
    if (health_value > 0) return;
    is_dead = true;
    current_animation = clip_name(death_clip);
    if (anim && !current_animation.empty()) {
        if (engine::AnimationState* s = anim->find(current_animation)) s->speed = clip_speed;
        anim->cross_fade(current_animation, kFade);
    }
    died_actions();
}

void enemy_controller::damage_is(float amount) {
    take_damage(amount, kDeathClip);
}

void enemy_controller::damage() {
    if (is_soldier_dead) return;
    take_damage(kDamageMessageAmount, kDeathClip);
    engine::Log::info("damage is called " + std::to_string(health_value));
}

void enemy_controller::explode(engine::Vec3 position) {
    if (is_soldier_dead) return;
    // At exactly 15 units the soldier is still caught. Damage does not fall off with distance: 100
    // takes a soldier at full health to 0, which counts as dead.
    if (engine::distance(transform().position(), position) > kBlastRadius) return;
    make_body_fall();
    take_damage(kBlastDamage, kBlownAwayClip, kBlastClipSpeed);
}

// The strike lands where the soldier stands, body or not.
void enemy_controller::die_with_air_strike() {
    take_damage(kAirStrikeDamage, kDeathClip);
    if (air_strike_explosion) {
        world().scenes().instantiate(air_strike_explosion, transform().position(),
                                     engine::Quat::identity());
    }
}

void enemy_controller::on_trigger_enter(engine::GameObject& other) {
    if (other.compare_tag(tag::Bullet)) hit_by_projectile(other, carried_damage(other));
}

void enemy_controller::on_collision_enter(const engine::Collision& c) {
    engine::GameObject* other = c.other.get();
    if (other && other->compare_tag(tag::Bullet)) {
        hit_by_projectile(*other, carried_damage(*other));
    }
}

void enemy_controller::hit_by_projectile(engine::GameObject& projectile,
                                         std::optional<int> carried) {
    // One projectile touching several of the soldier's parts is still one hit.
    const engine::ObjectRef ref = projectile.ref();
    if (ref == last_projectile_) return;
    last_projectile_ = ref;

    // No carried damage means 50, so two plain hits kill a soldier with 100 health.
    lose_health(static_cast<float>(carried.value_or(kPlainProjectileDamage)));
    // 80 is still an ordinary hit, 81 blasts. The blast goes out before this soldier's own death
    // is handled, so it may still carry the enemy tag and blast_neighbours() has to skip it.
    if (carried && *carried > kHeavyProjectileDamage) blast_neighbours();
    make_blood();
    // Tested this late so that a corpse still bleeds and a heavy hit on it still blasts, while the
    // kill is counted once.
    if (health_value > 0 || is_soldier_dead) return;
    is_dead = true;
    current_animation = clip_name(kDeathClip);
    if (anim) {
        anim->stop();
        if (!current_animation.empty()) anim->cross_fade(current_animation, kContactDeathFade);
    }
    died_actions();
    projectile.send_message(msg::Active);
}

void enemy_controller::blast_neighbours() {
    const engine::GameObject& me = game_object();
    const engine::Vec3 here = me.transform().position();
    // A copy: the blast re-tags the soldiers it kills.
    world().find_all_with_tag(tag::enemy_soldier, neighbours_);
    for (engine::GameObject* o : neighbours_) {
        // explode() checks the distance itself, and its damage goes through take_damage(), which
        // sends no blast, so one heavy hit cannot set off a chain.
        if (o != &me) o->send_message(msg::explode, here);
    }
    neighbours_.clear();
}

void enemy_controller::died_actions() {
    is_soldier_dead = true;
    engine::GameObject& me = game_object();
    // The new tag takes the body out of later blasts' searches.
    me.set_tag(tag::dead_soldier);
    ++GameManager::soldier_killed;
    // gui_script() is null for a soldier killed before start() has run, so the HUD is looked up
    // afresh in that case.
    if (InGameGUI* gui = gui_script()) {
        gui->update_soldier_killed();
    } else if (engine::GameObject* hud = world().find_with_tag(tag::ingamegui)) {
        if (auto* g = hud->get_component<InGameGUI>()) g->update_soldier_killed();
    }
    world().destroy(me, kBodyRemovalDelay);
}

void enemy_controller::make_blood() {
    if (!blood) return;
    const engine::GameObject* at = blood_ins_pos.get();
    world().scenes().instantiate(blood, at ? at->transform().position() : transform().position(),
                                 engine::Quat::identity());
}

void enemy_controller::hide_parachute() {
    engine::GameObject* p = parachute_obj.get();
    // update() calls this every frame for a dead paratrooper, so set_active() is skipped once the
    // parachute is hidden.
    if (p && p->active_self()) p->set_active(false);
}

void enemy_controller::make_body_fall() {
    if (engine::Rigidbody* body = gameobject_rigid()) {
        // Both settings are needed: gravity does not move a kinematic body.
        body->set_kinematic(false);
        body->set_use_gravity(true);
    }
}

void register_clip_soldier_types() {
    register_enemy_fire_types();
    engine::register_types<enemy_controller>();
}

}  // namespace game
