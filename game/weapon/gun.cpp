/*
 * Fires, cycles and scopes the player's weapon, and decides what a shot does to the object it
 * hits. Shoot, Zoom and Reload act at once on shared state. update() then carries that state
 * forward each frame, timing bolt and reload by the weapon's animation clips and applying the
 * scope to the camera. A shot casts a ray through the screen centre, resolve_hit sorts the result
 * into damage, golden bullet or miss, and a separate bullet object carries the damage to the
 * target. gunState, AmmoIn, Clip and AmmoPack link firing to cycling: a shot leaves only in kReady
 * with AmmoIn above zero. bullet_manager, at the end, answers whether a hit may become the golden
 * bullet.
 */
#include "game/weapon/gun.h"

#include <algorithm>
#include <cmath>

#include "game/core/game_data.h"
#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "game/core/pref_keys.h"
#include "game/core/singleton.h"
#include "game/player/hit_feedback.h"
#include "game/player/player_damage_controller.h"
#include "game/weapon/aim_ray.h"
#include "game/weapon/fps_controller.h"
#include "game/weapon/player_bullet.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_field.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace game {

using engine::GameObject;
using engine::NameId;
using engine::Quat;
using engine::Vec3;

namespace {

constexpr const char* kZoomParam = "zooming";
constexpr const char* kZoomState = "state1";

// An unset or dead reference is skipped, so panels, buttons and models are optional for a weapon.
void set_active(const engine::ObjectRef& r, bool on) {
    if (GameObject* o = r.get()) o->set_active(on);
}

// The object a hit part belongs to: its soldier, which need not be the top of the hierarchy
// (a soldier on an island tower stays under it), else the part's root.
GameObject* owner_of(GameObject& part) {
    // The walk starts at the part itself and goes upwards, so the nearest tagged object wins over
    // one higher up.
    for (GameObject* o = &part; o; o = o->parent()) {
        if (o->compare_tag(tag::enemy_soldier) || o->compare_tag(tag::dead_soldier)) return o;
    }
    return part.root();
}

// Read from the preferences on every call, so a tutorial step that advances during the level is
// seen by the next shot or scope.
int pref_tut() {
    return engine::Prefs::instance().get_int(keys::tut, 0);
}

void send_to_tagged(engine::World& w, NameId to, NameId message) {
    if (GameObject* o = w.find_with_tag(to)) o->send_message(message);
}

}  // namespace

// The strings are the keys by which fields and message handlers are found, so renaming a member
// must leave its string alone.
void Gun::reflect(engine::Reflect<Gun>& r) {
    r.field("is_machine_gun", &Gun::is_machine_gun);
    r.field("is_rocket_launcher", &Gun::is_rocket_launcher);
    r.field("zoom_btn", &Gun::zoom_btn);
    r.field("shoot_btn", &Gun::shoot_btn);
    r.field("switch_btn", &Gun::switch_btn);
    r.field("MissileOuter", &Gun::MissileOuter);
    r.field("Bullets", &Gun::Bullets);
    r.field("LifeTimeBullet", &Gun::LifeTimeBullet);
    r.field("Shell", &Gun::Shell);
    r.field("ShellSpawn", &Gun::ShellSpawn);
    r.field("NormalCamera", &Gun::NormalCamera);
    r.field("FireRate", &Gun::FireRate);
    r.field("KickPower", &Gun::KickPower);
    r.field("ZoomFOVLists", &Gun::ZoomFOVLists);
    r.field("CooldownTime", &Gun::CooldownTime);
    r.field("BoltTime", &Gun::BoltTime);
    r.field("HideGunWhileZooming", &Gun::HideGunWhileZooming);
    r.field("SoundGunFire", &Gun::SoundGunFire);
    r.field("SoundBoltStart", &Gun::SoundBoltStart);
    r.field("SoundBoltEnd", &Gun::SoundBoltEnd);
    r.field("SoundReloadStart", &Gun::SoundReloadStart);
    r.field("SoundReloadEnd", &Gun::SoundReloadEnd);
    r.field("MouseSensitive", &Gun::MouseSensitive);
    r.field("MouseSensitiveZoom", &Gun::MouseSensitiveZoom);
    r.field("SemiAuto", &Gun::SemiAuto);
    r.field("InfinityAmmo", &Gun::InfinityAmmo);
    r.field("Clip", &Gun::Clip);
    r.field("ClipSize", &Gun::ClipSize);
    r.field("AmmoIn", &Gun::AmmoIn);
    r.field("AmmoPack", &Gun::AmmoPack);
    r.field("AmmoPackMax", &Gun::AmmoPackMax);
    r.field("gun_assign_speed", &Gun::gun_assign_speed);
    r.field("rot", &Gun::rot);
    r.field("IdlePose", &Gun::IdlePose);
    r.field("ShootPose", &Gun::ShootPose);
    r.field("ReloadPose", &Gun::ReloadPose);
    r.field("BoltPose", &Gun::BoltPose);
    r.field("zoom_panel", &Gun::zoom_panel);
    r.field("non_zoom_panel", &Gun::non_zoom_panel);
    r.field("golden_bullet_pos", &Gun::golden_bullet_pos);
    r.field("golden_bullet_obj", &Gun::golden_bullet_obj);
    r.field("zoom_slider", &Gun::zoom_slider);
    r.field("clip_size_panel", &Gun::clip_size_panel);
    r.field("head_shot_obj", &Gun::head_shot_obj);
    r.field("ingame_music", &Gun::ingame_music);
    r.field("player_bullet", &Gun::player_bullet);
    r.field("hide_zoom", &Gun::hide_zoom);
    r.field("muzzle", &Gun::muzzle);
    r.field("rocket", &Gun::rocket);
    r.field("weapon_model", &Gun::weapon_model);
    r.field("damage_scale", &Gun::damage_scale);
    r.field("damage_per_level", &Gun::damage_per_level);
    r.field("zoom_base", &Gun::zoom_base);
    r.field("zoom_per_level", &Gun::zoom_per_level);
    r.field("sway", &Gun::sway);
    r.field("sway_per_level", &Gun::sway_per_level);
    r.on<&Gun::Shoot>("Shoot");
    r.on<&Gun::Zoom>("Zoom");
    r.on<&Gun::Reload>("Reload");
    r.on<&Gun::ZoomDelta>("ZoomDelta");
    r.on<&Gun::update_rocket>("update_rocket");
    r.on<&Gun::fov_radial_slider_value>("fov_radial_slider_value");
    r.on<&Gun::bullet_fired>("bullet_fired");
    r.on<&Gun::alarm_enemies>("alarm_enemies");
}

