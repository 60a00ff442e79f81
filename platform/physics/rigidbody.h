#pragma once
// A simulated body made of the solid colliders on its object and its children (down to any
// nested Rigidbody). A dynamic body moves under gravity and forces and drives its Transform
// after each physics step; a kinematic one follows its Transform and pushes dynamic bodies.
// Code may still move a dynamic body's Transform: the body is teleported there.
//
// Scene-file fields: "mass", "drag", "angular_drag", "use_gravity", "is_kinematic",
// "freeze_rotation".

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/math.h"

class btRigidBody;
class btCompoundShape;

namespace engine {

class Collider;
class PhysicsWorld;

enum class ForceMode {
    Force,          // newtons, over the next physics step (mass matters)
    Acceleration,   // over the next physics step, mass ignored
    Impulse,        // at once (mass matters)
    VelocityChange  // at once, mass ignored
};

class Rigidbody : public Component {
  public:
    Rigidbody();
    ~Rigidbody() override;
    static void reflect(Reflect<Rigidbody>& r);

    float mass() const { return mass_; }
    void set_mass(float m);
    bool is_kinematic() const { return is_kinematic_; }
    void set_kinematic(bool on);
    bool use_gravity() const { return use_gravity_; }
    void set_use_gravity(bool on);
    bool freeze_rotation() const { return freeze_rotation_; }
    void set_freeze_rotation(bool on);
    // Linear and angular drag: the velocity is divided by (1 + drag x step) each step.
    float drag() const { return drag_; }
    void set_drag(float d);
    float angular_drag() const { return angular_drag_; }
    void set_angular_drag(float d);

    Vec3 velocity() const;
    void set_velocity(Vec3 v);
    // Radians per second about each world axis.
    Vec3 angular_velocity() const;
    void set_angular_velocity(Vec3 w);

    // World-frame force and torque; the relative forms take the body's own frame.
    void add_force(Vec3 force, ForceMode mode = ForceMode::Force);
    void add_relative_force(Vec3 force, ForceMode mode = ForceMode::Force);
    void add_torque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void add_relative_torque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void add_force_at_position(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
    // A blast at `position`: the push points from the blast (lowered by `upwards_modifier`,
    // which lifts what it hits) to the body's centre of mass and falls off linearly to
    // nothing at `radius`; a body farther than `radius` is untouched. Radius 0: full force
    // at any distance.
    void add_explosion_force(float force, Vec3 position, float radius, float upwards_modifier = 0,
                             ForceMode mode = ForceMode::Force);

    Vec3 world_center_of_mass() const;
    bool is_sleeping() const;
    void wake_up();
    // In a physics world, simulated.
    bool in_simulation() const { return body_ != nullptr; }

    void on_enable() override;
    void on_disable() override;

  private:
    friend class PhysicsWorld;
    bool dynamic() const { return body_ && !is_kinematic_; }
    void settings_changed();

    float mass_ = 1;
    float drag_ = 0;
    float angular_drag_ = 0.05f;
    bool use_gravity_ = true;
    bool is_kinematic_ = false;
    bool freeze_rotation_ = false;

    // Kept by the physics world.
    PhysicsWorld* physics_ = nullptr;
    std::int32_t slot_ = -1;
    std::unique_ptr<btRigidBody> body_;
    std::unique_ptr<btCompoundShape> compound_;
    std::vector<Collider*> children_;  // compound order
    Vec3 center_of_mass_;              // in the object's frame, rotated but not scaled
    Vec3 pose_position_;               // object's world pose as last given to or read from Bullet
    Quat pose_rotation_;
    Vec3 pose_scale_{1, 1, 1};
    std::uint64_t synced_at_ = 0;    // Transform clock when the pose above was last taken
    std::uint64_t rescaled_at_ = 0;  // when a sync found a new scale: its parts change size
    bool bounds_dirty_ = false;      // a child moved in this sync; in Impl::reshaped
    Vec3 step_start_velocity_;       // before the last step: the speed of an impact
    Vec3 step_start_angular_;
};

}  // namespace engine
