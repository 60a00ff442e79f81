#pragma once
// Point lists indexed by a soldier's spawn id: each entry names an object carrying a
// `class_of_trans` (the attack spot list of that spawn id, or its patrol route).

#include <vector>

#include "game/enemies/class_of_trans.h"

namespace game {

class array_class_of_trans : public engine::Component {
  public:
    std::vector<engine::ObjectRef> class_of_trans_array;

    int count() const { return static_cast<int>(class_of_trans_array.size()); }
    // The point list of `spawn_id`; nullptr when out of range, empty or without a list.
    class_of_trans* list(int spawn_id) const;
    // The first point of the list of `spawn_id`, or nullptr.
    engine::GameObject* first_point(int spawn_id) const;

    static void reflect(engine::Reflect<array_class_of_trans>& r);
};

}  // namespace game
