#pragma once
// A helicopter's approach: from where the spawner put it, straight to the first point of the
// level's helicopter route (the object tagged "heli_wandering_pos" and everything under it),
// then it hands over to the route follower "bird_movement_1" on the same object. Arrival is
// tested on every 5th frame; the flight never overshoots, so a helicopter that arrives
// between two tests hovers on the point until the next.
//
// Without a route object the list set in the editor is used; a route with no point besides
// its container leaves the helicopter hovering where it is (logged once).

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class heli_movement : public engine::Component {
  public:
    float speed = 3.5f;
    engine::ObjectRef target_transform;
    int counter = 0;
    bool reached = false;
    std::vector<engine::ObjectRef> way_points;
    engine::ObjectRef first_pos;
    float damping = 0.9f;

    static constexpr int kTestEvery = 5;
    static constexpr float kArrivedWithin = 0.2f;

    static void reflect(engine::Reflect<heli_movement>& r);
    void start() override;
    void update() override;

  private:
    void hand_over();
};

}  // namespace game
