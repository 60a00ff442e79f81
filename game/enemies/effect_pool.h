#pragma once
// Short effects that a fight makes over and over (a rocket's blast): the copies of each
// effect template are kept and played again once their time is up, instead of being made and
// destroyed every time, so a steady fight allocates nothing for them.

#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/math.h"

namespace engine {
class GameObject;
}

namespace game {

// Plays a copy of `effect` at the place for `lifetime` seconds of game time: a put-away copy
// when one is free, else a new one kept for later. nullptr without a template.
engine::GameObject* play_pooled_effect(const engine::TemplateRef& effect, engine::Vec3 at,
                                       engine::Quat rotation, double lifetime);

// Copies of `effect` made so far in the current world (for tests and the bench).
std::size_t pooled_effects(const engine::Template* effect);

// On each pooled copy: puts it away when its time is up.
class pooled_effect : public engine::Component {
  public:
    double lifetime = 3;

    void on_enable() override { age_ = 0; }
    void update() override;

    static void reflect(engine::Reflect<pooled_effect>& r);

  private:
    double age_ = 0;
};

}  // namespace game
