#pragma once
// Bullet's side of the physics world, shared by the physics sources only.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"

namespace engine {

inline btVector3 to_bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion to_bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline btTransform to_bt(Vec3 p, Quat q) {
    return btTransform(to_bt(q), to_bt(p));
}
inline Vec3 to_vec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat to_quat(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline Vec3 abs_vec(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// What a Bullet collision object's user pointer holds.
enum ObjectKind : int { kKindNone = 0, kKindCollider = 1, kKindBody = 2 };

// A placement with the lossy scale, composed from local values up a hierarchy.
struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
};

// The pose of `obj` in the frame of its ancestor `stop` (world when stop is null; identity
// when obj is stop). `root` (optional) receives the top of its hierarchy; `reached`
// (optional) whether `stop` was found above obj.
inline Pose pose_in(const GameObject& obj, const GameObject* stop,
                    const GameObject** root = nullptr, bool* reached = nullptr) {
    Pose p;
    const GameObject* top = &obj;
    const GameObject* o = &obj;
    if (&obj != stop) {
        const Transform& t = obj.transform();
        p = {t.local_position(), t.local_rotation(), t.local_scale()};
        for (o = obj.parent(); o && o != stop; o = o->parent()) {
            const Transform& a = o->transform();
            p.position =
                a.local_position() + a.local_rotation() * scale(a.local_scale(), p.position);
            p.rotation = a.local_rotation() * p.rotation;
            p.scale = scale(p.scale, a.local_scale());
            top = o;
        }
    }
    if (reached) *reached = o == stop;
    if (root) {
        for (; o; o = o->parent())
            top = o;
        *root = top;
    }
    return p;
}

// The last change of any Transform from `obj` up to the top of its hierarchy: a pose taken
// at a later clock tick is still right.
inline std::uint64_t hierarchy_changed_at(const GameObject& obj) {
    std::uint64_t t = 0;
    for (const GameObject* o = &obj; o; o = o->parent())
        t = std::max(t, o->transform().changed_at());
    return t;
}
// The same from `obj` up to its ancestor `stop` (not included).
inline std::uint64_t changed_below(const GameObject& obj, const GameObject& stop) {
    std::uint64_t t = 0;
    for (const GameObject* o = &obj; o && o != &stop; o = o->parent())
        t = std::max(t, o->transform().changed_at());
    return t;
}

// One touching pair, named by its colliders' ids (a < b).
struct ContactPair {
    std::uint64_t key = 0;
    ObjectRef a, b;            // the colliders' objects
    ObjectRef body_a, body_b;  // their bodies' objects, when those are other objects
    bool trigger = false;
    std::uint8_t source = 0;  // 0: Bullet's contacts, 1: a sweep (the former wins)
    Vec3 point;
    Vec3 normal;  // toward a
    Vec3 velocity_a, velocity_b;
};

struct ContactEvent {
    ContactPair pair;
    bool enter = false;
};

// A collider that moved far enough in the last step to be swept along its path.
struct Mover {
    Collider* collider;
    btTransform from, to;
};

class PairFilter : public btOverlapFilterCallback {
  public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PhysicsWorld::Impl {
    PairFilter filter;  // outlives the world that points to it
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    // Query probe for overlaps.
    btSphereShape probe_shape{1.0f};
    btCollisionObject probe;

    // Contacts, reused from step to step.
    std::vector<ContactPair> previous, current;
    std::vector<ContactEvent> events;
    std::vector<Mover> movers;
    std::vector<Collider*> scratch_colliders;
    std::vector<Rigidbody*> reshaped;  // bodies whose children moved in this sync
    std::vector<RaycastHit> scratch_hits;
    int bad_pose_reports = 0;  // logged a few times, not every step

    // Logs (a few times) that an object's placement is not a number and is skipped.
    void report_bad_pose(const GameObject& obj, const char* what);

    static Collider* child_of(const Rigidbody& b, int child) {
        if (child >= 0 && child < static_cast<int>(b.children_.size())) return b.children_[child];
        return b.children_.size() == 1 ? b.children_[0] : nullptr;
    }
    // Whether two collision objects may report contacts at all.
    static bool wants_objects(const btCollisionObject* a, const btCollisionObject* b);
    // Whether two colliders may form a pair (same object or same body: never).
    static bool wants_colliders(const Collider& a, const Collider& b);
    // World velocity of a collider's material at a point.
    static Vec3 velocity_of(const Collider& c, Vec3 point);
    // Wakes the sleeping bodies around an object that is about to go (they rested on it).
    void wake_around(const btCollisionObject& co);
    // Adds a touching pair to `current`.
    void add_pair(const Collider& a, const Collider& b, Vec3 point, Vec3 normal_toward_a,
                  std::uint8_t source);
};

inline bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool finite(const Pose& p) {
    return finite(p.position) && finite(p.scale) && std::isfinite(p.rotation.x) &&
           std::isfinite(p.rotation.y) && std::isfinite(p.rotation.z) &&
           std::isfinite(p.rotation.w);
}

// The collider behind a collision object (and compound child index), or nullptr.
inline Collider* collider_of(const btCollisionObject* co, int child) {
    if (!co) return nullptr;
    switch (co->getUserIndex()) {
        case kKindCollider:
            return static_cast<Collider*>(co->getUserPointer());
        case kKindBody: {
            auto* b = static_cast<Rigidbody*>(co->getUserPointer());
            return PhysicsWorld::Impl::child_of(*b, child);
        }
        default:
            return nullptr;
    }
}

}  // namespace engine
