#pragma once
// One weapon of the player. A single class serves every kind, chosen by flags:
//   bolt-action rifle: InfinityAmmo;  semi-automatic: SemiAuto + InfinityAmmo;
//   machine gun: is_machine_gun + SemiAuto + InfinityAmmo;  rocket launcher: is_rocket_launcher.
// The gun decides when a shot may leave, resolves it by a ray through the screen centre,
// classifies the hit, wakes the enemies on the first hit, launches the visible player
// bullet (or, for the shot on the last soldier, the golden bullet), runs the ammunition
// cycle (fire, cool down, bolt, reload), drives the scope's field of view and sways.
//
// Ammunition: `AmmoIn` rounds are ready; when they are spent a bolt cycle (or, for the
// semi-automatics, the shot itself) refills them from `Clip`, and when `Clip` is spent the
// gun reloads `ClipSize` refills.
//
// The rocket launcher holds one rocket at a time, and that rocket is one of the rockets the
// player owns ("rocket_count"): `AmmoIn` (loaded) plus `Clip` (taken by the reload, loaded by
// the bolt) plus `AmmoPack` (the ones still to load) are the rockets owned, and the HUD's
// counter shows that sum, so it reaches 0 with the last rocket's shot.

#include <string>
#include <vector>

#include "game/core/names.h"
#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/object_ref.h"

namespace engine {
class Animation;
class Animator;
class AudioSource;
class Camera;
}  // namespace engine

namespace game {

class FPSController;
class player_bullet_mover;

class Gun : public engine::Component {
  public:
    // Ammunition cycle states.
    enum State { kReady = 0, kCooldown = 1, kBolt = 2, kStartReload = 3, kReloading = 4 };

    static constexpr float kRange = 1500;
    static constexpr int kIgnoredLayer = 8;
    static constexpr float kHeadDamage = 100;
    static constexpr float kBodyDamage = 50;
    static constexpr double kHeadShotBadgeSeconds = 1.2;

    bool is_machine_gun = false;
    bool is_rocket_launcher = false;
    engine::ObjectRef zoom_btn, shoot_btn, switch_btn;
    engine::ObjectRef MissileOuter;
    bool Active = true;
    engine::TemplateRef Bullets;
    float LifeTimeBullet = 5;
    engine::TemplateRef Shell;
    engine::ObjectRef ShellSpawn;
    engine::ObjectRef NormalCamera;
    float FireRate = 0.2f;
    float KickPower = 10;
    std::vector<float> ZoomFOVLists;
    static inline int IndexZoom = 0;
    float CooldownTime = 0.8f;
    float BoltTime = 0.35f;
    bool HideGunWhileZooming = true;
    engine::AudioClipPtr SoundGunFire, SoundBoltStart, SoundBoltEnd, SoundReloadStart,
        SoundReloadEnd;
    float MouseSensitive = 1;
    static inline bool Zooming = false;
    bool SemiAuto = false;
    bool InfinityAmmo = true;
    int Clip = 30;
    int ClipSize = 30;
    int AmmoIn = 1;
    int AmmoPack = 90;
    int AmmoPackMax = 90;
    float gun_assign_speed = 0;
    engine::ObjectRef rot;  // the machine gun's barrel, spun about its forward axis
    float MouseSensitiveZoom = 0.5f;
    bool boltout = false;
    double timefire = -1000;
    int gunState = kReady;
    bool called = false;
    float fovTemp = 60;
    double cooldowntime = 0;
    engine::Quat rotationTemp;
    engine::Vec3 positionTemp;
    std::string IdlePose = "Idle", ShootPose = "Shoot", ReloadPose = "Reload", BoltPose = "Bolt";
    FPSController* FPSmotor = nullptr;
    bool zoom_temp_bool = false;
    engine::ObjectRef zoom_panel, non_zoom_panel;
    float screen_width_mid = 0, screen_height_mid = 0;
    float lerper = 0;
    int bullet_missed = 0;
    int cons_bullet_miss = 0;
    static inline bool flag_alarmed = false;
    float value_radial_slider = 0;
    engine::ObjectRef golden_bullet_pos;
    engine::TemplateRef golden_bullet_obj;
    engine::ObjectRef zoom_slider;
    float zoom_threshold = 25;
    int clip_size_bullets = 1;
    engine::ObjectRef clip_size_panel;
    engine::ObjectRef head_shot_obj;
    engine::ObjectRef ingame_music;
    bool zoom_pressed = false;
    bool once = false;
    engine::TemplateRef player_bullet;
    static inline int head_shot_count = 0;
    bool hide_zoom = false;
    engine::ObjectRef muzzle;
    engine::ObjectRef rocket;
    engine::ObjectRef in_game_gui;
    engine::ObjectRef weapon_model;  // the visible weapon; shown while the gun is selected

