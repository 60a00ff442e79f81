#pragma once
// What a firing position offers the soldier who takes it: a low wall to crouch behind, or a
// pillar with a firing spot beside it.

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class target_properties : public engine::Component {
  public:
    bool is_blocker = false;
    bool is_pillar = false;
    engine::ObjectRef pillar_new_destination;

    // The firing spot beside the pillar; nullptr when none is set.
    engine::GameObject* get_pillar_new_destination() const { return pillar_new_destination.get(); }

    static void reflect(engine::Reflect<target_properties>& r);
};

}  // namespace game
