#pragma once
// The physics of one engine::World, on Bullet. Create it after the World and destroy it
// before (it joins the world's frame as a System and leaves it in its destructor); colliders
// and bodies already in the world join it at creation, later ones when they are enabled.
//
// Each fixed step: Transforms moved by code are pushed to Bullet, Bullet steps exactly once
// by the fixed step, dynamic bodies write their Transforms back, then contacts are reported:
//   - trigger enter/exit for every trigger overlapping any collider (static ones too),
//   - collision enter/exit for touching solids where at least one has a Rigidbody,
// once per begin and once per end of each pair of colliders, to the components of both
// objects (and of the Rigidbody's object when the collider sits on a child of it). A
// Collision's relative_velocity is the receiver's velocity minus the other's, as they came
// in (before the step's bounce); its normal points toward the receiver. A collider moving
// more than its own radius in a step is swept along its path, so a small fast object (a
// bullet) still meets a thin trigger it passed through: enter on that step, exit on the
// next. Pairs whose object was destroyed end silently; a disabled collider's pairs exit.
//
// Queries see Transforms as of the last step, or as of the first query after a step or a
// frame start (moves made after that are seen by queries after the next step, or after
// sync_transforms()). Layer masks have one bit per object layer.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/camera_ray.h"
#include "platform/scene/object_ref.h"
#include "platform/scene/world.h"

namespace engine {

class Collider;
class Rigidbody;

constexpr std::uint32_t kAllLayers = 0xffffffffu;
constexpr std::uint32_t layer_bit(int layer) {
    return 1u << (layer & 31);
}

struct RaycastHit {
    Vec3 point;
    Vec3 normal;  // of the surface hit, facing the ray's origin
    float distance = 0;
    Collider* collider = nullptr;    // valid until colliders change
    Rigidbody* rigidbody = nullptr;  // the collider's body, if any
    ObjectRef object;                // the collider's object
};

class PhysicsWorld : public System {
  public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The physics world of `world` (nullptr when it has none).
    static PhysicsWorld* find(const World& world);
    // That of World::current().
    static PhysicsWorld* current();

    World& world() const { return world_; }
    Vec3 gravity() const { return gravity_; }
    void set_gravity(Vec3 g);

    void begin_frame() override;
    void fixed_step(float dt) override;

    // Pushes every moved Transform to Bullet now.
    void sync_transforms();

    // The nearest collider on the ray within max_distance; rays starting inside a shape do
    // not hit it.
    bool raycast(Vec3 origin, Vec3 direction, float max_distance, std::uint32_t layer_mask,
                 RaycastHit& out, bool hit_triggers = false);
    bool raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit& out) {
        return raycast(origin, direction, max_distance, kAllLayers, out);
    }
    bool raycast(const Ray& ray, float max_distance, std::uint32_t layer_mask, RaycastHit& out,
                 bool hit_triggers = false) {
        return raycast(ray.origin, ray.direction, max_distance, layer_mask, out, hit_triggers);
    }
    // Every collider on the ray (its nearest hit each), nearest first; returns the count.
    std::size_t raycast_all(Vec3 origin, Vec3 direction, float max_distance,
                            std::uint32_t layer_mask, std::vector<RaycastHit>& out,
                            bool hit_triggers = false);
    std::size_t raycast_all(Vec3 origin, Vec3 direction, float max_distance,
                            std::vector<RaycastHit>& out) {
        return raycast_all(origin, direction, max_distance, kAllLayers, out);
    }
    // Colliders touching the ball, in a stable order; returns the count.
    std::size_t overlap_sphere(Vec3 center, float radius, std::uint32_t layer_mask,
                               std::vector<Collider*>& out, bool hit_triggers = false);
    std::size_t overlap_sphere(Vec3 center, float radius, std::vector<Collider*>& out) {
        return overlap_sphere(center, radius, kAllLayers, out);
    }

    std::size_t collider_count() const { return colliders_.size(); }
    std::size_t body_count() const { return bodies_.size(); }
    // Contact pairs touching after the last step.
    std::size_t contact_count() const;

    // Used by the components.
    void add_collider(Collider& c);
    void remove_collider(Collider& c);
    void collider_changed(Collider& c);
    void add_body(Rigidbody& b);
    void remove_body(Rigidbody& b);
    void body_changed(Rigidbody& b);

    struct Impl;  // Bullet's side (physics_internal.h)

  private:
    // Building Bullet objects (physics_bodies.cpp).
    Rigidbody* body_for(const Collider& c) const;
    void attach(Collider& c, Rigidbody* body);
    void detach(Collider& c);
    void build_standalone(Collider& c);
    void build_body(Rigidbody& b);
    void configure_body(Rigidbody& b);
    void teleport(Rigidbody& b);
    // False when the collider's placement is not a number (left where it was).
    bool sync_collider(Collider& c);
    void write_back();
    // Contacts (physics_contacts.cpp).
    void track_motion(float dt);
    void gather_contacts();
    void report_contacts();

    World& world_;
    std::unique_ptr<Impl> impl_;
    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    Vec3 gravity_{0, -9.81f, 0};
    bool synced_ = false;
    std::uint64_t synced_rehung_ = 0;  // Transform::rehung_count() at the last sync
    bool registered_ = false;
};

// Registers the physics components so scene files can name them.
void register_physics_types();

}  // namespace engine
