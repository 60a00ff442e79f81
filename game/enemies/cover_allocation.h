#pragma once
// Handing out cover and wandering points: the soldier side of the hand-over, the exclusive
// allocation shared by wandering points and firing positions, and patrol route stepping.

#include <span>
#include <vector>

#include "platform/scene/object_ref.h"
#include "platform/scene/random.h"

namespace game {

class array_class_of_trans;

// A navigating soldier that asks for points. The distributor calls back within the same
// request; the soldier decides whether to use the point.
class cover_point_receiver {
  public:
    // A wandering point and its index in the distributor's list.
    virtual void set_next_firing_pos(engine::GameObject* point, int index) = 0;
    // A firing position and its index in its list.
    virtual void set_next_firing_pos_for_firing(engine::GameObject* point, int index) = 0;

  protected:
    ~cover_point_receiver() = default;
};

// Picks a free point at random (a point is free when its lock is clear and its slot is
// set), then releases `held` and locks the pick, so the old point is freed only after a new
// one is found. `last_choice` records the pick. Returns the pick, or -1 when no point is
// free; nothing changes then and the requester keeps what it holds.
int allocate_exclusive(std::span<const engine::ObjectRef> points, std::vector<bool>& locks,
                       engine::Random& random, int held, int& last_choice);

// Steps the route cursor `switcher` (−1 before the first request) along the patrol route of
// `spawn_id` and returns the point there, wrapping to the first point after the last.
// Without a route (or with an empty one) returns nullptr and leaves the cursor alone.
engine::GameObject* next_route_point(const array_class_of_trans& routes, int spawn_id,
                                     int& switcher);

}  // namespace game
