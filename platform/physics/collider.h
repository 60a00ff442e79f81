#pragma once
// Collision shapes on scene objects. A collider under a Rigidbody (on its own object or a
// parent) is part of that body; one without is static and follows its Transform when code
// moves it. A trigger takes part in no collision response: it reports what overlaps it.
// The Transform's lossy scale applies to the shape; `center` is in the object's local space.
//
// Scene-file fields: "is_trigger", "center" on every collider, plus each shape's own.

#include <cstdint>
#include <memory>

#include "platform/scene/component.h"
#include "platform/scene/math.h"

class btCollisionShape;
class btCollisionObject;

namespace engine {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
  public:
    ~Collider() override;
    static void reflect(Reflect<Collider>& r);

    bool is_trigger() const { return is_trigger_; }
    void set_trigger(bool on);
    Vec3 center() const { return center_; }
    void set_center(Vec3 c);

    // The body this collider is part of (or, for triggers and meshes, rides with).
    Rigidbody* attached_rigidbody() const { return attached_; }
    // Unique for the whole run; contact pairs are named by these.
    std::uint32_t id() const { return id_; }
    // In a physics world with a usable shape.
    bool in_simulation() const { return physics_ != nullptr && shape_ != nullptr; }

    void on_enable() override;
    void on_disable() override;

  protected:
    Collider();
    // The shape at an absolute scale, centred on the collider (center not applied), or
    // nullptr when the collider has no usable shape (logged).
    virtual std::unique_ptr<btCollisionShape> make_shape(Vec3 scale) const = 0;
    // Radius of the largest ball that fits inside the shape at that scale (0 for meshes).
    virtual float inner_radius(Vec3 scale) const = 0;
    virtual bool convex() const { return true; }
    // Call after changing a shape field from code.
    void shape_changed();

  private:
    friend class PhysicsWorld;

    bool is_trigger_ = false;
    Vec3 center_;
    std::uint32_t id_;

    // Kept by the physics world.
    PhysicsWorld* physics_ = nullptr;
    std::int32_t slot_ = -1;
    Rigidbody* attached_ = nullptr;
    std::int32_t child_index_ = -1;  // in the body's compound shape, -1 when standalone
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_;        // own collision object when standalone
    std::unique_ptr<btCollisionObject> spare_object_;  // out of the world, kept for reuse
    bool shape_dirty_ = true;
    Vec3 built_scale_;
    float inner_radius_ = 0;
    Vec3 pose_position_;  // last pose given to Bullet: world, or in the body's frame
    Quat pose_rotation_;
    Vec3 last_position_;  // world pose at the end of the last step (for sweeps)
    Quat last_rotation_;
    Vec3 velocity_;  // of a standalone collider, from its motion over the last step
    const GameObject* seen_parent_ = nullptr;
    const GameObject* seen_root_ = nullptr;
    std::uint64_t synced_at_ = 0;  // Transform clock when its pose was last looked at
};

class BoxCollider : public Collider {
  public:
    static void reflect(Reflect<BoxCollider>& r);
    Vec3 size() const { return size_; }
    void set_size(Vec3 s);

  protected:
    std::unique_ptr<btCollisionShape> make_shape(Vec3 scale) const override;
    float inner_radius(Vec3 scale) const override;

  private:
    Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
  public:
    static void reflect(Reflect<SphereCollider>& r);
    float radius() const { return radius_; }
    void set_radius(float r);

  protected:
    std::unique_ptr<btCollisionShape> make_shape(Vec3 scale) const override;
    float inner_radius(Vec3 scale) const override;

  private:
    float radius_ = 0.5f;
};

// A capsule along one local axis (0 = X, 1 = Y, 2 = Z); `height` includes both caps.
class CapsuleCollider : public Collider {
  public:
    static void reflect(Reflect<CapsuleCollider>& r);
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    void set_radius(float r);
    void set_height(float h);
    void set_direction(int axis);

  protected:
    std::unique_ptr<btCollisionShape> make_shape(Vec3 scale) const override;
    float inner_radius(Vec3 scale) const override;

  private:
    int axis() const { return direction_ >= 0 && direction_ <= 2 ? direction_ : 1; }
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace engine
