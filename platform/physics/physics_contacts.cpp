// Contact reporting. After each step the touching pairs are gathered from Bullet's contact
// manifolds plus the sweeps of fast colliders, sorted by their colliders' ids and compared
// with the previous step's: new pairs enter, missing pairs exit.

#include <algorithm>
#include <utility>

#include "platform/physics/physics_internal.h"

namespace engine {
namespace {

// Contacts closer than this count as touching (resting contacts hover around zero).
constexpr float kContactOffset = 0.01f;
// A collider moving farther than this in one step was placed, not moved: no sweep.
constexpr float kMaxSweep = 100.0f;

// One party to a possible contact. `simulated` is true when the Bullet object is a Rigidbody's own
// compound. A trigger or concave mesh attached to a body keeps an object of its own, so it has
// `body` set but `simulated` false.
struct Side {
    const Rigidbody* body = nullptr;
    const GameObject* object = nullptr;
    bool trigger = false;
    bool simulated = false;
};

// Fills the side from the object's user index, which says how to cast the user pointer. Objects
// tagged with neither kind return false and leave `s` as it was, so callers must test the result
// first.
bool side_of(const btCollisionObject* co, Side& s) {
    switch (co->getUserIndex()) {
        case kKindCollider: {
            auto* c = static_cast<const Collider*>(co->getUserPointer());
            s = {c->attached_rigidbody(), &c->game_object(), c->is_trigger(), false};
            return true;
        }
        case kKindBody: {
            auto* b = static_cast<const Rigidbody*>(co->getUserPointer());
            s = {b, &b->game_object(), false, true};
            return true;
        }
        default:
            return false;
    }
}

// Collects every collider a fast collider's shape meets along its path.
class SweepCollector : public btCollisionWorld::ConvexResultCallback {
  public:
    SweepCollector(PhysicsWorld::Impl& im, const Collider& mover, const btCollisionObject* self)
        : im_(im), mover_(mover), self_(self) {}

    // Overriding this replaces Bullet's group and mask test with the rule the broadphase filter
    // applies, so sweeps and ordinary contacts agree on which objects count.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return co != self_ && PhysicsWorld::Impl::wants_objects(self_, co);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normal_in_world) override {
        // For a compound, Bullet passes the child index in m_triangleIndex with a shape part of
        // -1; on a mesh the same field is a triangle. Without a child index, -1 lets child_of fall
        // back to a body's sole collider.
        const int child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1
                              ? r.m_localShapeInfo->m_triangleIndex
                              : -1;
        const Collider* other = collider_of(r.m_hitCollisionObject, child);
        if (other && PhysicsWorld::Impl::wants_colliders(mover_, *other)) {
            // add_pair wants a world-space normal, so one given in the hit object's frame is
            // rotated by that object's basis first.
            const btVector3 n =
                normal_in_world
                    ? r.m_hitNormalLocal
                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            im_.add_pair(mover_, *other, to_vec(r.m_hitPointLocal), to_vec(n), 1);
        }
        return m_closestHitFraction;  // keep going: everything along the path counts
    }

  private:
    PhysicsWorld::Impl& im_;
    const Collider& mover_;
    const btCollisionObject* self_;
};

// A body asleep on a static collider that code moved wakes up, so it falls or is pushed.
void wake_if_moved_under(const btCollisionObject* mover, const btCollisionObject* other) {
    // Colliders without a body are put back to sleep at the end of gather_contacts, so an active
    // one here has been moved since. The caller tries both orders, because either object of a
    // manifold may be the mover.
    if (mover->getUserIndex() != kKindCollider || !mover->isActive()) return;
    if (!mover->hasContactResponse()) return;  // a trigger holds nothing up
    if (other->getUserIndex() != kKindBody || other->isActive()) return;
    if (other->isStaticOrKinematicObject()) return;
    const_cast<btCollisionObject*>(other)->activate(true);
}

}  // namespace

// With this callback installed, Bullet asks it instead of comparing filter groups when it is about
// to add an overlapping pair.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    return PhysicsWorld::Impl::wants_objects(static_cast<btCollisionObject*>(p0->m_clientObject),
                                             static_cast<btCollisionObject*>(p1->m_clientObject));
}

bool PhysicsWorld::Impl::wants_objects(const btCollisionObject* a, const btCollisionObject* b) {
    Side sa, sb;
    if (!a || !b || !side_of(a, sa) || !side_of(b, sb)) return false;
    // The null test matters: two colliders without a body both have a null `body` and must not
    // pass for parts of the same one.
    if (sa.body && sa.body == sb.body) return false;
    if (sa.object == sb.object) return false;
    // A body without children has no collider to name in a pair. `simulated` implies `body` is
    // set, so the dereference holds.
    if (sa.simulated && sa.body->children_.empty()) return false;
    if (sb.simulated && sb.body->children_.empty()) return false;
    // Two static solids never touch; anything with a trigger or a body may.
    return sa.trigger || sb.trigger || sa.simulated || sb.simulated;
}

