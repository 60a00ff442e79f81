#pragma once
// The small pieces a soldier and other targets are built from: the floating health bar, a
// plain damage pool, the spawn id holder and the arrow marker hidden at death.

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

// The bar's foreground shrinks toward its left end as health falls. The foreground is 3
// units long in its parent's space, centred on the parent, at full health (100).
class health_bar_controller : public engine::Component {
  public:
    static constexpr float kFullHealth = 100;
    static constexpr float kHalfLength = 1.5f;

    engine::ObjectRef fg_object;

    void change_health(int health);

    static void reflect(engine::Reflect<health_bar_controller>& r);
};

// Health of a target that has no soldier behaviour: removed once it is used up.
class enemy_damage_manager : public engine::Component {
  public:
    float total_health = 100;

    void damage_is(float amount);

    static void reflect(engine::Reflect<enemy_damage_manager>& r);
};

// Remembers the spawn id the spawner hands a new enemy.
class enemy_properties : public engine::Component {
  public:
    int my_id = 0;

    void my_spawn_id(int id) { my_id = id; }

    static void reflect(engine::Reflect<enemy_properties>& r);
};

// A pointer hint over a soldier (or on a button): hides its own object when told.
class Arrow_disable : public engine::Component {
  public:
    void disable_arrow();

    static void reflect(engine::Reflect<Arrow_disable>& r);
};

}  // namespace game
