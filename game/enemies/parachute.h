#pragma once
// A paratrooper: the soldier falls under gravity and, 4 seconds after it appears, drops its
// parachute and starts its tower attack.

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class Parachute : public engine::Component {
  public:
    engine::ObjectRef parachute;  // the parachute's visible object

    static constexpr double kLandingDelay = 4.0;

    void start() override;
    void shoot();

    static void reflect(engine::Reflect<Parachute>& r);
};

}  // namespace game