// Repeats the object test per collider, since a compound stands for several. A negative child
// index means the collider is not part of the simulated shape: a concave mesh attached to a body
// counts as static against a plain box, and the pair is refused.
bool PhysicsWorld::Impl::wants_colliders(const Collider& a, const Collider& b) {
    if (&a == &b) return false;
    if (a.attached_ && a.attached_ == b.attached_) return false;
    if (&a.game_object() == &b.game_object()) return false;
    const bool sim_a = a.attached_ && a.child_index_ >= 0;
    const bool sim_b = b.attached_ && b.child_index_ >= 0;
    return a.is_trigger_ || b.is_trigger_ || sim_a || sim_b;
}

// Velocity at a point is v + w x r, with r measured from the centre of mass. With v = (3,0,0), w =
// (0,0,2) and r = (1,0,0), the result is (3,2,0). A collider outside a simulated shape gets the
// velocity track_motion measured, the same at every point.
Vec3 PhysicsWorld::Impl::velocity_of(const Collider& c, Vec3 point) {
    const Rigidbody* b = c.attached_;
    if (b && c.child_index_ >= 0 && b->body_) {
        const Vec3 r = point - to_vec(b->body_->getCenterOfMassPosition());
        if (b->is_kinematic_) {
            return to_vec(b->body_->getVelocityInLocalPoint(to_bt(r)));
        }
        // A dynamic body has already bounced off by now; report how it came in.
        return b->step_start_velocity_ + cross(b->step_start_angular_, r);
    }
    return c.velocity_;
}

void PhysicsWorld::Impl::add_pair(const Collider& a, const Collider& b, Vec3 point,
                                  Vec3 normal_toward_a, std::uint8_t source) {
    const Collider* x = &a;
    const Collider* y = &b;
    Vec3 n = normal_toward_a;
    // Ordering by id gives a pair the same key whichever way round it was found, which the
    // comparison between steps relies on. The normal flips with the swap so that it still points
    // toward `a`.
    if (x->id_ > y->id_) {
        std::swap(x, y);
        n = -n;
    }
    ContactPair p;
    // The lower id fills the high half: ids 7 and 3 give (3 << 32) | 7. The cast must come before
    // the shift, to make it a 64-bit one.
    p.key = (static_cast<std::uint64_t>(x->id_) << 32) | y->id_;
    // Pairs outlive the step in `previous`, and their objects may be destroyed meanwhile, so they
    // hold references to resolve later rather than pointers.
    p.a = ObjectRef(&x->game_object());
    p.b = ObjectRef(&y->game_object());
    if (x->attached_ && &x->attached_->game_object() != &x->game_object()) {
        p.body_a = ObjectRef(&x->attached_->game_object());
    }
    if (y->attached_ && &y->attached_->game_object() != &y->game_object()) {
        p.body_b = ObjectRef(&y->attached_->game_object());
    }
    p.trigger = x->is_trigger_ || y->is_trigger_;
    p.source = source;
    p.point = point;
    p.normal = n;
    p.velocity_a = velocity_of(*x, point);
    p.velocity_b = velocity_of(*y, point);
    current.push_back(p);
}

// Runs after the step and before gather_contacts, which uses both the velocities and the movers
// set here.
void PhysicsWorld::track_motion(float dt) {
    Impl& im = *impl_;
    im.movers.clear();
    const float inv_dt = dt > 0 ? 1.0f / dt : 0.0f;
    for (Collider* c : colliders_) {
        if (!c->shape_) continue;
        btTransform now;
        if (c->object_) {
            now = c->object_->getWorldTransform();
        } else if (c->attached_ && c->child_index_ >= 0 && c->attached_->body_) {
            // A child's transform is relative to its body, so its world pose is the product of the
            // two.
            now = c->attached_->body_->getWorldTransform() *
                  c->attached_->compound_->getChildTransform(c->child_index_);
        } else {
            continue;
        }
        const Vec3 pos = to_vec(now.getOrigin());
        const Vec3 moved = pos - c->last_position_;
        c->velocity_ = moved * inv_dt;
        const float d2 = moved.length_sq();
        const float r = c->inner_radius_;
        // A collider that moves less than its inner radius still overlaps its old place, so it is
        // not swept. With r = 0.5, a move of 0.6 is swept (0.36 > 0.25) and one of 0.4 is not
        // (0.16). Squared lengths avoid the root.
        if (c->convex() && r > 0 && d2 > r * r && d2 < kMaxSweep * kMaxSweep) {
            im.movers.push_back({c, to_bt(c->last_position_, c->last_rotation_), now});
        }
        // Must follow the push above, which takes the old pose as the start of the sweep.
        c->last_position_ = pos;
        c->last_rotation_ = to_quat(now.getRotation());
    }
}

