#pragma once
// A helicopter flown by input values on a rigid body, each physics step:
//   lift    - EngineForce per unit mass, full at height 0 and nothing at EffectiveHeight;
//   move    - a yaw torque eased toward TurnForce x turn input (forward motion damps it, a
//             hard turn past 0.9 adds a kick) and forward thrust; backward input gives none;
//   tilt    - roll with the turn, pitch when backing, easing back level afterwards.
// Move and tilt wait while the body touches something (it starts on the ground). Input is
// hMove: x turn (-1 left .. +1 right), y forward (+) or backward (-), set by the two input
// operations (on-screen controls); right_left_val is the turn input it starts with. The
// engine force is shown in `engine_force_text` as "Engine value [ N ] ".

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object_ref.h"

namespace engine {
class Rigidbody;
}

namespace game {

class heli_mov : public engine::Component {
  public:
    int tut_var = 0;
    int counter_temp = 0;
    bool check_engine = true;
    bool check_forward = true;
    bool check_backward = true;
    bool forwrd_backward_tut_complted = false;
    engine::ObjectRef HelicopterModel;  // the object with the body; this one when unset
    engine::ObjectRef Heli_child_model;
    float forward_backward_val = 0;
    float right_left_val = 0;
    float TurnForce = 3;
    float ForwardForce = 10;
    float ForwardTiltForce = 20;
    float TurnTiltForce = 30;
    float EffectiveHeight = 100;
    engine::ObjectRef engine_force_text;
    float turnTiltForcePercent = 1.5f;
    float turnForcePercent = 1.3f;
    float _engineForce = 0;
    float factor_y = 0;
    engine::Vec3 hMove;  // x, y used
    engine::Vec3 hTilt;  // x, y used
    float hTurn = 0;
    float intial_turn_force = 0;
    bool IsOnGround = true;

    static constexpr float kHardTurn = 0.9f;
    static constexpr float kHardTurnForce = 10;
    static constexpr float kHardTurnTorque = 5000;

    static void reflect(engine::Reflect<heli_mov>& r);
    void start() override;
    void fixed_update() override;
    void on_collision_enter(const engine::Collision& c) override;
    void on_collision_exit(const engine::Collision& c) override;

    float EngineForce() const { return _engineForce; }
    void set_EngineForce(float value);
    void forward_backward_values(float recieve) { hMove.y = recieve; }
    void right_left_values(float recieve);

  private:
    engine::Rigidbody* body() const;
    void lift(engine::Rigidbody& b, float dt);
    void move(engine::Rigidbody& b, float dt);
    void tilt(engine::Transform& t, float dt);
};

}  // namespace game
