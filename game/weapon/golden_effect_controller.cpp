/*
 * Runs the golden bullet's slow-motion shot from creation to the kill. Waking freezes the
 * soldiers, slows time and hides the zoom panel; start takes the flight time from the camera clip
 * and records where the flight begins. After start_moving, update carries the bullet to a fixed
 * target point, and manipulate_final_effect then deals the damage, restores time and the panel,
 * sends the camera home and destroys the bullet. The is_golden_bullet flag outlasts the bullet
 * when a camera accepts the trip home, and is cleared here otherwise.
 */
#include "game/weapon/golden_effect_controller.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "game/core/names.h"
#include "game/player/hit_feedback.h"
#include "game/weapon/player_bullet.h"
#include "platform/anim/animation.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

namespace {

// A reflected field of the scene's bullet_manager as JSON; null when there is none.
nlohmann::json bullet_manager_field(const char* field) {
    // Goes through reflection by type name, so a missing type, world, component or field gives
    // JSON null and the callers fall back to their defaults.
    const engine::TypeInfo* type = engine::TypeRegistry::instance().find("bullet_manager");
    engine::World* world = engine::World::current_or_null();
    if (!type || !world) return nullptr;
    const engine::Component* c = world->find_object_of_type(*type, true);
    const engine::FieldInfo* f = type->field(field);
    if (!c || !f) return nullptr;
    nlohmann::json j;
    f->write(*c, j);
    return j;
}

}  // namespace

bool bullet_sound_on() {
    nlohmann::json j = bullet_manager_field("is_sound_on");
    // Anything but a boolean counts as on, even a numeric 0.
    return j.is_boolean() ? j.get<bool>() : true;
}

float bullet_damage_capacity() {
    nlohmann::json j = bullet_manager_field("bullet_damage_capacity");
    return j.is_number() ? j.get<float>() : 100.0f;
}

void golden_effect_controller::reflect(engine::Reflect<golden_effect_controller>& r) {
    r.field("cam_object", &golden_effect_controller::cam_object);
    r.field("speed_of_bullet", &golden_effect_controller::speed_of_bullet);
    r.field("final_target", &golden_effect_controller::final_target);
    r.field("final_gb", &golden_effect_controller::final_gb);
    r.field("bullet_damage_value", &golden_effect_controller::bullet_damage_value);
    r.field("zoom_panel", &golden_effect_controller::zoom_panel);
    r.field("time_of_lerper", &golden_effect_controller::time_of_lerper);
    // These strings are the message names senders must use, so the handlers can also run outside
    // the calls made here.
    r.on<&golden_effect_controller::set_final_target>("set_final_target");
    r.on<&golden_effect_controller::set_final_gb>("set_final_gb");
    r.on<&golden_effect_controller::start_moving>("start_moving");
    r.on<&golden_effect_controller::stop_all_enemies>("stop_all_enemies");
    r.on<&golden_effect_controller::start_cam_animation>("start_cam_animation");
    r.on<&golden_effect_controller::manipulate_final_effect>("manipulate_final_effect");
    r.on<&golden_effect_controller::stop_cam_nullparent>("stop_cam_nullparent");
}

void golden_bullet_setter::reflect(engine::Reflect<golden_bullet_setter>&) {}

void golden_effect_controller::awake() {
    stop_all_enemies();
    world().time().time_scale = kStartTimeScale;
    is_golden_bullet = true;
    // The reference is kept because the same panel must be shown again when the shot ends.
    if (!zoom_panel) zoom_panel = world().find_with_tag(tag::zoom_panel);
    if (engine::GameObject* panel = zoom_panel.get()) panel->set_active(false);
}

void golden_effect_controller::stop_all_enemies() {
    std::vector<engine::GameObject*> soldiers;
    world().find_all_with_tag(tag::enemy_soldier, soldiers);
    for (engine::GameObject* s : soldiers)
        s->send_message(msg::golden_shot_stop_navmesh_agent);
}

void golden_effect_controller::start() {
    speed_of_bullet = 10;
    if (engine::GameObject* sound = world().find_with_tag(tag::interactive_sound)) {
        sound->send_message(msg::play_golden_shot);
    }
    start_cam_animation();
    // The flight is interpolated from this point, so moving the bullet between start and
    // start_moving has no lasting effect.
    start_position = transform().position();
}