// With flag_alarmed cleared, the first hit of the new attempt raises the alarm again.
void Gun::reset_attempt_statics() {
    head_shot_count = 0;
    flag_alarmed = false;
    IndexZoom = 0;
    Zooming = false;
}

// Looked up at each call and null when the weapon has no such component. update() skips step_cycle
// in that case, so bolt, cooldown and reload do not advance.
engine::Animation* Gun::animation() const {
    return game_object().get_component<engine::Animation>();
}

engine::Camera* Gun::normal_camera() const {
    if (GameObject* o = NormalCamera.get()) return o->get_component<engine::Camera>();
    return nullptr;
}

// The pose saved here is the rest pose that fixed_update bobs and leans around, so it has to be
// taken before any of that movement.
void Gun::awake() {
    rotationTemp = transform().local_rotation();
    positionTemp = transform().local_position();
    hud();
    bullet_missed = 0;
}

// The stored rocket count may have changed while the launcher was put away, so the reserve is
// worked out again each time it comes out.
void Gun::on_enable() {
    show_buttons(true);
    if (is_rocket_launcher) update_rocket();
}

// Takes the flash down without waiting for the timer in flash_muzzle, so a weapon put away in
// mid-flash does not come back lit.
void Gun::on_disable() {
    if (!is_rocket_launcher) set_active(muzzle, false);
}

void Gun::start() {
    reset_attempt_statics();
    set_active(zoom_panel, false);
    FPSmotor = game_object().root()->get_component_in_children<FPSController>(true);
    audiosource_ = game_object().get_component<engine::AudioSource>();
    anim_controller_ = game_object().get_component_in_children<engine::Animator>(true);
    // The unscoped field of view, to which SetActive and step_scope return. It must be read before
    // any scope has changed the camera.
    if (engine::Camera* cam = normal_camera()) fovTemp = cam->field_of_view;

    game_data* data = game_data::Instance();
    // Saved upgrade levels are clamped, so an out-of-range value cannot produce an empty or
    // oversized magazine. Without game_data the weapon counts as level 1.
    const int level = data ? std::clamp(data->ist_clip_size, 1, 3) : 1;
    clip_level = level;
    damage_level = data ? std::clamp(data->ist_damage, 1, 3) : 1;
    stability_level = data ? std::clamp(data->zoom, 0, 3) : 1;
    int n = level;
    // Automatic weapons with endless ammo get a large magazine: at level 2 a machine gun holds 200
    // and other guns 110. The rest use the level itself, so a level 2 rifle has AmmoIn 2 and Clip
    // 2. It fires 2, works the bolt, fires 2, works the bolt, fires 2 and then needs a reload: 6
    // shots in all.
    if (SemiAuto && InfinityAmmo) n = is_machine_gun ? level * 100 : level * 50 + 10;
    clip_size_bullets = ClipSize = AmmoIn = Clip = n;
    if (is_rocket_launcher) {
        // The rocket loaded at the start is one of the player's: none owned, none loaded.
        Clip = 0;
        ClipSize = 1;
        clip_size_bullets = 1;
        AmmoIn = engine::Prefs::instance().get_int(keys::rocket_count, 0) > 0 ? 1 : 0;
        set_active(rocket, AmmoIn > 0);
        update_rocket();
    }
    screen_width_mid = static_cast<float>(engine::Screen::width / 2);
    screen_height_mid = static_cast<float>(engine::Screen::height / 2);
    // How far the scope dial can narrow the view, in degrees below 40; step_scope multiplies it by
    // the dial's fraction.
    zoom_threshold = static_cast<float>(stability_level) * zoom_per_level + zoom_base;
    if (is_machine_gun) gun_assign_speed = 500;
    if (hide_zoom) set_active(zoom_btn, false);
}

