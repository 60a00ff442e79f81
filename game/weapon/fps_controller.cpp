/*
 * Turns the player's rig a little in each frame and bobs the view camera in the fixed step. Gun
 * drives it from outside: it sets the sensitivity multipliers and the Noise switch, and calls Stun
 * and CameraForceRotation for kicks. update() adds input and sway to a goal angle, lets the real
 * angle trail that goal, and records how far the camera turned, which Gun reads to make the weapon
 * follow. start() has to run first, since the later steps work from the rest poses it stores.
 */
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

void FPSController::update() {
    engine::World& w = world();
    const float dt = w.time().delta_time;
    const float scale = w.time().time_scale;
    const float t = static_cast<float>(w.time().time);

    boost_multiplier += (1 - boost_multiplier) * dt;
    // A kick loses a twentieth of itself per update: 2 becomes 1.9, then 1.805.
    stunY += (0 - stunY) / 20;

    if (Noise) {
        const float r1 = static_cast<float>(w.random().range(-10, 10));
        const float r2 = static_cast<float>(w.random().range(-10, 10));
        // The sway moves a hundredth of the way to a random goal, scaled by game speed. With
        // noiseX 0.1, a cosine of 1 and r1 at 10 the goal is 0.2, so a sway at rest moves by
        // 0.002.
        noisedeltaX += scale * ((noiseX * std::cos(t) * r1 / 5) - noisedeltaX) / 100;
        noisedeltaY += scale * ((noiseY * std::sin(t) * r2 / 5) - noisedeltaY) / 100;
    } else {
        noisedeltaX = 0;
        noisedeltaY = 0;
    }

    rotationXtemp +=
        mouseDirection.x * sensitivityX * sensitivityXMult + noisedeltaX * breathHolderVal;
    rotationYtemp +=
        mouseDirection.y * sensitivityY * sensitivityYMult + noisedeltaY * breathHolderVal;
    // The real angle closes 1/delayMouse of the gap, so delayMouse must not be zero. At 3 and
    // normal speed a gap of 9 shrinks by 3, then by 2; at time scale 0 the view holds still.
    rotationX += (rotationXtemp - rotationX) / delayMouse * scale;
    rotationY += (rotationYtemp - rotationY) / delayMouse * scale;
    // Angle and goal are cleared together; a goal left near 360 would send the view round another
    // whole turn.
    if (rotationX >= 360 || rotationX <= -360) {
        rotationX = 0;
        rotationXtemp = 0;
    }
    rotationX = ClampAngle(rotationX, minimumX, maximumX);
    rotationY = ClampAngle(rotationY, minimumY, maximumY);
    // The goal is limited too, or input past the limit would pile up and have to be undone before
    // the view moved back.
    rotationYtemp = ClampAngle(rotationYtemp, minimumY, maximumY);

    const Quat yaw = Quat::angle_axis(rotationX, Vec3::up());
    // The kick is added after the limits and never stored in rotationY, so the aim returns by
    // itself as stunY fades.
    const Quat pitch = Quat::angle_axis(rotationY + stunY, Vec3{-1, 0, 0});
    turned_object()->transform().set_local_rotation(originalRotation * yaw * pitch);

    breathHolderVal += (breathHolderValtarget - breathHolderVal) / 10;

    if (engine::GameObject* cam = FPSCamera.get()) {
        const Vec3 angles = cam->transform().euler_angles();
        // Turn since the last update, in Euler degrees; Gun::fixed_update adds it to the weapon's
        // rest angles.
        rotationDif = angles - lastRotation;
        lastRotation = angles;
        positionDif = cam->transform().local_position() - localCameraPositionTemp;
    }
}

void FPSController::fixed_update() {
    engine::GameObject* cam = FPSCamera.get();
    if (!cam) return;
    const float dt = world().time().delta_time;
    const float t = static_cast<float>(world().time().fixed_time);
    // At zero speed freq stays 0 and amp 1, so the bob is the constant offset {0, 0.3, 0}.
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
    localCameraRotationOffset = engine::lerp(localCameraRotationOffset, Vec3{}, k);
    const Vec3 bob{amp * 0.2f * std::sin(freq * 5 * t), amp * 0.3f * std::cos(freq * 10 * t), 0};
    engine::Transform& ct = cam->transform();
    ct.set_local_position(engine::lerp(ct.local_position(), localCameraPositionTemp + bob, k));
    // The goal is built from the stored rest rotation, so a forced shake cannot leave a lasting
    // tilt once its offset has faded.
    const Quat goal =
        Quat::euler(localCameraRotationTemp.euler_angles() + localCameraRotationOffset);
    ct.set_local_rotation(engine::slerp(ct.local_rotation(), goal, k));
}

void FPSController::CameraForceRotation(Vec3 axis) {
    localCameraRotationOffset = axis;
}

void FPSController::Stun(float val) {
    stunY = val;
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
