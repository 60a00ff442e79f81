// Ray casts and overlap tests against the colliders, filtered by layer and trigger flag.

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_internal.h"

namespace engine {
namespace {

// Bounds the ray's end point, so an infinite max_distance still gives finite coordinates. It also
// means nothing farther than this is hit, however large a distance the caller asks for.
constexpr float kMaxRayLength = 1e6f;

// Filtering runs in two stages: may_accept drops whole collision objects before Bullet tests their
// shapes, then accepts judges the collider that was really hit.
struct QueryFilter {
    std::uint32_t mask;
    bool triggers;

    // A null collider is refused here, so callers can pass the result of collider_of straight in.
    // A collider on layer 3 has bit 8, so a mask of 12 (8 + 4) lets it through and a mask of 4
    // does not.
    bool accepts(const Collider* c) const {
        return c && (mask & layer_bit(c->game_object().layer())) && (triggers || !c->is_trigger());
    }
    // Early test on a collision object; a body's children are tested one by one later.
    bool may_accept(const btCollisionObject* co) const {
        switch (co->getUserIndex()) {
            case kKindCollider:
                return accepts(static_cast<const Collider*>(co->getUserPointer()));
            case kKindBody:
                // The children of one body can differ in layer and trigger flag, so refusing the
                // body here could lose a child that matches.
                return true;
            default:
                return false;
        }
    }
};

// Bullet marks a compound child with shape part -1 and puts the child index in the triangle index;
// for a mesh the same field is a triangle number, which must not be taken for a child. With -1,
// child_of falls back to a body's sole child, or to null when it has several.
int child_from(const btCollisionWorld::LocalShapeInfo* info) {
    return info && info->m_shapePart == -1 ? info->m_triangleIndex : -1;
}

btVector3 world_normal(const btCollisionWorld::LocalRayResult& r, bool normal_in_world) {
    // Bullet gives the normal either in world space or in the hit object's frame; the latter is
    // turned by the object's rotation.
    btVector3 n = normal_in_world
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    const btScalar len = n.length();
    // A normal of almost no length is returned as it is, which avoids dividing by zero.
    return len > 1e-12f ? n / len : n;
}

class ClosestRay : public btCollisionWorld::RayResultCallback {
  public:
    // Bullet's default sub-simplex cast for convex shapes: as exact as the tests need and
    // faster than its GJK cast.
    explicit ClosestRay(QueryFilter f) : filter_(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter_.may_accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        Collider* c = collider_of(r.m_collisionObject, child_from(r.m_localShapeInfo));
        // Returning the unchanged fraction makes a refused collider transparent: the ray is not
        // shortened and can still hit what lies behind it.
        if (!filter_.accepts(c) || r.m_hitFraction > m_closestHitFraction) {
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = c;
        normal = world_normal(r, normal_in_world);
        // The returned fraction becomes Bullet's new limit, so farther shapes can be skipped from
        // here on.
        return r.m_hitFraction;
    }

    Collider* collider = nullptr;
    btVector3 normal{0, 0, 0};

  private:
    QueryFilter filter_;
};

class AllRays : public btCollisionWorld::RayResultCallback {
  public:
    AllRays(QueryFilter f, std::vector<RaycastHit>& out) : filter_(f), out_(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter_.may_accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        Collider* c = collider_of(r.m_collisionObject, child_from(r.m_localShapeInfo));
        if (!filter_.accepts(c)) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        RaycastHit h;
        h.collider = c;
        h.distance = r.m_hitFraction;  // scaled to a distance by the caller
        h.normal = to_vec(world_normal(r, normal_in_world));
        out_.push_back(h);
        return m_closestHitFraction;  // stays 1: keep every hit
    }

  private:
    QueryFilter filter_;
    std::vector<RaycastHit>& out_;
};

class SphereOverlap : public btCollisionWorld::ContactResultCallback {
  public:
    SphereOverlap(QueryFilter f, const btCollisionObject* probe, std::vector<Collider*>& out)
        : filter_(f), probe_(probe), out_(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter_.may_accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // Bullet may pass the probe as either object of the pair, and the child index has to come
        // from the same side as the other object.
        const bool first_is_probe = w0->getCollisionObject() == probe_;
        const btCollisionObject* other =
            first_is_probe ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = collider_of(other, first_is_probe ? i1 : i0);
        // This runs for each contact point, so one collider can be added several times;
        // overlap_sphere removes the repeats.
        if (filter_.accepts(c)) out_.push_back(c);
        return 0;
    }