// Level 1 gives the bare damage_scale. For example, scale 1 with 0.25 per level gives 1.5 at level
// 3.
float Gun::damage_factor() const {
    return damage_scale * (1 + damage_per_level * static_cast<float>(damage_level - 1));
}

// Zero tells step_scope to leave the motor's noise values as they are. Levels 0 and 1 sway alike,
// and the steadying factor stops at 0.1, so upgrades never remove the sway or turn it negative.
// For example, sway 2 with 0.3 per level gives 2 * 0.4 = 0.8 at level 3.
float Gun::scope_sway() const {
    if (sway <= 0) return 0;
    const float steadier =
        1 - sway_per_level * static_cast<float>(std::max(stability_level, 1) - 1);
    return sway * std::max(0.1f, steadier);
}

void Gun::SetActive(bool active) {
    Active = active;
    set_active(weapon_model, active);
    Zooming = false;
    set_active(zoom_panel, false);
    IndexZoom = 0;
    // Set in one step, not eased, because update() returns early for an inactive weapon and
    // step_scope would not bring the view back.
    if (engine::Camera* cam = normal_camera()) cam->field_of_view = fovTemp;
}

// hide_zoom wins over the request, so a weapon without a scope button keeps it hidden whenever the
// others return.
void Gun::show_buttons(bool on) {
    set_active(zoom_btn, on && !hide_zoom);
    set_active(shoot_btn, on);
    set_active(switch_btn, on);
}

void Gun::play_sound(const engine::AudioClipPtr& clip) {
    if (audiosource_ && clip) audiosource_->play_one_shot(clip);
}

void Gun::update_rocket() {
    if (!is_rocket_launcher) return;
    const int owned = std::max(0, engine::Prefs::instance().get_int(keys::rocket_count, 0));
    // The ones in the launcher are already counted among them.
    const int in_launcher = std::min(owned, std::max(0, AmmoIn) + std::max(0, Clip));
    // With 3 rockets owned and one loaded, AmmoPack becomes 2. The min above caps the loaded share
    // at the number owned, so the reserve cannot go below zero even if the stored count has
    // dropped.
    AmmoPack = owned - in_launcher;
    if (GameObject* h = hud()) h->send_message(msg::update_rocket_value, owned);
}

GameObject* Gun::hud() {
    // The player's rig is built before the HUD object in the level scene: look again until
    // it is there.
    if (!in_game_gui.alive()) {
        if (GameObject* h = world().find_with_tag(tag::ingamegui)) in_game_gui = h->ref();
    }
    return in_game_gui.get();
}

// Only stores the dial. step_scope reads it as a percentage, multiplying by 0.01.
void Gun::fov_radial_slider_value(float recieve) {
    value_radial_slider = recieve;
}

// Reports AmmoIn as it stands, so call it after the count has changed.
void Gun::bullet_fired() {
    if (GameObject* panel = clip_size_panel.get())
        panel->send_message(msg::set_bullet_active, AmmoIn);
}

// resolve_hit calls this once per attempt, guarded by flag_alarmed. It is also registered as a
// message, and that route does not set the flag.
void Gun::alarm_enemies() {
    std::vector<GameObject*> soldiers;
    world().find_all_with_tag(tag::enemy_soldier, soldiers);
    for (GameObject* s : soldiers)
        s->send_message(msg::start_shooting);
    if (GameObject* music = ingame_music.get()) music->send_message(msg::change_music, 2);
}

// Raising the scope takes two stages: this only starts the animation and sets zoom_pressed,
// step_cycle sets zoom_temp_bool when the animation has finished, and step_scope then shows the
// panel. Lowering takes effect at once and clears all three flags, so a half-raised scope can be
// cancelled.
void Gun::Zoom() {
    Zooming = !Zooming;
    if (Zooming) {
        if (anim_controller_) anim_controller_->set_bool(kZoomParam, true);
        zoom_pressed = true;
        // A machine gun keeps its normal panel until the scope is fully up; step_scope hides it
        // then.
        if (!is_machine_gun) set_active(non_zoom_panel, false);
    } else {
        zoom_pressed = false;
        once = false;
        zoom_temp_bool = false;
        if (anim_controller_) anim_controller_->set_bool(kZoomParam, false);
        set_active(zoom_panel, false);
        set_active(non_zoom_panel, true);
    }
}

// Moves one step whatever the size of the argument, and zero counts as down. With three entries
// the index stays within 0 to 2. It selects the scoped mouse sensitivity, while the view itself
// follows the dial.
void Gun::ZoomDelta(int plus) {
    if (!Active || ZoomFOVLists.empty()) return;
    const int last = static_cast<int>(ZoomFOVLists.size()) - 1;
    IndexZoom = std::clamp(IndexZoom + (plus > 0 ? 1 : -1), 0, last);
}

