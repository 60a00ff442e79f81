#include "game/weapon/fps_controller.h"

#include <cmath>

#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

using engine::Quat;
using engine::Vec3;

void FPSController::reflect(engine::Reflect<FPSController>& r) {
    r.field("FPSCamera", &FPSController::FPSCamera);
    r.field("FPSmain", &FPSController::FPSmain);
    r.field("GunView", &FPSController::GunView);
    r.field("sensitivityX", &FPSController::sensitivityX);
    r.field("sensitivityY", &FPSController::sensitivityY);
    r.field("minimumX", &FPSController::minimumX);
    r.field("maximumX", &FPSController::maximumX);
    r.field("minimumY", &FPSController::minimumY);
    r.field("maximumY", &FPSController::maximumY);
    r.field("delayMouse", &FPSController::delayMouse);
    r.field("noiseX", &FPSController::noiseX);
    r.field("noiseY", &FPSController::noiseY);
    r.on<&FPSController::Stun>("Stun");
    r.on<&FPSController::Holdbreath>("Holdbreath");
    r.on<&FPSController::HideGun>("HideGun");
    r.on<&FPSController::CameraForceRotation>("CameraForceRotation");
}

engine::GameObject* FPSController::view_camera_object() const {
    return FPSCamera.get();
}

engine::Camera* FPSController::view_camera() const {
    engine::GameObject* o = FPSCamera.get();
    return o ? o->get_component<engine::Camera>() : nullptr;
}

engine::GameObject* FPSController::turned_object() {
    engine::GameObject* o = FPSmain.get();
    return o ? o : &game_object();
}

// The poses stored here are the rest poses that update() and fixed_update() return to, so the
// camera has to be found before they are read.
void FPSController::start() {
    if (!FPSCamera.get()) {
        if (auto* cam = game_object().get_component_in_children<engine::Camera>(true)) {
            FPSCamera = cam->game_object().ref();
        }
    }
    if (engine::GameObject* cam = FPSCamera.get()) {
        localCameraPositionTemp = cam->transform().local_position();
        localCameraRotationTemp = cam->transform().local_rotation();
        lastRotation = cam->transform().euler_angles();
    }
    if (auto* body = game_object().get_component<engine::Rigidbody>()) {
        body->set_freeze_rotation(true);
    }
    originalRotation = turned_object()->transform().local_rotation();
}

// Takes off or adds a single turn, then limits the result: 400 becomes 40, and -370 becomes -10.
float FPSController::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return std::fmin(std::fmax(angle, min), max);
}

namespace {

constexpr float kPi = 3.14159265f;

// What is left of a gap after `dt` seconds of a step that kept `kept` of it each frame at
// 60 frames a second: the same curve in time at any frame rate.
float left_after(float kept, float dt) {
    return kept <= 0 ? 0 : std::pow(kept, dt * FPSController::kTunedFrameRate);
}

}  // namespace

void FPSController::update() {
    engine::World& w = world();
    const float dt = w.time().delta_time;  // scaled: nothing moves while the game is paused

    boost_multiplier += (1 - boost_multiplier) * dt;
    step_kick(dt);
    step_sway(w.time().time);

    rotationXtemp += mouseDirection.x * sensitivityX * sensitivityXMult;
    rotationYtemp += mouseDirection.y * sensitivityY * sensitivityYMult;
    const float kept = left_after(delayMouse > 1 ? 1 - 1 / delayMouse : 0, dt);
    rotationX = rotationXtemp + (rotationX - rotationXtemp) * kept;
    rotationY = rotationYtemp + (rotationY - rotationYtemp) * kept;
    if (rotationX >= 360 || rotationX <= -360) {
        rotationX = 0;
        rotationXtemp = 0;
    }
    rotationX = ClampAngle(rotationX, minimumX, maximumX);
    rotationY = ClampAngle(rotationY, minimumY, maximumY);
    rotationYtemp = ClampAngle(rotationYtemp, minimumY, maximumY);

    // The sway and the kick on the drawn view; the aim stays at rotationX, rotationY.
    const Quat yaw = Quat::angle_axis(rotationX + noisedeltaX, Vec3::up());
    const Quat pitch = Quat::angle_axis(rotationY + noisedeltaY + stunY, Vec3{-1, 0, 0});
    turned_object()->transform().set_local_rotation(originalRotation * yaw * pitch);

    breathHolderVal =
        breathHolderValtarget + (breathHolderVal - breathHolderValtarget) * left_after(0.9f, dt);

    step_shake(dt);
    if (engine::GameObject* cam = FPSCamera.get()) {
        const Vec3 angles = cam->transform().euler_angles();
        rotationDif = angles - lastRotation;
        lastRotation = angles;
        positionDif = cam->transform().local_position() - localCameraPositionTemp;
    }
}

