#pragma once
// The firing positions of a level, handed out one soldier per position, and the attack
// spots of each spawn id (on the objects tagged "dest_pos" and "dest_pos_active").

#include <vector>

#include "game/enemies/cover_allocation.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class dest_positions : public engine::Component {
  public:
    std::vector<engine::ObjectRef> dest_pos;
    std::vector<bool> pos_free_lock_fired;  // true while the position is held
    int counter_fired = 0;                  // the position chosen by the last request
    // Per spawn id, an object with a `class_of_trans` whose first point is the attack spot.
    std::vector<engine::ObjectRef> array_class_of_trans;

    void awake() override;
    void start() override;

    // Hands a free firing position to `soldier`, releasing `held` (−1: none) once the new
    // one is locked. When every position is held nothing is handed over and the soldier
    // keeps its position; returns false then.
    bool get_random_position_for_firing(cover_point_receiver& soldier, int held);

    // The spot every soldier of `spawn_id` runs to; nullptr (logged) without one.
    engine::GameObject* attack_spot(int spawn_id) const;

    static void reflect(engine::Reflect<dest_positions>& r);

  private:
    bool reported_full_ = false;
};

}  // namespace game