// The scope animation is lowered in any state, but a reload starts only from kReady, so a running
// bolt, cooldown or reload is not interrupted.
void Gun::Reload() {
    if (anim_controller_) anim_controller_->set_bool(kZoomParam, false);
    if (gunState == kReady) gunState = kStartReload;
}

void Gun::flash_muzzle() {
    GameObject* m = muzzle.get();
    if (!m) return;
    m->set_active(true);
    // The delayed call holds a reference and looks the object up again, since the muzzle may be
    // destroyed before the 0.05 seconds are over.
    engine::ObjectRef ref = muzzle;
    invoke(
        [ref] {
            if (GameObject* o = ref.get()) o->set_active(false);
        },
        0.05);
}

// Fires one round if the weapon is active, ready, loaded and past its FireRate interval; otherwise
// it does nothing. Effects come first, then the ray and its result, and last the ammunition count
// and next state, so everything called before that still sees the round in AmmoIn.
void Gun::Shoot() {
    engine::World& w = world();
    const double now = w.time().time;
    if (!Active || now - timefire <= FireRate || gunState != kReady || AmmoIn <= 0) return;
    ++shots_fired;
    if (FPSmotor) FPSmotor->Stun(KickPower);
    play_sound(SoundGunFire);
    if (is_rocket_launcher) {
        set_active(rocket, false);
        send_to_tagged(w, tag::ingamegui, msg::rocket_used);
        // The counter goes down with the rocket that leaves, not at the next reload.
        if (GameObject* h = hud()) h->send_message(msg::update_rocket_value, rockets_owned() - 1);
    }
    if (SemiAuto) flash_muzzle();

    engine::Camera* cam = normal_camera();
    if (cam == nullptr) cam = engine::Camera::main();
    AimHit hit;
    bool got = false;
    if (cam) {
        // The screen's centre now: the window may have changed size since the level began.
        screen_width_mid = static_cast<float>(engine::Screen::width / 2);
        screen_height_mid = static_cast<float>(engine::Screen::height / 2);
        AimView view{cam->transform().position(), cam->transform().rotation(), cam->field_of_view,
                     cam->near_clip};
        // The mask has every layer bit set except kIgnoredLayer, so objects on that layer do not
        // stop the shot.
        got = cast_aim_ray(view, engine::Vec2{screen_width_mid, screen_height_mid}, kRange,
                           ~(1u << kIgnoredLayer), hit);
        // The tracer is for shots that hit nothing, and starts from hit.ray_origin, so
        // cast_aim_ray has to fill that in even when it returns false.
        if (!got && !Bullets.empty()) {
            GameObject* tracer = w.scenes().instantiate(Bullets, hit.ray_origin, view.rotation);
            if (tracer) w.destroy(*tracer, LifeTimeBullet);
        }
    } else {
        engine::Log::warning("Gun: no camera to aim with");
    }
    if (got) {
        resolve_hit(hit.object.get(), hit.point);
    } else {
        // A shot into empty space adds to the run of misses, but miss_penalty is reached only
        // through resolve_hit. The cost therefore waits for a later shot that hits something, and
        // a hit on an enemy clears the run first.
        ++bullet_missed;
        ++cons_bullet_miss;
    }

    if (is_machine_gun) {
        // Each shot spins the barrel up by 50 times the frame time, so at 0.02 seconds one shot
        // takes it from rest to full speed. update() lets it run down over one second.
        lerper = std::min(1.0f, lerper + 50 * w.time().delta_time);
    }
    boltout = false;
    if (engine::Animation* a = animation()) {
        // Rewound first, so quick fire shows the clip from its beginning each time instead of
        // continuing the last one.
        a->rewind(ShootPose);
        a->play(ShootPose);
    }
    // Two clocks start here: timefire limits the rate in Shoot, and cooldowntime decides when
    // step_cycle leaves kCooldown.
    timefire = now;
    cooldowntime = now;
    // Automatic weapons count rounds in Clip and keep AmmoIn full, so they stay in kReady and
    // FireRate alone spaces the shots. With Clip at 200, 200 shots bring it to 0 and the next one
    // starts the reload.
    if (SemiAuto) {
        eject_shell();
        if (Clip < 1) {
            gunState = kStartReload;
        } else {
            AmmoIn = clip_size_bullets;
            bullet_fired();
            --Clip;
        }
    } else {
        // Other weapons spend AmmoIn and pass through kCooldown. Back in kReady, step_cycle sees
        // an empty AmmoIn and chooses the bolt or a reload.
        gunState = kCooldown;
        --AmmoIn;
    }
    bullet_fired();
}

