#pragma once
// An ordered list of scene points (their positions and rotations): spawn points of
// vehicles, cover spots, patrol routes.

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class class_of_trans : public engine::Component {
  public:
    std::vector<engine::ObjectRef> trasn;

    int count() const { return static_cast<int>(trasn.size()); }
    // The point at `index`; nullptr when out of range or when the slot is empty.
    engine::GameObject* point(int index) const;

    static void reflect(engine::Reflect<class_of_trans>& r);
};

}  // namespace game
