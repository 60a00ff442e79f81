#pragma once
// The clip-animated soldier: one component that plays the soldier's named clips on its clip
// player, stands where it was placed facing the player, fires one bullet per pass of its
// firing clip, and keeps its own health, hit handling and death.
//
// A paratrooper starts 50 units above its placed position, comes down on every 5th frame
// and opens fire half a second after it lands. Any other soldier replays its start-up clip
// until "start_shooting" arrives.
//
// `animations` holds clip references (e.g. "soldier_clips:Death"); the clips play under
// their clip names, and any the clip player does not list yet are added to it at creation.
// Entries used: 4 death, 5 firing (one pass, not looping), 6 blown away, 7 start-up idle.
//
// Rocket projectiles carry a `Damage` component; it is read by type and field name through
// the reflection registry, so the soldier does not depend on the rocket's code.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/math.h"
#include "platform/scene/object_ref.h"

namespace engine {
class Animation;
class Rigidbody;
}  // namespace engine

namespace game {

class InGameGUI;

class enemy_controller : public engine::Component {
  public:
    static constexpr int kDeathClip = 4;
    static constexpr int kFiringClip = 5;
    static constexpr int kBlownAwayClip = 6;
    static constexpr int kStartClip = 7;

    static constexpr int kFullHealth = 100;
    static constexpr int kMoveEvery = 5;  // frames
    static constexpr float kDropHeight = 50;
    static constexpr float kLandingOffset = 0.3f;
    static constexpr float kDescentSpeed = 45;  // per second of the frames it moves on
    static constexpr float kLandedDistance = 0.2f;
    static constexpr double kLandingDelay = 0.5;
    static constexpr double kBodyRemovalDelay = 4.0;
    static constexpr int kAimedEvery = 5;  // every 5th bullet goes at the player's position
    static constexpr float kFade = 0.01f;
    static constexpr float kContactDeathFade = 0.1f;
    static constexpr float kBlastRadius = 15;
    static constexpr float kBlastDamage = 100;
    static constexpr float kBlastClipSpeed = 0.8f;
    static constexpr float kDamageMessageAmount = 200;
    static constexpr float kAirStrikeDamage = 1000;
    static constexpr int kPlainProjectileDamage = 50;
    static constexpr int kHeavyProjectileDamage = 80;  // above this a hit blasts the others
    static constexpr int kLastArrowLevel = 9;

    // Scene-file fields.
    std::vector<std::string> animations;
    int health_value = kFullHealth;
    bool is_paratrooper = false;
    engine::ObjectRef parachute_obj;
    engine::TemplateRef bullet;
    engine::ObjectRef bullet_fire_pos;
    engine::TemplateRef blood;
    engine::ObjectRef blood_ins_pos;
    engine::TemplateRef air_strike_explosion;
    engine::ObjectRef arrow_ptr;
    engine::ObjectRef health_dis_contrl;

    // Run-time state.
    engine::Animation* anim = nullptr;  // on the soldier or one of its children
    std::string current_animation;      // replayed whenever its pass ends
    bool is_dead = false;
    bool is_soldier_dead = false;
    bool is_running = false;
    int counter = 0;
    engine::Vec3 target_point;
    engine::ObjectRef player;
    engine::Vec3 player_pos;
    engine::ObjectRef cam_transform;
    int bullet_count = 0;
    int my_pos_id = -1;

    void awake() override;
    void start() override;
    void update() override;
    void on_trigger_enter(engine::GameObject& other) override;
    void on_collision_enter(const engine::Collision& c) override;

    // Messages.
    void start_shooting();
    void damage_is(float amount);
    void damage();
    void explode(engine::Vec3 position);
    void die_with_air_strike();
    void my_spawn_id(int id) { my_pos_id = id; }

    // A contact with a projectile tagged "Bullet"; `carried` is the damage its `Damage`
    // component holds, none without one (a plain hit of 50).
    void hit_by_projectile(engine::GameObject& projectile, std::optional<int> carried);

    // The clip name `animations[index]` plays under; empty when the list is too short.
    const std::string& clip_name(int index) const;
    engine::Rigidbody* gameobject_rigid() const;
    // The HUD found at start-up, while it exists.
    InGameGUI* gui_script() const;

    static void reflect(engine::Reflect<enemy_controller>& r);

  private:
    void descend();
    void land();
    void face_player();
    void replay_current_clip();
    void fire();
    // Subtracts health (the fraction dropped) and tells the health bar.
    void lose_health(float amount);
    // Every non-contact damage; `death_clip` plays if the soldier dies of it.
    void take_damage(float amount, int death_clip, float clip_speed = 1);
    void died_actions();
    void make_blood();
    void hide_parachute();
    void make_body_fall();
    void blast_neighbours();

    std::vector<std::string> clip_names_;
    engine::ObjectRef hud_;
    InGameGUI* gui_ = nullptr;
    engine::ObjectRef last_projectile_;
    bool landing_scheduled_ = false;
    bool started_ = false;
    bool alarm_before_start_ = false;
    std::vector<engine::GameObject*> neighbours_;  // reused for blasts
};

// The whole-number value of the field `field_name` of the component named `type_name` on
// the object or, failing that, its nearest parent that has one. None when the type is not
// registered, no such component is there, or the field is missing or not a number.
std::optional<int> carried_damage(const engine::GameObject& projectile,
                                  std::string_view type_name = "Damage",
                                  std::string_view field_name = "Damage");

void register_clip_soldier_types();

}  // namespace game