// Works in a fixed order: alarm, head bonus, kind of target, bullet, miss penalty. Expects a
// target that is not null. A head is replaced by its owner before the target is classified, so the
// later tag tests look at the soldier and not the head part.
void Gun::resolve_hit(GameObject* target, Vec3 hit_point) {
    engine::World& w = world();
    if (pref_tut() == 4) send_to_tagged(w, tag::tutorial, msg::complete_tut);
    // The first hit on anything, scenery included, wakes the enemies. A shot that hits nothing
    // does not.
    if (!flag_alarmed) {
        flag_alarmed = true;
        alarm_enemies();
    }
    float damage = 0;
    const bool head = target->compare_tag(tag::head);
    if (head) {
        // The head bonus is added to the body damage below, so a live soldier hit in the head
        // takes kHeadDamage + kBodyDamage before upgrades.
        damage += kHeadDamage;
        if (GameObject* badge = head_shot_obj.get()) {
            ++head_shot_count;
            badge->set_active(true);
            // The badge is a brief flash; nothing else takes it down.
            engine::ObjectRef shown = head_shot_obj;
            invoke(
                [shown] {
                    if (GameObject* o = shown.get()) o->set_active(false);
                },
                kHeadShotBadgeSeconds);
            send_to_tagged(w, tag::interactive_sound, msg::play_head_shot);
        } else {
            engine::Log::info("head shot blip is missing");
        }
        target = owner_of(*target);
        cons_bullet_miss = 0;
    }
    bool bullet = true;
    const bool soldier_part = target->compare_tag(tag::enemy_soldier) ||
                              target->compare_tag(tag::body) ||
                              target->root()->compare_tag(tag::body);
    bullet_manager* bm = bullet_manager::Instance();
    // A blocker is tested before anything else, so it counts as a miss and cannot set off the
    // golden bullet.
    if (target->compare_tag(tag::blocker)) {
        ++bullet_missed;
        ++cons_bullet_miss;
    } else if (soldier_part && bm && bm->should_golden_bullet()) {
        launch_golden_bullet(target, hit_point);
        cons_bullet_miss = 0;
        // The golden bullet replaces the ordinary one, except that a launcher still sends its
        // rocket. That rocket carries no body damage, since this branch adds none.
        bullet = is_rocket_launcher;
    } else if (target->compare_tag(tag::Enemy) || target->compare_tag(tag::enemy_soldier) ||
               target->compare_tag(tag::body)) {
        target = owner_of(*target);
        damage += kBodyDamage;
        cons_bullet_miss = 0;
    } else {
        ++bullet_missed;
        ++cons_bullet_miss;
    }
    // A miss also sends a bullet, so the player sees it land; with no head or body hit its damage
    // is 0.
    if (bullet) {
        if (player_bullet_mover* b = launch_player_bullet(target, damage, hit_point))
            b->head_shot = head;
    }
    miss_penalty();
}

// Soldiers are told to stop before the bullet exists, so the target does not walk away from the
// hit point during the flight. Without a golden_bullet_pos the bullet starts at the weapon itself.
void Gun::launch_golden_bullet(GameObject* target, Vec3 hit_point) {
    engine::World& w = world();
    std::vector<GameObject*> soldiers;
    w.find_all_with_tag(tag::enemy_soldier, soldiers);
    for (GameObject* s : soldiers)
        s->send_message(msg::golden_shot_stop_navmesh_agent);
    if (golden_bullet_obj.empty()) {
        engine::Log::warning("Gun: no golden bullet template set");
        return;
    }
    GameObject* at = golden_bullet_pos.get();
    const Vec3 pos = at ? at->transform().position() : transform().position();
    const Quat rotation = at ? at->transform().rotation() : transform().rotation();
    GameObject* golden = w.scenes().instantiate(golden_bullet_obj, pos, rotation);
    if (!golden) return;
    golden_bullet_launched = true;
    golden->send_message(msg::set_final_target, hit_point);
    golden->send_message(msg::set_final_gb, engine::Value(target));
}

// Creates the bullet and gives it a point to fly to, the object hit and the upgraded damage.
// Returns null when no bullet could be set up, so the caller has to check before using it.
player_bullet_mover* Gun::launch_player_bullet(GameObject* target, float damage, Vec3 hit_point) {
    if (player_bullet.empty()) return nullptr;
    engine::World& w = world();
    GameObject* outer = MissileOuter.get();
    const Vec3 from = outer ? outer->transform().position() : transform().position();
    GameObject* b = w.scenes().instantiate(player_bullet, from, Quat::identity());
    if (!b) return nullptr;
    auto* mover = b->get_component<player_bullet_mover>();
    if (!mover) {
        engine::Log::warning("Gun: the player bullet has no player_bullet_mover");
        return nullptr;
    }
    Vec3 point;
    // A zero vector stands for no hit point, and the bullet then heads 150 units forward from the
    // camera.
    if (hit_point.length_sq() == 0) {
        engine::Camera* cam = normal_camera();
        const Vec3 origin = cam ? cam->transform().position() : from;
        point = origin + transform().forward() * 150;
    } else {
        auto& rnd = w.random();
        // Scatters the landing point by up to 0.35 on each axis. The damage does not depend on it,
        // since the object hit is passed separately in target_object.
        point = hit_point +
                Vec3{rnd.range(-0.35f, 0.35f), rnd.range(-0.35f, 0.35f), rnd.range(-0.35f, 0.35f)};
    }
    mover->target = point;
    mover->target_object = target ? target->ref() : engine::ObjectRef();
    mover->damage_is = damage * damage_factor();
    return mover;
}