engine::Animation* golden_effect_controller::camera_animation() {
    // Only a found animation is cached; a failed lookup is tried again on the next call. Set
    // cam_object before the first successful one, as later changes are not picked up.
    if (!cam_anim) {
        if (engine::GameObject* cam = cam_object.get()) {
            cam_anim = cam->get_component<engine::Animation>();
        }
    }
    return cam_anim;
}

void golden_effect_controller::start_cam_animation() {
    engine::Animation* anim = camera_animation();
    if (!anim) return;
    engine::AnimationState* clip = anim->find(kCamClip);
    if (!clip) return;
    const float flight = clip->length() / kFlightDivisor;
    // A clip of zero length leaves the configured time_of_lerper in place, as does a missing
    // camera or clip.
    if (flight > 0) time_of_lerper = flight;
    clip->speed = kCamAnimSpeed;
    anim->play(kCamClip);
}

void golden_effect_controller::set_final_target(engine::Vec3 target_to_set) {
    final_target = target_to_set;
    transform().look_at(final_target);
}

void golden_effect_controller::set_final_gb(engine::GameObject* gb_to_set) {
    // Null is ignored, so a target set earlier stays.
    if (gb_to_set) final_gb = gb_to_set;
}

void golden_effect_controller::start_moving() {
    start_movement = true;
    game_object().send_message(msg::fade_out);
    world().time().time_scale = kStartTimeScale;
    if (engine::Animation* anim = camera_animation()) anim->cross_fade(kCamClip, 0.01f);
}

void golden_effect_controller::update() {
    engine::Time& t = world().time();
    // While the scale is 0 the flight waits; easing it upward here could undo a pause.
    if (finished_ || !start_movement || t.time_scale <= 0) return;
    const float dt = t.delta_time;
    // Fraction of the way covered: with dt 0.02 and time_of_lerper 0.5 each frame adds 0.04,
    // arriving after about 25 frames. The floor avoids division by zero.
    speed_lerper += dt / std::max(time_of_lerper, 1e-4f);
    const float ease = 0.5f * dt;
    // Moves the scale toward kSlowestTimeScale from either side, by 0.01 for a dt of 0.02, and the
    // max or min stops it from overshooting.
    t.time_scale = t.time_scale > kSlowestTimeScale
                       ? std::max(kSlowestTimeScale, t.time_scale - ease)
                       : std::min(kSlowestTimeScale, t.time_scale + ease);
    transform().set_position(
        engine::lerp(start_position, final_target, std::min(speed_lerper, 1.0f)));
    // A target that went during the flight still ends the shot, or the game would stay in
    // slow motion with every enemy frozen.
    if (speed_lerper >= 1) manipulate_final_effect();
}

void golden_effect_controller::manipulate_final_effect() {
    // Update and the message of the same name can both get here; the damage and the clean-up must
    // happen once.
    if (finished_) return;
    finished_ = true;
    if (engine::GameObject* gb = final_gb.get()) {
        // The way a normal bullet damages: every kind of soldier takes it, whichever
        // damage component it carries.
        if (gb->compare_tag(tag::body) || gb->compare_tag(tag::enemy_soldier)) {
            // Records the manager's value on the component; the damage sent below is kKillDamage.
            bullet_damage_value = bullet_damage_capacity();
            if (send_damage_to_soldier_of(*gb, kKillDamage))
                show_hit_marker(world(), hit_feedback::kKill);
        }
    }
    world().time().time_scale = 1;
    game_object().send_message(msg::play_hit_sound);
    // Must come before the destroy below: detaching the camera keeps it from going with the
    // bullet, and the call passes the bullet as the object to look at.
    stop_cam_nullparent();
    if (engine::GameObject* panel = zoom_panel.get()) panel->set_active(true);
    world().destroy(game_object());
}

void golden_effect_controller::stop_cam_nullparent() {
    engine::GameObject* cam = cam_object.get();
    // No camera to fly home: nothing would ever release the enemies.
    if (!cam) {
        is_golden_bullet = false;
        return;
    }
    cam->set_parent(nullptr, true);
    if (engine::Animation* anim = camera_animation()) anim->stop();
    // When no component takes the message, nothing will fly the camera back and clear the flag on
    // arrival, so it is cleared at once.
    if (!cam->send_message(msg::start_backing, engine::Value(&game_object()))) {
        is_golden_bullet = false;
    }
}

}  // namespace game