void PhysicsWorld::gather_contacts() {
    Impl& im = *impl_;
    im.current.clear();

    const int manifolds = im.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = im.dispatcher.getManifoldByIndexInternal(i);
        // Comes before the check for points: a manifold can exist with none while the bounds
        // overlap, and a floor that has just dropped away must still wake what lay on it.
        wake_if_moved_under(m->getBody0(), m->getBody1());
        wake_if_moved_under(m->getBody1(), m->getBody0());
        const int n = m->getNumContacts();
        if (n == 0) continue;
        int best = 0;
        for (int k = 1; k < n; ++k) {
            // Negative distance means penetration, so the smallest is the deepest. Of 0.02, -0.003
            // and 0.005 the second is chosen; if even the deepest exceeds the offset, the pair is
            // not touching.
            if (m->getContactPoint(k).getDistance() < m->getContactPoint(best).getDistance()) {
                best = k;
            }
        }
        const btManifoldPoint& pt = m->getContactPoint(best);
        if (pt.getDistance() > kContactOffset) continue;
        const Collider* a = collider_of(m->getBody0(), pt.m_index0);
        const Collider* b = collider_of(m->getBody1(), pt.m_index1);
        if (!a || !b || !Impl::wants_colliders(*a, *b)) continue;
        const Vec3 point = to_vec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        // Bullet's normal on B points toward A, which matches passing body 0's collider first.
        im.add_pair(*a, *b, point, to_vec(pt.m_normalWorldOnB), 0);
    }

    for (const Mover& mv : im.movers) {
        const Collider& c = *mv.collider;
        const btCollisionObject* self =
            c.object_ ? c.object_.get() : static_cast<btCollisionObject*>(c.attached_->body_.get());
        SweepCollector sweep(im, c, self);
        // The cast to a convex shape holds because track_motion queues convex colliders only.
        im.world.convexSweepTest(static_cast<const btConvexShape*>(c.shape_.get()), mv.from, mv.to,
                                 sweep);
    }

    // Static colliders that moved were awake for this step only.
    for (Collider* c : colliders_) {
        // Has to wait until the manifold loop is done, since wake_if_moved_under tells a moved
        // collider by its being active.
        if (c->object_ && c->object_->getActivationState() != ISLAND_SLEEPING) {
            c->object_->forceActivationState(ISLAND_SLEEPING);
        }
    }

    // Source is the second sort key because std::unique keeps the first of equal keys: a manifold
    // contact (0) thus beats a sweep hit (1) for the same pair.
    std::sort(im.current.begin(), im.current.end(), [](const ContactPair& x, const ContactPair& y) {
        return x.key != y.key ? x.key < y.key : x.source < y.source;
    });
    im.current.erase(
        std::unique(im.current.begin(), im.current.end(),
                    [](const ContactPair& x, const ContactPair& y) { return x.key == y.key; }),
        im.current.end());

    // Begun and ended pairs, in key order.
    im.events.clear();
    const auto& prev = im.previous;
    const auto& cur = im.current;
    std::size_t i = 0, j = 0;
    // Merges two lists sorted by unique key. With previous keys {2, 5} and current {5, 9}, 2
    // exits, 5 produces no event and 9 enters. An exit carries the data of the last step in which
    // the pair touched.
    while (i < prev.size() || j < cur.size()) {
        if (j == cur.size() || (i < prev.size() && prev[i].key < cur[j].key)) {
            im.events.push_back({prev[i++], false});
        } else if (i == prev.size() || cur[j].key < prev[i].key) {
            im.events.push_back({cur[j++], true});
        } else {
            ++i;
            ++j;
        }
    }
    // This step's pairs become the baseline for the next, and the old storage is kept for reuse.
    std::swap(im.previous, im.current);
}

void PhysicsWorld::report_contacts() {
    Impl& im = *impl_;
    // Handlers may create, move or destroy things; the event list itself stays put.
    for (std::size_t e = 0; e < im.events.size(); ++e) {
        const ContactEvent& ev = im.events[e];
        const ContactPair& p = ev.pair;
        auto deliver = [&](ObjectRef self, ObjectRef self_body, ObjectRef other, Vec3 normal,
                           Vec3 relative) {
            // The collider's own object hears first, then its body's object if that is a different
            // one. References are resolved again on each pass because the first handler may have
            // destroyed any of them.
            for (ObjectRef who : {self, self_body}) {
                GameObject* r = world_.resolve(who);
                GameObject* o = world_.resolve(other);
                if (!r || !o || !world_.resolve(self)) return;
                if (p.trigger) {
                    world_.dispatch_trigger(*r, *o, ev.enter);
                } else {
                    const Collision col{other, p.point, normal, relative};
                    world_.dispatch_collision(*r, col, ev.enter);
                }
            }
        };
        if (!world_.resolve(p.a) || !world_.resolve(p.b)) continue;  // one of them is gone
        deliver(p.a, p.body_a, p.b, p.normal, p.velocity_a - p.velocity_b);
        // The other side gets the mirrored view: the normal points toward the receiver and the
        // velocity is its own minus the other's. Speeds of 3 and 1 along x give 2 to `a` and -2 to
        // `b`.
        deliver(p.b, p.body_b, p.a, -p.normal, p.velocity_b - p.velocity_a);
    }
    im.events.clear();
}

}  // namespace engine