// Two misses in a row cost health, but only with a bolt-action weapon. The run is cleared before
// the weapon is checked, so misses with another gun do not pile up. The cost is 12 before level 8
// and 6 from level 8 on.
void Gun::miss_penalty() {
    if (cons_bullet_miss < 2 || !flag_alarmed) return;
    cons_bullet_miss = 0;
    const bool bolt_action = !is_machine_gun && !SemiAuto && InfinityAmmo;
    if (!bolt_action) return;
    const float amount = GameManager::level_no >= 8 ? 6.0f : 12.0f;
    if (GameObject* p = world().find_with_tag(tag::Player)) {
        p->send_message(msg::make_damage, amount);
        // Said beside the crosshair only when it cost health (not in a window, not dead).
        if (auto* health = p->get_component<player_damage_controller>())
            show_miss(world(), static_cast<int>(std::lround(health->last_health_taken)));
    }
}

// Called for each automatic shot, or once per bolt action. Without a ShellSpawn the shell leaves
// from the weapon itself, and it is removed after 5 seconds so that shells do not pile up.
void Gun::eject_shell() {
    if (Shell.empty()) return;
    GameObject* spawn = ShellSpawn.get();
    engine::World& w = world();
    const Vec3 pos = spawn ? spawn->transform().position() : transform().position();
    const Quat rotation = spawn ? spawn->transform().rotation() : transform().rotation();
    GameObject* s = w.scenes().instantiate(Shell, pos, rotation);
    if (!s) return;
    if (auto* body = s->get_component<engine::Rigidbody>()) {
        const Vec3 right = spawn ? spawn->transform().right() : transform().right();
        body->add_force(right * 2, engine::ForceMode::VelocityChange);
        auto& rnd = w.random();
        const Quat spin =
            Quat::euler(rnd.range(0.0f, 360.0f), rnd.range(0.0f, 360.0f), rnd.range(0.0f, 360.0f));
        body->add_torque(spin.euler_angles() * 10, engine::ForceMode::VelocityChange);
    }
    w.destroy(*s, 5);
}

// True only while the clip is enabled and beyond the given fraction of its length. A missing or
// stopped clip gives false, which is why the ends of bolt and reload also test is_playing.
bool Gun::clip_past(const std::string& clip, float normalized) const {
    engine::Animation* a = animation();
    if (!a) return false;
    const engine::AnimationState* st = a->find(clip);
    return st && st->enabled && st->normalized_time() > normalized;
}

void Gun::update() {
    if (!Active) return;
    engine::World& w = world();
    const float dt = w.time().delta_time;
    if (animation()) step_cycle();  // the cycle is timed by the weapon's clips
    if (is_machine_gun) {
        // Holding the key spins the barrel up and releasing it lets the barrel slow down; lerper
        // stays between 0 and 1 and scales gun_assign_speed.
        if (engine::Input::instance().key_held(engine::Key::F)) {
            lerper = std::min(1.0f, lerper + 50 * dt);
        } else {
            lerper = std::max(0.0f, lerper - dt);
        }
        if (GameObject* barrel = rot.get()) {
            barrel->transform().rotate(Vec3{0, 0, gun_assign_speed * lerper * dt});
        }
    }
    // Runs after step_cycle, so a scope whose animation finished this frame shows its panel in the
    // same frame.
    step_scope();
}

