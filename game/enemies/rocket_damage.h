#pragma once
// The weapon kit the vehicle guns' rockets are built with: the explosion component `Damage`
// on each rocket, and `DamageManager`, the hit-point pool a blast or a hit takes its damage
// from.
//
// `Damage` shows the explosion effect on "show_explosion"; on "Active" an explosive rocket
// damages every pool within `ExplosionRadius` and pushes every body there away, then the
// rocket goes. It also reacts to physics collisions: "explode" to what it hits tagged
// "Enemy", and a heavy rocket (`Damage` above 80) blows up every living soldier.

#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/math.h"
#include "platform/scene/object_ref.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace game {

// Hit points of a destructible object. At 0 it shows its death effect and goes.
class DamageManager : public engine::Component {
  public:
    static constexpr double kEffectLifetime = 3;

    int HP = 100;
    engine::TemplateRef DeathEffect;  // optional
    bool destroy_on_death = true;

    void ApplyDamage(int damage);
    bool is_dead() const { return dead_; }

    static void reflect(engine::Reflect<DamageManager>& r);

  private:
    bool dead_ = false;
};

// The rocket's explosion. (The class declares no constructor, so its `Damage` field may
// share the class's name, as the kit's scene files spell it.)
class Damage : public engine::Component {
  public:
    static constexpr double kEffectLifetime = 3;
    static constexpr float kUpwardsModifier = 3;
    static constexpr int kHeavyDamage = 80;

    engine::TemplateRef Effect;  // the explosion
    engine::ObjectRef Owner;     // the firing object
    int Damage = 20;
    std::vector<std::string> TargetTag{"Enemy"};
    bool should_show_effect = false;
    bool Explosive = false;
    float ExplosionRadius = 20;
    float ExplosionForce = 1000;
    bool HitedActive = true;  // explodes on a hit; otherwise after TimeActive
    float TimeActive = 0;
    double timetemp = 0;
    bool is_rocket = false;

    void awake() override;
    void on_enable() override;
    void start() override;
    void update() override;
    void on_collision_enter(const engine::Collision& c) override;

    void show_explosion();
    // The blast (when explosive), then the rocket goes: back to its projectile pool when it
    // is one, else destroyed. Once per firing.
    void Active();

    static void reflect(engine::Reflect<game::Damage>& r);

  private:
    void blast();
    void blow_up_soldiers();

    bool done_ = false;
    bool soldiers_blown_ = false;
    // Reused between blasts.
    std::vector<engine::Collider*> hits_;
    std::vector<DamageManager*> pools_;
    std::vector<engine::Rigidbody*> bodies_;
    std::vector<engine::GameObject*> soldiers_;
};

}  // namespace game