// A slow figure of two sines a side with phases drawn as the scope comes up, grown in over
// kSwayGrowTime: bounded by the noise, centred on the aim point and a function of game
// time alone.
void FPSController::step_sway(double t) {
    if (!Noise) {
        swaying_ = false;
        noisedeltaX = 0;
        noisedeltaY = 0;
        return;
    }
    if (!swaying_) {
        swaying_ = true;
        sway_since_ = t;
        for (float& p : sway_phase_)
            p = world().random().range(0.0f, 2 * kPi);
    }
    const float grown = 1 - std::exp(-static_cast<float>(t - sway_since_) / kSwayGrowTime);
    const float reach = kSwayDegrees * breathHolderVal * grown;
    const auto wave = [t](double rate, float phase) {
        return static_cast<float>(std::sin(rate * t + phase));
    };
    noisedeltaX =
        noiseX * reach * (0.7f * wave(0.9, sway_phase_[0]) + 0.3f * wave(2.3, sway_phase_[1]));
    noisedeltaY =
        noiseY * reach * (0.7f * wave(1.3, sway_phase_[2]) + 0.3f * wave(3.1, sway_phase_[3]));
}

// A critically damped return to 0, stepped exactly for any frame time.
void FPSController::step_kick(float dt) {
    if (dt <= 0) return;
    const float fade = std::exp(-dt / kKickTime);
    const float b = stunSpeed + stunY / kKickTime;
    stunY = (stunY + b * dt) * fade;
    stunSpeed = (stunSpeed - b * dt / kKickTime) * fade;
}

// The offset dies away and the camera follows it, each with kShakeTime: a short jolt that
// is level again within half a second.
void FPSController::step_shake(float dt) {
    engine::GameObject* cam = FPSCamera.get();
    if (!cam) return;
    if (dt > 0) {
        const float fade = std::exp(-dt / kShakeTime);
        cameraShake = (cameraShake + localCameraRotationOffset * (dt / kShakeTime)) * fade;
        localCameraRotationOffset = localCameraRotationOffset * fade;
    }
    cam->transform().set_local_rotation(localCameraRotationTemp * Quat::euler(cameraShake));
}

void FPSController::fixed_update() {
    engine::GameObject* cam = FPSCamera.get();
    if (!cam) return;
    const float dt = world().time().delta_time;
    const float t = static_cast<float>(world().time().fixed_time);
    const float v = motor_velocity.length() / 2;
    float freq = 0;
    float amp = 1;
    if (v > 3) {
        freq = 1.8f;
        amp = 2;
    } else if (v > 1) {
        freq = 1;
        amp = 1;
    }
    const float k = engine::clamp01(3 * dt);
    const Vec3 bob{amp * 0.2f * std::sin(freq * 5 * t), amp * 0.3f * std::cos(freq * 10 * t), 0};
    engine::Transform& ct = cam->transform();
    ct.set_local_position(engine::lerp(ct.local_position(), localCameraPositionTemp + bob, k));
}

void FPSController::CameraForceRotation(Vec3 axis) {
    localCameraRotationOffset = axis;
}

// Adds to a kick under way. Through the scope the same kick covers the same distance on the
// screen as without it, so the target stays in the scope's picture.
void FPSController::Stun(float val) {
    float scale = 1;
    if (engine::Camera* cam = view_camera()) {
        const float half = kPi / 360;
        scale = std::tan(cam->field_of_view * half) / std::tan(kKickFieldOfView * half);
    }
    // From rest, a kick of this speed tops out at val x scale after kKickTime.
    stunSpeed += val * scale * std::exp(1.0f) / kKickTime;
}

void FPSController::Holdbreath(float val) {
    breathHolderValtarget = val;
}

// True shows the weapon and false hides it, whatever the name suggests.
void FPSController::HideGun(bool visible) {
    if (engine::GameObject* o = GunView.get()) {
        if (auto* cam = o->get_component<engine::Camera>()) cam->set_enabled(visible);
    }
}

}  // namespace game