// Advances the firing cycle by one frame. Needs the Animation component, which update() checks
// before calling.
void Gun::step_cycle() {
    engine::World& w = world();
    engine::Animation* a = animation();
    const double now = w.time().time;
    GameObject* rocket_obj = rocket.get();
    const bool rocket_shown = rocket_obj && rocket_obj->active_self();
    // Sent on every frame in which no rocket is in reserve or on show, so the receiver has to
    // accept repeats.
    if (is_rocket_launcher && AmmoPack == 0 && !rocket_shown) {
        send_to_tagged(w, tag::ingamegui, msg::rocket_finished);
    }
    // The gun model is hidden only once the scope is fully up, not while it is being raised.
    if (HideGunWhileZooming && FPSmotor) FPSmotor->HideGun(!(Zooming && zoom_temp_bool));
    if (clip_past(BoltPose, 0.9f)) show_buttons(true);
    // The rocket appears 40 % into the reload. AmmoPack still includes it then, because the
    // reserve is reduced only when the reload ends.
    if (clip_past(ReloadPose, 0.4f) && is_rocket_launcher && AmmoPack > 0) set_active(rocket, true);
    if (zoom_pressed && anim_controller_) {
        const engine::AnimatorStateInfo info = anim_controller_->current_state_info();
        // The raising animation must have played to its end before step_scope may narrow the view
        // and show the panel.
        if (info.is_name(kZoomState) && info.normalized_time >= 1) {
            zoom_temp_bool = true;
            once = true;
            zoom_pressed = false;
            if (pref_tut() == 2) send_to_tagged(w, tag::tutorial, msg::zoom_move_tut);
        }
    }

    switch (gunState) {
        case kReady:
            a->cross_fade(ShootPose, 1);
            if (AmmoIn < 1) {
                if (Clip >= 1) {
                    a->cross_fade(BoltPose, 0.5f);
                    a->rewind(BoltPose);
                    gunState = kBolt;
                    // Working the bolt while scoped rolls the camera by 20, and throwing out the
                    // shell rolls it by -5.
                    if (Zooming) {
                        if (FPSmotor) {
                            FPSmotor->CameraForceRotation(Vec3{0, 0, 20});
                            FPSmotor->Stun(0.2f);
                        }
                    }
                    play_sound(SoundBoltStart);
                    // The next load is taken from Clip here, while AmmoIn is filled only when the
                    // bolt closes, so Shoot refuses to fire in between.
                    --Clip;
                } else {
                    gunState = kStartReload;
                }
            }
            break;
        case kCooldown:
            if (now - cooldowntime >= CooldownTime) gunState = kReady;
            break;
        case kBolt:
            // BoltTime is a fraction of the clip's length, not seconds. boltout limits this to one
            // shell per bolt, and Shoot clears it.
            if (!boltout && !Shell.empty() && clip_past(BoltPose, BoltTime)) {
                eject_shell();
                boltout = true;
                if (Zooming && FPSmotor) {
                    FPSmotor->CameraForceRotation(Vec3{0, 0, -5});
                    FPSmotor->Stun(0.1f);
                }
            }
            // A rifle put away mid-bolt comes back with its clip stopped: the bolt is done.
            if (clip_past(BoltPose, 0.9f) || !a->is_playing(BoltPose)) {
                gunState = kReady;
                show_buttons(true);
                AmmoIn = clip_size_bullets;
                bullet_fired();
                a->cross_fade(IdlePose, 0.3f);
                play_sound(SoundBoltEnd);
            }
            break;
        case kStartReload: {
            Zooming = !Zooming;
            if (!Zooming) {
                // If the scope was up, the toggle above has just cleared the flag. Setting it
                // again makes Zoom() take its lowering branch, which also resets the animator and
                // the panels.
                Zooming = true;
                Zoom();
            }
            const bool empty_launcher = is_rocket_launcher && AmmoPack == 0 && !rocket_shown;
            // The buttons go away for the reload, but an empty launcher keeps them, since no
            // reload will follow to bring them back.
            show_buttons(empty_launcher);
            if (a->find(ReloadPose) && AmmoPack > 0) {
                a->cross_fade(ReloadPose, 1);
                a->rewind(ReloadPose);
                gunState = kReloading;
                // Clears the value the toggle at the top of this case leaves when the scope was
                // down; otherwise the reload would run with scoped sensitivity and sway.
                Zooming = false;
                play_sound(SoundReloadStart);
            }
            break;
        }
        case kReloading:
            if (clip_past(ReloadPose, 0.9f) || !a->is_playing(ReloadPose)) {
                gunState = kReady;
                // An emptied bolt-action weapon or launcher goes on from here to the bolt, and the
                // end of the bolt shows its buttons.
                if (SemiAuto && InfinityAmmo) show_buttons(true);
                // Endless ammo refills Clip without drawing on AmmoPack, though a reload still
                // needs AmmoPack above zero to start. Otherwise the load is moved across: a
                // launcher with 2 in reserve ends with Clip 1 and AmmoPack 1.
                if (InfinityAmmo) {
                    Clip = ClipSize;
                } else {
                    Clip = std::min(AmmoPack, ClipSize);
                    AmmoPack = std::max(0, AmmoPack - Clip);
                    if (is_rocket_launcher) {
                        if (GameObject* h = hud())
                            h->send_message(msg::update_rocket_value, rockets_owned());
                    }
                }
            }
            break;
        default:
            gunState = kReady;
            break;
    }
}

