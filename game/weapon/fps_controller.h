#pragma once
// The camera rig on the player: small movements that make aiming feel alive. A hand-shake
// sway while the scope is up, a vertical recoil kick after each shot, a short camera shake
// during the bolt cycle and a gentle bob of the view camera. It also switches the camera
// that draws the weapon on and off. The big turns of the view come from the touch look.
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
    float delayMouse = 3;
    float noiseX = 0.1f;
    float noiseY = 0.1f;
    bool Noise = false;
    float rotationX = 0;
    float rotationY = 0;
    float rotationXtemp = 0;
    float rotationYtemp = 0;
    engine::Quat originalRotation;
    float noisedeltaX = 0;
    float noisedeltaY = 0;
    float stunY = 0;
    float breathHolderValtarget = 1;
    float breathHolderVal = 1;
    engine::Vec3 direction;
    engine::Vec3 rotationDif;
    engine::Vec3 positionDif;
    engine::Vec3 lastRotation;
    engine::Vec3 localCameraPositionTemp;
    engine::Quat localCameraRotationTemp;
    engine::Vec3 localCameraRotationOffset;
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
};

}  // namespace game
