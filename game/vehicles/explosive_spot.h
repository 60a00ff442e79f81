#pragma once
// A place in a level environment where a barrel or a destructible building stands. At start
// it sets `prefab` up there as an object of its own: the player's shots address the object
// at the top of what they hit, so a barrel must not sit inside the environment.

#include "platform/scene/component.h"
#include "platform/scene/load_context.h"

namespace game {

class explosive_spot : public engine::Component {
  public:
    engine::TemplateRef prefab;

    void start() override;

    static void reflect(engine::Reflect<explosive_spot>& r);
};

}  // namespace game