// Applies the scope to mouse, camera and panels each frame. The view narrows only once
// zoom_temp_bool is set, that is, after the raising animation has finished.
void Gun::step_scope() {
    engine::World& w = world();
    if (FPSmotor) {
        const float m = Zooming ? MouseSensitiveZoom : MouseSensitive;
        FPSmotor->sensitivityXMult = m;
        FPSmotor->sensitivityYMult = m;
        FPSmotor->Noise = Zooming;
        if (const float n = scope_sway(); n > 0) FPSmotor->noiseX = FPSmotor->noiseY = n;
    }
    engine::Camera* cam = normal_camera();
    if (!Zooming) {
        // Closes a tenth of the remaining gap per frame: from 20 towards 60 it goes to 24, then
        // 27.6. The step does not depend on frame time.
        if (cam) cam->field_of_view += (fovTemp - cam->field_of_view) / 10;
        // The dial may turn while the scope is down; the next scope starts from where it is,
        // and one turned under 5 % meanwhile does not take that scope straight down again.
        called = value_radial_slider * 0.01f > 0.05f;
    } else if (zoom_temp_bool && !ZoomFOVLists.empty()) {
        const int idx = std::clamp(IndexZoom, 0, static_cast<int>(ZoomFOVLists.size()) - 1);
        // Scales with the chosen list entry: sensitivity 10 and an entry of 50 give 8, so a
        // narrower entry turns more slowly. The motor was set further up, so the new value takes
        // effect on the next frame.
        MouseSensitiveZoom =
            MouseSensitive * 0.16f / 10 * ZoomFOVLists[static_cast<std::size_t>(idx)];
        const float s = value_radial_slider * 0.01f;
        // called remembers that the dial has gone past 5 %, so each crossing acts once. Turning it
        // up sends a fade; turning it back down to the mark also sends zoom_pressed upwards and
        // now_move to the player.
        if (s >= 0.05f && !called) {
            send_to_tagged(w, tag::fade, msg::fade_in);
            called = true;
        } else if (s <= 0.05f && called) {
            send_to_tagged(w, tag::fade, msg::fade_in);
            game_object().send_message_upwards(msg::zoom_pressed);
            send_to_tagged(w, tag::Player, msg::now_move);
            called = false;
        }
        // At dial 0 the scoped view is 40 degrees. With a zoom_threshold of 30, dial 50 gives 40 -
        // 0.5 * 30 = 25.
        if (cam) cam->field_of_view = 40 - s * zoom_threshold;
        if (is_machine_gun) set_active(non_zoom_panel, false);
        set_active(zoom_panel, true);
    }
    // Weapon sounds deepen as the game slows, but not below half pitch: a time scale of 0.1 still
    // plays at 0.5.
    if (audiosource_) audiosource_->pitch = std::max(0.5f, w.time().time_scale);
}

// Moves the weapon with the player's walk and leans it with turning and strafing. Both are eased
// from the current pose towards a goal, so a change of speed does not make the weapon jump.
void Gun::fixed_update() {
    if (!Active || !FPSmotor) return;
    const float dt = world().time().delta_time;
    const float t = static_cast<float>(world().time().time);
    // Half the motor's speed, so the faster bob starts above a speed of 4 and the standing pose
    // applies below 2.
    const float v = std::clamp(FPSmotor->motor_velocity.length() / 2, 0.0f, 10.0f);
    float freq = 1;
    float amp = 0.1f;
    if (v > 2) {
        freq = 1.4f;
        amp = 0.2f;
    } else if (v < 1) {
        // With frequency 0 the sine is 0 and the cosine 1, so the goal is a fixed point 0.05 * 0.3
        // = 0.015 above the rest position and the weapon settles there.
        freq = 0;
        amp = 0.05f;
    }
    engine::Transform& tr = transform();
    const Vec3 goal = positionTemp + Vec3{amp * 0.2f * std::sin(freq * 5 * t),
                                          amp * 0.3f * std::cos(freq * 10 * t), 0};
    // At a 0.02 second step the weapon covers 8 % of the remaining distance; the clamp stops a
    // long step from overshooting the goal.
    tr.set_local_position(engine::lerp(tr.local_position(), goal, engine::clamp01(4 * dt)));
    const Vec3 rest = rotationTemp.euler_angles();
    const Vec3 angles{rest.x + FPSmotor->rotationDif.x, rest.y + FPSmotor->rotationDif.y,
                      rest.z + 7 * FPSmotor->direction.x};
    tr.set_local_rotation(
        engine::slerp(tr.local_rotation(), Quat::euler(angles), engine::clamp01(3 * dt)));
}

// ---- bullet_manager ----

void bullet_manager::reflect(engine::Reflect<bullet_manager>& r) {
    r.field("bullet_damage_capacity", &bullet_manager::bullet_damage_capacity);
    r.field("is_sound_on", &bullet_manager::is_sound_on);
    r.field("enemy_tag", &bullet_manager::enemy_tag);
    r.on<&bullet_manager::set_enemy_tag>("set_enemy_tag");
    r.on<&bullet_manager::set_bullet_damage_capacity>("set_bullet_damage_capacity");
}

bullet_manager* bullet_manager::Instance() {
    return Singleton<bullet_manager>::mInstance();
}

// True when exactly one object still carries enemy_tag, the waves are over and the level's
// vehicles are destroyed. It is asked before the shot does its damage, so the soldier being hit is
// the one counted. Without a GameManager in the scene the vehicle condition is dropped.
bool bullet_manager::should_golden_bullet() const {
    if (world().objects_with_tag(NameId(enemy_tag)).size() != 1) return false;
    if (!GameManager::waves_completed) return false;
    const GameManager* level = world().find_object_of_type<GameManager>();
    return !level || (GameManager::humvee_destroyed >= level->max_humvee &&
                      GameManager::heli_destroyed >= level->max_heli);
}

// An empty tag is ignored and the previous one stays in use for counting the remaining enemies.
void bullet_manager::set_enemy_tag(std::string tag) {
    if (!tag.empty()) enemy_tag = std::move(tag);
}

void bullet_manager::set_bullet_damage_capacity(float v) {
    bullet_damage_capacity = v;
}

}  // namespace game
