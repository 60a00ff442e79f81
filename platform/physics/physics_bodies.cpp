// Building and keeping up to date the Bullet objects behind colliders and bodies.
//
// A collider is either a child of its body's compound shape (solid primitives under a
// Rigidbody) or a collision object of its own ("standalone": static colliders, triggers,
// meshes). Any change of membership rebuilds the body at once; there is no deferred work,
// so Bullet never sees a shape that is gone.

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_internal.h"
#include "platform/scene/log.h"

namespace engine {
namespace {

// Volume of a shape's bounds, as the weight of a compound child in the centre of mass.
float bounds_volume(const btCollisionShape& s) {
    btVector3 mn, mx;
    btTransform id;
    id.setIdentity();
    s.getAabb(id, mn, mx);
    const btVector3 e = mx - mn;
    return std::max(e.x() * e.y() * e.z(), 1e-6f);
}

// Bullet's damping takes off a fraction per second; the drag divides by (1 + drag x dt)
// each step. The same loss over one step of dt.
float damping_for(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

class WakeSleepers : public btBroadphaseAabbCallback {
  public:
    explicit WakeSleepers(const btCollisionObject& self) : self_(self) {}
    bool process(const btBroadphaseProxy* proxy) override {
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (co != &self_ && co->getUserIndex() == kKindBody && !co->isStaticOrKinematicObject() &&
            !co->isActive()) {
            co->activate(true);
        }
        return true;
    }

  private:
    const btCollisionObject& self_;
};

}  // namespace

void PhysicsWorld::Impl::wake_around(const btCollisionObject& co) {
    btVector3 mn, mx;
    co.getCollisionShape()->getAabb(co.getWorldTransform(), mn, mx);
    const btVector3 pad(0.05f, 0.05f, 0.05f);
    WakeSleepers cb(co);
    broadphase.aabbTest(mn - pad, mx + pad, cb);
}

Rigidbody* PhysicsWorld::body_for(const Collider& c) const {
    for (const GameObject* o = &c.game_object(); o; o = o->parent()) {
        auto* b = o->get_component<Rigidbody>();
        if (b && b->physics_ == this) return b;
    }
    return nullptr;
}

void PhysicsWorld::attach(Collider& c, Rigidbody* body) {
    c.attached_ = body;
    c.child_index_ = -1;
    if (body && c.convex() && !c.is_trigger_) {
        body->children_.push_back(&c);
        build_body(*body);
    } else {
        build_standalone(c);
    }
}

void PhysicsWorld::detach(Collider& c) {
    if (Rigidbody* b = c.attached_) {
        auto& kids = b->children_;
        auto it = std::find(kids.begin(), kids.end(), &c);
        if (it != kids.end()) {
            kids.erase(it);
            c.attached_ = nullptr;
            c.child_index_ = -1;
            build_body(*b);  // before the collider's shape may change
        }
    }
    if (c.object_) {
        impl_->wake_around(*c.object_);
        impl_->world.removeCollisionObject(c.object_.get());
        c.spare_object_ = std::move(c.object_);  // taken again when it comes back
    }
    c.attached_ = nullptr;
    c.child_index_ = -1;
}

void PhysicsWorld::build_standalone(Collider& c) {
    if (c.object_) {
        impl_->wake_around(*c.object_);
        impl_->world.removeCollisionObject(c.object_.get());
        c.spare_object_ = std::move(c.object_);
    }
    const GameObject* root = nullptr;
    Pose w = pose_in(c.game_object(), nullptr, &root);
    if (!finite(w)) {
        impl_->report_bad_pose(c.game_object(), "Collider");
        w = Pose{};  // placed properly once its Transform is sane again
    }
    c.seen_parent_ = c.game_object().parent();
    c.seen_root_ = root;
    if (!c.shape_ || c.shape_dirty_ || w.scale != c.built_scale_) {
        c.shape_ = c.make_shape(abs_vec(w.scale));
        c.built_scale_ = w.scale;
        c.inner_radius_ = c.inner_radius(abs_vec(w.scale));
        c.shape_dirty_ = false;
    }
    if (!c.shape_) return;  // nothing usable; the reason was logged
    if (c.attached_ && !c.convex() && !c.is_trigger_ && !c.attached_->is_kinematic_) {
        Log::warning("physics: the mesh on " + c.game_object().path() +
                     " follows its Rigidbody but is not part of its shape; use box, sphere "
                     "or capsule colliders on simulated bodies");
    }

    const Vec3 pos = w.position + w.rotation * scale(c.center_, w.scale);
    // A collider switched off and on again (a pooled projectile) takes back its own object.
    std::unique_ptr<btCollisionObject> co =
        c.spare_object_ ? std::move(c.spare_object_) : std::make_unique<btCollisionObject>();
    co->setCollisionShape(c.shape_.get());
    co->setUserIndex(kKindCollider);
    co->setUserPointer(&c);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.is_trigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    co->setCollisionFlags(flags);
    const btTransform t = to_bt(pos, w.rotation);
    co->setWorldTransform(t);
    co->setInterpolationWorldTransform(t);
    // Static colliders sleep except on steps when they are new or moved (see sync and
    // gather_contacts): two sleeping ones keep their contact state without being tested.
    co->forceActivationState(ACTIVE_TAG);
    impl_->world.addCollisionObject(co.get(), btBroadphaseProxy::DefaultFilter,
                                    btBroadphaseProxy::AllFilter);
    c.object_ = std::move(co);
    c.pose_position_ = c.last_position_ = pos;
    c.pose_rotation_ = c.last_rotation_ = w.rotation;
    c.velocity_ = {};
}

void PhysicsWorld::build_body(Rigidbody& b) {
    Impl& im = *impl_;
    btVector3 lin(0, 0, 0), ang(0, 0, 0);
    bool had_motion = false;
    if (b.body_) {
        lin = b.body_->getLinearVelocity();
        ang = b.body_->getAngularVelocity();
        had_motion = !b.is_kinematic_;
        im.world.removeRigidBody(b.body_.get());
        b.body_.reset();
    }
    b.compound_.reset();

    const GameObject& self = b.game_object();
    Pose bp = pose_in(self, nullptr);
    if (!finite(bp)) {
        impl_->report_bad_pose(self, "Rigidbody");
        bp = Pose{};
    }
    b.pose_position_ = bp.position;
    b.pose_rotation_ = bp.rotation;
    b.pose_scale_ = bp.scale;

    // Child placements in the body's frame, then the centre of mass from their volumes.
    Vec3 weighted;
    float total = 0;
    float smallest = 0;
    for (Collider* c : b.children_) {
        const GameObject* root = nullptr;
        Pose rel = pose_in(c->game_object(), &self, &root);
        if (!finite(rel)) rel = Pose{};
        c->seen_parent_ = c->game_object().parent();
        c->seen_root_ = root;
        const Vec3 lossy = scale(rel.scale, bp.scale);
        if (!c->shape_ || c->shape_dirty_ || lossy != c->built_scale_) {
            c->shape_ = c->make_shape(abs_vec(lossy));
            c->built_scale_ = lossy;
            c->inner_radius_ = c->inner_radius(abs_vec(lossy));
            c->shape_dirty_ = false;
        }
        c->pose_position_ = scale(bp.scale, rel.position) + rel.rotation * scale(c->center_, lossy);
        c->pose_rotation_ = rel.rotation;
        if (!c->shape_) continue;
        const float v = bounds_volume(*c->shape_);
        weighted += c->pose_position_ * v;
        total += v;
        if (c->inner_radius_ > 0 && (smallest == 0 || c->inner_radius_ < smallest)) {
            smallest = c->inner_radius_;
        }
    }
    const Vec3 com = total > 0 ? weighted / total : Vec3{};
    b.center_of_mass_ = com;

    auto compound = std::make_unique<btCompoundShape>();
    for (Collider* c : b.children_) {
        c->child_index_ = -1;
        if (!c->shape_) continue;
        c->child_index_ = compound->getNumChildShapes();
        compound->addChildShape(to_bt(c->pose_position_ - com, c->pose_rotation_), c->shape_.get());
        c->last_position_ = bp.position + bp.rotation * c->pose_position_;
        c->last_rotation_ = bp.rotation * c->pose_rotation_;
        c->velocity_ = {};
    }
    // Compound indices follow children_; drop shapeless ones so the two stay aligned.
    b.children_.erase(std::remove_if(b.children_.begin(), b.children_.end(),
                                     [](Collider* c) { return c->child_index_ < 0; }),
                      b.children_.end());

    const float mass = b.is_kinematic_ ? 0.0f : std::max(b.mass_, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (mass > 0 && compound->getNumChildShapes() > 0) {
        compound->calculateLocalInertia(mass, inertia);
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
    auto body = std::make_unique<btRigidBody>(info);
    body->setUserIndex(kKindBody);
    body->setUserPointer(&b);
    const btTransform t = to_bt(bp.position + bp.rotation * com, bp.rotation);
    body->setWorldTransform(t);
    body->setInterpolationWorldTransform(t);
    if (smallest > 0) {
        // Bullet's own sweep for fast bodies, so they do not tunnel through thin walls.
        body->setCcdMotionThreshold(smallest);
        body->setCcdSweptSphereRadius(smallest * 0.8f);
    }
    b.body_ = std::move(body);
    b.compound_ = std::move(compound);
    configure_body(b);
    im.world.addRigidBody(b.body_.get(), btBroadphaseProxy::DefaultFilter,
                          btBroadphaseProxy::AllFilter);
    if (had_motion && !b.is_kinematic_) {
        b.body_->setLinearVelocity(lin);
        b.body_->setAngularVelocity(ang);
    }
}

void PhysicsWorld::configure_body(Rigidbody& b) {
    btRigidBody& body = *b.body_;
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.is_kinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.forceActivationState(b.is_kinematic_ ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    if (b.use_gravity_ && !b.is_kinematic_) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(to_bt(gravity_));
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    const float dt = world_.time().fixed_delta_time;
    body.setDamping(damping_for(b.drag_, dt), damping_for(b.angular_drag_, dt));
    body.setAngularFactor(b.freeze_rotation_ ? 0.0f : 1.0f);
}

void PhysicsWorld::teleport(Rigidbody& b) {
    if (!b.body_) return;
    const btTransform t =
        to_bt(b.pose_position_ + b.pose_rotation_ * b.center_of_mass_, b.pose_rotation_);
    b.body_->setWorldTransform(t);
    // A kinematic body keeps its previous placement so the step derives its velocity.
    if (!b.is_kinematic_) {
        b.body_->setInterpolationWorldTransform(t);
        b.body_->activate(true);
    }
    impl_->world.updateSingleAabb(b.body_.get());
}

bool PhysicsWorld::sync_collider(Collider& c) {
    const GameObject& o = c.game_object();
    Rigidbody* b = c.attached_;
    const bool in_compound = b && c.child_index_ >= 0;
    const GameObject* root = nullptr;
    bool reached = true;
    const Pose p = pose_in(o, in_compound ? &b->game_object() : nullptr, &root, &reached);
    if (!finite(p)) {
        impl_->report_bad_pose(o, "Collider");
        return false;
    }
    if (o.parent() != c.seen_parent_ || root != c.seen_root_ || !reached) {
        // Moved in the hierarchy: it may now belong to another body, or to none.
        c.seen_parent_ = o.parent();
        c.seen_root_ = root;
        if (body_for(c) != c.attached_ || !reached) {
            detach(c);
            attach(c, body_for(c));
            return true;
        }
    }
    if (in_compound) {
        const Vec3 lossy = scale(p.scale, b->pose_scale_);
        if (lossy != c.built_scale_) {
            build_body(*b);
            return true;
        }
        const Vec3 pos = scale(b->pose_scale_, p.position) + p.rotation * scale(c.center_, lossy);
        if (pos == c.pose_position_ && p.rotation == c.pose_rotation_) return true;
        c.pose_position_ = pos;
        c.pose_rotation_ = p.rotation;
        // The body's bounds are brought up to date once, after all its children moved.
        b->compound_->updateChildTransform(c.child_index_,
                                           to_bt(pos - b->center_of_mass_, p.rotation), false);
        if (!b->bounds_dirty_) {
            b->bounds_dirty_ = true;
            impl_->reshaped.push_back(b);
        }
        return true;
    }
    if (!c.object_) return true;  // no usable shape
    if (p.scale != c.built_scale_) {
        build_standalone(c);
        return true;
    }
    const Vec3 pos = p.position + p.rotation * scale(c.center_, p.scale);
    if (pos == c.pose_position_ && p.rotation == c.pose_rotation_) return true;
    c.pose_position_ = pos;
    c.pose_rotation_ = p.rotation;
    c.object_->setWorldTransform(to_bt(pos, p.rotation));
    c.object_->forceActivationState(ACTIVE_TAG);  // tested against other statics this step
    impl_->world.updateSingleAabb(c.object_.get());
    return true;
}

}  // namespace engine
