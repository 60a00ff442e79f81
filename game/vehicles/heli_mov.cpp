/*
 * Flies a rigid body from stored control input. The input operations only store values;
 * fixed_update reads them each physics step, looks the body up again and runs lift, move and tilt
 * in that order. hTurn, hTilt and factor_y carry the eased turn and tilt from one step to the
 * next. start must run before the first step, because move restores TurnForce from the copy made
 * there.
 */
#include "game/vehicles/heli_mov.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/ui/text.h"

namespace game {

using engine::Vec3;

namespace {

float lerp(float a, float b, float t) {
    return a + (b - a) * engine::clamp01(t);
}

// Returns the target itself once it is within one step, so repeated calls land on it exactly; tilt
// relies on that when it compares factor_y with 0.
float move_toward(float from, float to, float step) {
    if (std::fabs(to - from) <= step) return to;
    return from + (to > from ? step : -step);
}

}  // namespace

void heli_mov::reflect(engine::Reflect<heli_mov>& r) {
    r.field("tut_var", &heli_mov::tut_var);
    r.field("counter_temp", &heli_mov::counter_temp);
    r.field("check_engine", &heli_mov::check_engine);
    r.field("check_forward", &heli_mov::check_forward);
    r.field("check_backward", &heli_mov::check_backward);
    r.field("forwrd_backward_tut_complted", &heli_mov::forwrd_backward_tut_complted);
    r.field("HelicopterModel", &heli_mov::HelicopterModel);
    r.field("Heli_child_model", &heli_mov::Heli_child_model);
    r.field("forward_backward_val", &heli_mov::forward_backward_val);
    r.field("right_left_val", &heli_mov::right_left_val);
    r.field("TurnForce", &heli_mov::TurnForce);
    r.field("ForwardForce", &heli_mov::ForwardForce);
    r.field("ForwardTiltForce", &heli_mov::ForwardTiltForce);
    r.field("TurnTiltForce", &heli_mov::TurnTiltForce);
    r.field("EffectiveHeight", &heli_mov::EffectiveHeight);
    r.field("engine_force_text", &heli_mov::engine_force_text);
    r.field("turnTiltForcePercent", &heli_mov::turnTiltForcePercent);
    r.field("turnForcePercent", &heli_mov::turnForcePercent);
    r.field("_engineForce", &heli_mov::_engineForce);
    r.field("IsOnGround", &heli_mov::IsOnGround);
    r.on<&heli_mov::set_EngineForce>("EngineForce");
    r.on<&heli_mov::forward_backward_values>("forward_backward_values");
    r.on<&heli_mov::right_left_values>("right_left_values");
}

void heli_mov::start() {
    // move overwrites TurnForce during a hard turn, so this copy is the value it goes back to.
    intial_turn_force = TurnForce;
    hMove.x = right_left_val;
}

// The label shows the value cut to a whole number, 12.9 as 12, while the stored force keeps its
// fraction. A missing label does not stop the force from being set.
void heli_mov::set_EngineForce(float value) {
    if (engine::GameObject* o = engine_force_text.get()) {
        if (auto* text = o->get_component<engine::Text>())
            text->set_text("Engine value [ " + std::to_string(static_cast<int>(value)) + " ] ");
    }
    _engineForce = value;
}

void heli_mov::right_left_values(float recieve) {
    hMove.x = recieve;
    right_left_val = recieve;
}

engine::Rigidbody* heli_mov::body() const {
    engine::GameObject* o = HelicopterModel.get();
    return (o ? *o : game_object()).get_component<engine::Rigidbody>();
}

void heli_mov::fixed_update() {
    engine::Rigidbody* b = body();
    if (!b) return;
    const float dt = world().time().delta_time;
    // Lift comes before the ground test; otherwise a grounded helicopter could not take off.
    lift(*b, dt);
    if (IsOnGround) return;
    move(*b, dt);
    tilt(b->transform(), dt);
}

void heli_mov::lift(engine::Rigidbody& b, float /*dt*/) {
    // With EngineForce 20 and EffectiveHeight 100, a body at height 25 has k 0.25 and gets 15
    // times its mass.
    const float k = engine::clamp01(b.transform().position().y / EffectiveHeight);
    const float up = lerp(0, EngineForce(), 1 - k);
    b.add_relative_force({0, up * b.mass(), 0});
}

void heli_mov::move(engine::Rigidbody& b, float dt) {
    const float x = hMove.x;
    const float y = hMove.y;
    const float m = b.mass();
    // Moving forward damps the turn.
    const float turn = lerp(x, x * (turnTiltForcePercent - std::fabs(y)), std::max(0.0f, y));
    // With x 1 and turnTiltForcePercent 1.5, y 1 halves the turn to 0.5. TurnForce sets both the
    // target and the easing rate: at 3 and a 0.02 s step, hTurn closes 6 percent of the gap.
    hTurn = lerp(hTurn, TurnForce * turn, dt * TurnForce);
    b.add_relative_torque({0, hTurn * m, 0});
    b.add_relative_force(Vec3::forward() * std::max(0.0f, y * ForwardForce * m));
    // The new TurnForce counts from the next step, since hTurn was already eased above. The extra
    // kick is not scaled by mass.
    if (std::fabs(x) > kHardTurn) {
        TurnForce = kHardTurnForce;
        b.add_relative_torque({0, x > 0 ? kHardTurnTorque : -kHardTurnTorque, 0});
    } else {
        TurnForce = intial_turn_force;
    }
}

void heli_mov::tilt(engine::Transform& t, float dt) {
    const float x = hMove.x;
    const float y = hMove.y;
    hTilt.x = lerp(hTilt.x, x * TurnTiltForce, dt);
    hTilt.y = lerp(hTilt.y, y * ForwardTiltForce, dt);
    const auto yaw = [&t] { return t.local_euler_angles().y; };
    if (y > 0) t.set_local_rotation(engine::Quat::euler(0, yaw(), -hTilt.x));
    if (y < 0) {
        factor_y = move_toward(factor_y, y, 1000 * dt);
        hTilt.y = lerp(hTilt.y, factor_y * ForwardTiltForce, dt);
        t.set_local_rotation(engine::Quat::euler(hTilt.y, yaw(), -hTilt.x));
    }
    const Vec3 e = t.local_euler_angles();
    // After backing, factor_y returns to 0 at 1.5 per second, about 0.67 s from -1, and the pitch
    // eases after it.
    if (y >= 0 && (factor_y != 0 || e.x != 0 || e.y != 0 || e.z != 0)) {
        factor_y = move_toward(factor_y, 0, 1.5f * dt);
        hTilt.y = lerp(hTilt.y, factor_y * ForwardTiltForce, dt);
        t.set_local_rotation(engine::Quat::euler(hTilt.y, yaw(), -hTilt.x));
        if (factor_y == 0)
            t.set_local_euler_angles(
                engine::move_towards(t.local_euler_angles(), Vec3{0, 0, 0}, 5));
    }
}

void heli_mov::on_collision_enter(const engine::Collision& /*c*/) {
    IsOnGround = true;
}

void heli_mov::on_collision_exit(const engine::Collision& /*c*/) {
    IsOnGround = false;
}

}  // namespace game
