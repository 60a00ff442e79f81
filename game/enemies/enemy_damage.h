#pragma once
// A soldier's health and death. Sits on the soldier's root: takes every kind of damage the
// player and the level deal, plays the hit reactions through the soldier's movement and
// attack behaviours, and at death re-tags the soldier "dead_soldier" (so it no longer
// counts as a living enemy), counts the kill and removes the body 5 s later. It is also the
// soldier's entry point for the alarm "start_shooting" and the golden-shot stop.
//
// The movement and attack behaviours (enemy_movement1, enemy_movement2,
// enemy_movement_tower, enemy_attacking_1) are reached by type name, through their message
// handlers, so a soldier without them still takes damage and dies.

#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/object_ref.h"

namespace engine {
class Animator;
}

namespace game {

class enemy_damage : public engine::Component {
  public:
    static constexpr int kFullHealth = 100;
    static constexpr float kDeathBlowDamage = 1000;
    static constexpr double kBodyRemovalDelay = 5.0;
    static constexpr double kEffectSeconds = 3.0;  // a blood or blast effect plays this long
    static constexpr float kBloodTowardCamera = 0.5f;

    int health_value = kFullHealth;
    bool is_dead = false;
    engine::Animator* animator = nullptr;  // in the soldier's children, found at start-up
    engine::TemplateRef blood;
    engine::TemplateRef air_strike_effect;
    engine::TemplateRef barrel_explosion;
    engine::ObjectRef health_dis_contrl;  // the floating health bar

    void awake() override;

    // "damage_is": the fraction of the amount is dropped (49.9 removes 49).
    void damage_is(float amount);
    void die_with_air_strike();
    void die_with_barrel_explosion();
    void die_with_building();
    void start_shooting();
    void golden_shot_stop_navmesh_agent();
    void my_spawn_id(int /*id*/) {}
    void died_actions();

    static void reflect(engine::Reflect<enemy_damage>& r);

  private:
    engine::Animator* find_animator();
    void make_effect(const engine::TemplateRef& effect);
    engine::Vec3 blood_point() const;
    void disable_arrow();
};

// Calls a message handler on the component of the named type on `obj`, when the type is
// known, the object has one and (with `only_enabled`) it is enabled. Returns whether a
// handler ran. How the soldier reaches behaviours it does not depend on.
bool call_on_component(engine::GameObject& obj, std::string_view type_name, engine::NameId message,
                       bool only_enabled);
// The enabled component of the named type on `obj`, or nullptr.
engine::Component* enabled_component(engine::GameObject& obj, std::string_view type_name);

}  // namespace game