    // What sets one rifle apart and what its upgrades buy. A shot's damage is multiplied by
    // damage_scale x (1 + damage_per_level x (damage level - 1)), so the last damage level
    // makes a body shot (50) kill a soldier with most rifles; the scope reaches
    // zoom_base + zoom_per_level x stability level degrees below 40; with `sway` above 0 the
    // scope's hand-shake is sway x (1 - sway_per_level x (stability level - 1)), never below a
    // tenth of it (0 leaves the rig's own noise).
    float damage_scale = 1;
    float damage_per_level = 0.5f;
    float zoom_base = 20;
    float zoom_per_level = 5;
    float sway = 0;
    float sway_per_level = 0.3f;
    // The upgrade levels this gun read from game_data when it started.
    int damage_level = 1, clip_level = 1, stability_level = 1;

    // Shots that left the muzzle in this process (the headless runner reports them).
    static inline int shots_fired = 0;
    // Whether any golden bullet has been launched in this process.
    static inline bool golden_bullet_launched = false;

    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void start() override;
    void update() override;
    void fixed_update() override;

    void SetActive(bool active);
    void Shoot();
    void Zoom();
    void ZoomDelta(int plus);
    void Reload();
    void update_rocket();
    // The rocket launcher's rockets owned: loaded, being loaded and still to load.
    int rockets_owned() const { return AmmoIn + Clip + AmmoPack; }
    // The HUD object (tag "ingamegui"), found once it exists.
    engine::GameObject* hud();
    void fov_radial_slider_value(float recieve);
    void bullet_fired();
    void alarm_enemies();

    // The camera the scope narrows and the ray starts from.
    engine::Camera* normal_camera() const;
    int rounds_per_refill() const { return clip_size_bullets; }
    // The factor the damage level and the rifle's own weight give a shot.
    float damage_factor() const;
    // The scope's hand-shake for the stability level read at start (0: the rig's own).
    float scope_sway() const;

    static void reset_attempt_statics();
    static void reflect(engine::Reflect<Gun>& r);

    // What a shot does to the collider its ray hit, at `hit_point`: the damage it sends with
    // the player bullet, or the golden bullet on the last soldier.
    void resolve_hit(engine::GameObject* hit_object, engine::Vec3 hit_point);

  private:
    void launch_golden_bullet(engine::GameObject* target, engine::Vec3 hit_point);
    player_bullet_mover* launch_player_bullet(engine::GameObject* target, float damage,
                                              engine::Vec3 hit_point);
    void miss_penalty();
    void eject_shell();
    void flash_muzzle();
    void show_buttons(bool on);
    void step_cycle();
    void step_scope();
    bool clip_past(const std::string& clip, float normalized) const;
    engine::Animation* animation() const;
    void play_sound(const engine::AudioClipPtr& clip);

    engine::Animator* anim_controller_ = nullptr;
    engine::AudioSource* audiosource_ = nullptr;
};

// The process-wide bullet settings.
class bullet_manager : public engine::Component {
  public:
    float bullet_damage_capacity = 100;
    bool is_sound_on = true;
    std::string enemy_tag = tag::enemy_soldier.str();

    static bullet_manager* Instance();
    // The last enemy soldier of the level: one left, no wave still to come and the level's
    // humvees and helicopters destroyed. Waves here wait for a clear field, so the last
    // soldier of an earlier wave is not the level's last and gets a plain bullet.
    bool should_golden_bullet() const;
    void set_enemy_tag(std::string tag);
    void set_bullet_damage_capacity(float v);

    static void reflect(engine::Reflect<bullet_manager>& r);
};

}  // namespace game
