#pragma once
// The enemy's projectile, bullet or rocket. It is not hitscan: it flies in a straight line
// at 150 units a second to the target point its shooter chose and hurts the player only if
// its trigger collider touches the player's collider on the way. Whatever happens it is gone
// 5 s after its first frame.
//
// Shooters fire it with fire_enemy_bullet() (or instantiate the template and set `target`
// right away): a `target` of (0,0,0) means not aimed yet, and such a projectile stays where
// it was made until it times out. Bullets fired with fire_enemy_bullet() come from a pool of
// their template's copies: a spent one is put away (inactive) and fired again, so a fight
// does not make and destroy objects every shot; so does a rocket that explodes.
//
// The template's root carries this component and the trigger collider together (contacts are
// reported to the collider's own object). A rocket also carries the explosion component
// `Damage` (rocket_damage.h), which handles "show_explosion" and "Active".

#include <functional>

#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/math.h"
#include "platform/scene/object_ref.h"

namespace game {

class enemy_bullet_mover : public engine::Component {
  public:
    static constexpr float kSpeed = 150;
    static constexpr double kLifetime = 5;
    static constexpr float kBoatHitDamage = 3;
    static constexpr float kRocketLandingDamage = 4;

    engine::Vec3 target;  // (0,0,0): not aimed yet
    float damage = 2;     // recomputed at start-up for bullets
    bool is_rocket = false;
    bool on_boat = false;
    engine::ObjectRef player;  // the object tagged "Player", found at start-up

    void awake() override;
    void on_enable() override;
    void start() override;
    void update() override;
    void on_trigger_enter(engine::GameObject& other) override;

    // Bullet damage on land by level: level / 2 clamped to [3, 6]; on a boat level [2, 5].
    static float bullet_damage_for_level(int level, bool on_boat);

    // Every shot the enemies fired since the counter was last reset (the level's start);
    // read by the run's summary.
    static inline int shots_fired = 0;
    // Told of every shot fire_enemy_bullet() makes, with its projectile, start and target
    // (tests and tools watch the fire through it; a reused projectile is not a new object).
    static inline std::function<void(const engine::GameObject&, engine::Vec3, engine::Vec3)>
        on_fired;

    static void reflect(engine::Reflect<enemy_bullet_mover>& r);

    // Copies of `projectile` there now, in use and put away (for tests and the bench).
    static std::size_t pooled(const engine::Template* projectile);
    // Makes put-away copies of `projectile` until its pool holds `copies` in all, so a fight
    // that never has more in the air makes no new ones.
    static void reserve(const engine::TemplateRef& projectile, std::size_t copies);

    // The projectile has done its work (a rocket exploded on contact): it touches nothing
    // more and is put away at its next frame (not inside the contact that spent it).
    void spent();
    bool is_spent() const { return spent_; }

  private:
    friend engine::GameObject* fire_enemy_bullet(const engine::TemplateRef&, engine::Vec3,
                                                 engine::Vec3);
    // What a projectile does when it sets out: on its first use at start-up, on a reuse when
    // it is fired again.
    void launch();
    void face_target();
    void aim_at_boat_point();
    void land();
    // "make_damage" to the player, after "damage_from" with where the shot came from.
    void hurt(engine::GameObject& target, float amount, bool require_receiver);
    // Gone: back to its pool when it came from one, else destroyed.
    void retire();

    const engine::Template* pool_ = nullptr;  // the template whose pool it returns to
    float preset_damage_ = 0;                 // the template's values, put back when it is put away
    bool preset_on_boat_ = false;
    bool launched_ = false;
    bool in_pool_ = false;  // put away, waiting to be fired again
    bool spent_ = false;
    double born_ = 0;      // game time of its first frame
    engine::Vec3 origin_;  // where it set out from: the shooter, for the player's direction mark
    bool first_frame_ = true;
    // The last step put the projectile exactly on `target`. It goes only once a physics step
    // has seen it there, so the stretch it covered last is still checked for the player.
    bool arrived_ = false;
    double arrived_fixed_time_ = 0;
};

// Creates a copy of the projectile template at `from`, aimed at `target` and facing it, and
// counts the shot. nullptr (nothing counted) without a template.
engine::GameObject* fire_enemy_bullet(const engine::TemplateRef& projectile, engine::Vec3 from,
                                      engine::Vec3 target);

// The projectile, the vehicle gun, the rocket's explosion and the weapon kit's damage pool.
void register_enemy_fire_types();

}  // namespace game
