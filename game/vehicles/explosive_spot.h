#pragma once
// A place in a level environment where a barrel or a destructible building stands. At start
// it sets `prefab` up there, so each kind of explosive is made once, as a template of its own,
// and every level places it.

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
