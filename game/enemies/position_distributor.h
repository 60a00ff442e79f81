#pragma once
// The wandering points of a level (on the object tagged "dest_wand"), handed out one soldier
// per point. The same object carries an `array_class_of_trans` with the patrol routes.

#include <vector>

#include "game/enemies/cover_allocation.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class position_distributor : public engine::Component {
  public:
    std::vector<engine::ObjectRef> wandering_pos;
    std::vector<bool> pos_free_lock_wand;  // true while the point is held
    int counter_wand = 0;                  // the point chosen by the last request

    void awake() override;
    void start() override;

    // Hands a free wandering point to `soldier`, releasing `held` (−1: none) once the new
    // one is locked. When every point is held nothing is handed over and the soldier keeps
    // its point; returns false then.
    bool get_random_position(cover_point_receiver& soldier, int held);

    static void reflect(engine::Reflect<position_distributor>& r);

  private:
    bool reported_full_ = false;
};

}  // namespace game
