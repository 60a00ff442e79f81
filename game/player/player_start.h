#pragma once
// Where the player starts: the level number, the level environment and the mission's start
// points, as the scene sets them. Holds data only.

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class player_start : public engine::Component {
  public:
    int level_no = 0;
    engine::ObjectRef start_positions_script;  // the object carrying array_start_pos
    std::vector<engine::ObjectRef> mission_start_transform;

    static void reflect(engine::Reflect<player_start>& r);
};

}  // namespace game
