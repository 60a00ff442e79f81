#pragma once
// The visible player bullet. The gun resolves a shot at once by a ray, but the damage
// travels with this bullet: it flies from the muzzle to the hit point at 500 units a second
// and, on the frame it stands on that point, decides by the target's tag what to damage,
// which impact to show and whom to tell; then it goes. A rocket also asks the level's
// rocket_damage_controller for an area blast. A bullet that damages tells the shot feedback
// round the crosshair: a hit, a kill (the soldier it struck fell), or the gun's head shot.
// Its impact effects come from the level's effect pool, so a fight does not make and destroy
// them shot after shot.

#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/object_ref.h"

namespace game {

class player_bullet_mover : public engine::Component {
  public:
    static constexpr float kSpeed = 500;
    static constexpr double kLifetime = 2;
    static constexpr float kRocketBodyDamage = 1500;
    static constexpr float kRocketSoldierDamage = 1510;
    static constexpr float kHeliBulletDamage = 100;
    static constexpr float kHeliRocketMetalDamage = 5001;
    static constexpr float kHeliRocketDamage = 5010;

    engine::Vec3 target;
    engine::ObjectRef target_object;
    float damage_is = 0;
    bool head_shot = false;  // set by the gun when its ray struck a head
    bool is_rocket = false;
    engine::TemplateRef explosion;
    bool is_call = false;
    float max_explode_distance = 15;
    float min_explode_distance = 6;
    engine::TemplateRef sand_effect_prefab, water_effect_prefab, wood_effect_prefab,
        metal_effect_prefab, metal_effect_prefab_impact;
    // Grey chips and dust off a "wall" or a "blocker".
    engine::TemplateRef wall_effect_prefab;
    static constexpr double kEffectSeconds = 2;
    static constexpr float kEffectStandOff = 0.8f;  // an impact shows this far before the point
    static constexpr double kMarkSeconds = 5;       // the mark a bullet leaves on metal

    void start() override;
    void update() override;

    static void reflect(engine::Reflect<player_bullet_mover>& r);

  private:
    void resolve();
    void resolve_plain(engine::GameObject* t);
    void resolve_rocket(engine::GameObject* t);
    void explode();
    void blast();
    void effect(const engine::TemplateRef& tpl);
    // "damage_is" to `target` (with `through_parents`, to the first of it and its parents
    // that takes it), and, when it was taken, the hit, kill or head-shot marker.
    void deal_damage(engine::GameObject& target, float amount, bool through_parents);
    bool resolved_ = false;
};

// One per level scene (tag "rocket_damage_controller"): the area blast of a rocket.
class rocket_damage_controller : public engine::Component {
  public:
    static constexpr float kNearDamage = 1500;
    static constexpr float kFarDamage = 50;

    engine::TemplateRef explosion;
    float min_explode_distance = 6;
    float max_explode_distance = 15;
    float damage_is = 0;

    void rocket_hit(engine::GameObject* pos);
    static void reflect(engine::Reflect<rocket_damage_controller>& r);

  private:
    engine::Task blast_after_a_frame();
};

// The message "damage_is" to a soldier part, or else to the nearest of its parents that takes
// it: whichever damage component the soldier carries (enemy_damage, or the clip-animated
// soldier's enemy_controller). Returns whether one took it.
bool send_damage_to_soldier_of(engine::GameObject& part, float amount);

}  // namespace game