  private:
    QueryFilter filter_;
    const btCollisionObject* probe_;
    std::vector<Collider*>& out_;
};

// Leaves the normal alone, so callers have to set it themselves. The direction must have unit
// length for the point to lie at the given distance.
void fill_hit(RaycastHit& h, Collider* c, Vec3 origin, Vec3 dir, float distance) {
    h.collider = c;
    h.rigidbody = c->attached_rigidbody();
    h.object = ObjectRef(&c->game_object());
    h.distance = distance;
    h.point = origin + dir * distance;
}

}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float max_distance,
                           std::uint32_t layer_mask, RaycastHit& out, bool hit_triggers) {
    // Cleared before the early returns, so a miss never leaves an older hit in the caller's
    // struct.
    out = RaycastHit{};
    const Vec3 dir = direction.normalized();
    // Written as a negated comparison so that a NaN distance is refused too.
    if (!registered_ || dir.length_sq() == 0 || !(max_distance > 0)) return false;
    // The first query after a step or a frame start pushes moved Transforms to Bullet; later ones
    // reuse that state.
    if (!synced_) sync_transforms();
    const float len = std::min(max_distance, kMaxRayLength);
    const btVector3 from = to_bt(origin), to = to_bt(origin + dir * len);
    ClosestRay cb(QueryFilter{layer_mask, hit_triggers});
    impl_->world.rayTest(from, to, cb);
    if (!cb.collider) return false;
    // Bullet reports a fraction of the ray: 0.2 on a ray of length 50 is a distance of 10.
    fill_hit(out, cb.collider, origin, dir, cb.m_closestHitFraction * len);
    out.normal = to_vec(cb.normal);
    return true;
}

std::size_t PhysicsWorld::raycast_all(Vec3 origin, Vec3 direction, float max_distance,
                                      std::uint32_t layer_mask, std::vector<RaycastHit>& out,
                                      bool hit_triggers) {
    out.clear();
    const Vec3 dir = direction.normalized();
    if (!registered_ || dir.length_sq() == 0 || !(max_distance > 0)) return 0;
    if (!synced_) sync_transforms();
    const float len = std::min(max_distance, kMaxRayLength);
    AllRays cb(QueryFilter{layer_mask, hit_triggers}, out);
    impl_->world.rayTest(to_bt(origin), to_bt(origin + dir * len), cb);
    // Nearest hit of each collider (a mesh or a body reports several), nearest first.
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.collider != b.collider ? a.collider->id() < b.collider->id()
                                        : a.distance < b.distance;
    });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const RaycastHit& a, const RaycastHit& b) {
                              return a.collider == b.collider;
                          }),
              out.end());
    // Equal distances are ordered by id, so the result does not depend on the order in which
    // Bullet found the hits.
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance != b.distance ? a.distance < b.distance
                                        : a.collider->id() < b.collider->id();
    });
    for (RaycastHit& h : out) {
        const Vec3 n = h.normal;
        // Until here the distance field holds a ray fraction. It is passed by value, so
        // overwriting the same hit is fine.
        fill_hit(h, h.collider, origin, dir, h.distance * len);
        h.normal = n;
    }
    return out.size();
}

std::size_t PhysicsWorld::overlap_sphere(Vec3 center, float radius, std::uint32_t layer_mask,
                                         std::vector<Collider*>& out, bool hit_triggers) {
    out.clear();
    if (!registered_ || !(radius > 0)) return 0;
    if (!synced_) sync_transforms();
    Impl& im = *impl_;
    // The probe and its shape are shared by all overlap queries of this world, so radius and
    // transform must both be set before each contactTest.
    im.probe_shape.setUnscaledRadius(radius);
    btTransform t;
    t.setIdentity();
    t.setOrigin(to_bt(center));
    im.probe.setWorldTransform(t);
    SphereOverlap cb(QueryFilter{layer_mask, hit_triggers}, &im.probe, out);
    im.world.contactTest(&im.probe, cb);
    // Sorting by id brings repeats together for std::unique and gives an order that does not
    // depend on pointer values.
    std::sort(out.begin(), out.end(),
              [](const Collider* a, const Collider* b) { return a->id() < b->id(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out.size();
}

}  // namespace engine
