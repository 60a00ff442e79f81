#pragma once
// The camera rig on the player: small movements that make aiming feel alive. A hand-shake
// sway while the scope is up, a vertical recoil kick after each shot, a short camera shake
// during the bolt cycle and a gentle bob of the view camera. It also switches the camera
// that draws the weapon on and off. The big turns of the view come from the touch look.
//
// Everything here moves with game time, not with frames: the same at 25 and at 60 frames a
// second, still while the game is paused, slow in slow motion. The sway and the kick are
// drawn on the view only and never move where the player aims: the sway is a small bounded
// figure round the aim point, the kick rises and falls back to it within half a second, and
// a kick covers the same distance on the screen at every zoom.
//
// The player stands at a fixed firing point, so the rig's movement speed is always zero;
// the bob therefore settles the view camera at its resting pose plus a small lift.

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace engine {
class Camera;
}

namespace game {

class FPSController : public engine::Component {
  public:
    engine::Vec2 mouseDirection;
    engine::ObjectRef FPSCamera;  // the view camera's object; the first child camera if unset
    engine::ObjectRef FPSmain;    // the object the rig turns; the rig itself if unset
    engine::ObjectRef GunView;    // the camera that draws the weapon
    float sensitivityXMult = 1;
    float sensitivityYMult = 1;
    float sensitivityX = 15;
    float sensitivityY = 15;
    float minimumX = -360;
    float maximumX = 360;
    float minimumY = -60;
    float maximumY = 60;
    float delayMouse = 3;  // frames at 60 a second the smoothing divides the way by
    // The scope's sway; noise 0.1 sways at most 0.05 degrees each way.
    float noiseX = 0.1f;
    float noiseY = 0.1f;
    bool Noise = false;
    float rotationX = 0;
    float rotationY = 0;
    float rotationXtemp = 0;
    float rotationYtemp = 0;
    engine::Quat originalRotation;
    float noisedeltaX = 0;  // the sway's offsets in degrees, drawn on the view only
    float noisedeltaY = 0;
    float stunY = 0;      // the kick's pitch in degrees
    float stunSpeed = 0;  // and how fast it moves, degrees a second
    float breathHolderValtarget = 1;
    float breathHolderVal = 1;
    engine::Vec3 direction;
    engine::Vec3 rotationDif;
    engine::Vec3 positionDif;
    engine::Vec3 lastRotation;
    engine::Vec3 localCameraPositionTemp;
    engine::Quat localCameraRotationTemp;
    engine::Vec3 localCameraRotationOffset;  // the shake the view camera is pushed towards
    engine::Vec3 cameraShake;                // and the shake it shows now, in degrees
    // The character motor at a fixed firing point: never moves.
    engine::Vec3 motor_velocity;
    float boost_multiplier = 1;

    void start() override;
    void update() override;
    void fixed_update() override;

    void CameraForceRotation(engine::Vec3 axis);
    void Stun(float val);
    void Holdbreath(float val);
    void HideGun(bool visible);
    static float ClampAngle(float angle, float min, float max);

    // The per-frame tunings were made at 60 frames a second.
    static constexpr float kTunedFrameRate = 60;
    // The sway's reach per unit of noise, in degrees, and how long it takes to grow when the
    // scope comes up.
    static constexpr float kSwayDegrees = 0.5f;
    static constexpr float kSwayGrowTime = 0.4f;
    // A kick reaches its top this long after the shot and is gone within half a second;
    // Stun(v) lifts the view v degrees on the unscoped view of kKickFieldOfView and the same
    // distance on the screen through the scope.
    static constexpr float kKickTime = 0.055f;
    static constexpr float kKickFieldOfView = 60;
    // The shake's offset dies away, and the view camera follows it, with this time.
    static constexpr float kShakeTime = 0.06f;
    // Input entry points kept for desktop controls; nothing in the level calls them.
    void Aim(engine::Vec2 dir) { mouseDirection = dir; }
    void Move(engine::Vec3 dir) { direction = dir; }
    void Jump() {}
    void Boost(float mult) { boost_multiplier = mult; }

    engine::GameObject* view_camera_object() const;
    engine::Camera* view_camera() const;

    static void reflect(engine::Reflect<FPSController>& r);

  private:
    engine::GameObject* turned_object();
    void step_sway(double t);
    void step_kick(float dt);
    void step_shake(float dt);

    bool swaying_ = false;
    double sway_since_ = 0;
    float sway_phase_[4] = {0, 0, 0, 0};
};

}  // namespace game
