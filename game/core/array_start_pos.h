#pragma once
// The level environment record, on each level's environment template (the object tagged
// "env"): where soldiers spawn, which enemies stand in the level from the start, where the
// player stands and how far the player may look.

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object_ref.h"

namespace game {

class array_start_pos : public engine::Component {
  public:
    // Soldier spawn points; a point's index is the spawn id of the soldiers made there.
    std::vector<engine::ObjectRef> array_enemy_pos;
    // Element numbers (into the level start-up's enemy templates) placed at build time.
    std::vector<int> level_elements;
    engine::ObjectRef player_start_pos;
    // Yaw limits: largest, smallest, start value.
    engine::Vec3 rot_x_limits{-360, 360, 0};
    // Pitch limits: largest, smallest (the third value is not read).
    engine::Vec3 rot_y_limits{-360, 360, 0};
    bool should_not_fog = false;

    int spawn_point_count() const { return static_cast<int>(array_enemy_pos.size()); }
    // The spawn point `index`, or nullptr for an empty slot or an index out of range.
    engine::GameObject* spawn_point(int index) const;

    // Moves the object tagged "Player" to the start point.
    void awake() override;

    static void reflect(engine::Reflect<array_start_pos>& r);
};

}  // namespace game
