#pragma once
// Steers its object toward each of its points in turn and runs the list back and forth: after
// the last point the list is reversed in place, so the object turns round on the point it
// stands on. It only turns the object; forward motion comes from elsewhere on the object.

#include <cstdint>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class moving_car_script : public engine::Component {
  public:
    static constexpr int kArrivalCheckFrames = 5;
    static constexpr float kArrivalDistance = 0.2f;

    std::vector<engine::ObjectRef> position;
    float speed = 10;
    engine::ObjectRef target_transform;
    int counter = 0;
    bool stop_for_seconds = false;
    int i = 0;

    void start() override;
    void update() override;

    static void reflect(engine::Reflect<moving_car_script>& r);

  private:
    void switch_point();

    std::uint64_t switch_after_frame_ = 0;  // the switch runs in the first frame after this
    bool warned_ = false;
};

}  // namespace game
