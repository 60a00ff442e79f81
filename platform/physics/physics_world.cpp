#include "platform/physics/physics_world.h"

#include <algorithm>
#include <utility>

#include "platform/physics/destructible.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_internal.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"

namespace engine {
namespace {

// Which physics world serves which engine world.
std::vector<std::pair<const World*, PhysicsWorld*>>& registry() {
    static std::vector<std::pair<const World*, PhysicsWorld*>> r;
    return r;
}

}  // namespace

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
    if (find(world)) {
        Log::error("physics: this world already has a physics world; the second one is idle");
        return;
    }
    registry().emplace_back(&world, this);
    registered_ = true;
    world.add_system(this);

    Impl& im = *impl_;
    im.world.setGravity(to_bt(gravity_));
    // Static colliders update their bounds only when they move (sync_collider).
    im.world.setForceUpdateAllAabbs(false);
    // A moved collider's new pairs are found once, in the step, rather than at each move.
    im.broadphase.m_deferedcollide = true;
    im.world.getPairCache()->setOverlapFilterCallback(&im.filter);
    im.probe.setCollisionShape(&im.probe_shape);

    // Bodies first, so colliders already in the world join them straight away.
    world.for_each_of_type(type_of<Rigidbody>(), false, [&](Component* c) {
        if (c->is_active_and_enabled()) add_body(*static_cast<Rigidbody*>(c));
    });
    world.for_each_of_type(type_of<Collider>(), false, [&](Component* c) {
        if (c->is_active_and_enabled()) add_collider(*static_cast<Collider*>(c));
    });
}

PhysicsWorld::~PhysicsWorld() {
    if (!registered_) return;
    btDiscreteDynamicsWorld& bw = impl_->world;
    for (Rigidbody* b : bodies_) {
        if (b->body_) bw.removeRigidBody(b->body_.get());
        b->body_.reset();
        b->compound_.reset();
        b->children_.clear();
        b->physics_ = nullptr;
        b->slot_ = -1;
    }
    for (Collider* c : colliders_) {
        if (c->object_) bw.removeCollisionObject(c->object_.get());
        c->object_.reset();
        c->shape_.reset();
        c->shape_dirty_ = true;
        c->attached_ = nullptr;
        c->child_index_ = -1;
        c->physics_ = nullptr;
        c->slot_ = -1;
    }
    colliders_.clear();
    bodies_.clear();
    auto& r = registry();
    r.erase(std::remove_if(r.begin(), r.end(), [&](auto& e) { return e.second == this; }), r.end());
    world_.remove_system(this);
}

PhysicsWorld* PhysicsWorld::find(const World& world) {
    for (auto& [w, p] : registry()) {
        if (w == &world) return p;
    }
    return nullptr;
}

PhysicsWorld* PhysicsWorld::current() {
    World* w = World::current_or_null();
    return w ? find(*w) : nullptr;
}

void PhysicsWorld::set_gravity(Vec3 g) {
    gravity_ = g;
    impl_->world.setGravity(to_bt(g));
    // Bullet only updates awake bodies; sleeping ones get it here and wake to feel it.
    for (Rigidbody* b : bodies_) {
        if (!b->dynamic() || !b->use_gravity_) continue;
        b->body_->setGravity(to_bt(g));
        b->body_->activate(true);
    }
}

std::size_t PhysicsWorld::contact_count() const {
    return impl_->previous.size();
}

// ---- the step --------------------------------------------------------------------------

void PhysicsWorld::begin_frame() {
    synced_ = false;
}

void PhysicsWorld::fixed_step(float dt) {
    if (!registered_ || dt <= 0) return;
    sync_transforms();
    for (Rigidbody* b : bodies_) {
        b->step_start_velocity_ = to_vec(b->body_->getLinearVelocity());
        b->step_start_angular_ = to_vec(b->body_->getAngularVelocity());
    }
    impl_->world.stepSimulation(dt, 0, dt);  // exactly one step of dt
    write_back();
    track_motion(dt);
    gather_contacts();
    synced_ = false;  // fixed_update and update move things before the next query
    report_contacts();
}

void PhysicsWorld::sync_transforms() {
    synced_ = true;
    // Only what some Transform write reached since its last sync is looked at again; the
    // rest keeps the pose Bullet already has.
    const std::uint64_t now = Transform::clock();
    for (Rigidbody* b : bodies_) {
        if (hierarchy_changed_at(b->game_object()) <= b->synced_at_) continue;
        const Pose p = pose_in(b->game_object(), nullptr);
        if (!finite(p)) {
            impl_->report_bad_pose(b->game_object(), "Rigidbody");
            continue;
        }
        b->synced_at_ = now;
        if (p.scale != b->pose_scale_) b->rescaled_at_ = now;  // its parts change size
        b->pose_scale_ = p.scale;
        if (p.position == b->pose_position_ && p.rotation == b->pose_rotation_) continue;
        b->pose_position_ = p.position;
        b->pose_rotation_ = p.rotation;
        teleport(*b);
    }
    // With no object hung elsewhere since the last sync, a part of a body's shape depends
    // only on the Transforms between it and the body (the body's own move is its teleport).
    const bool same_hierarchy = Transform::rehung_count() == synced_rehung_;
    synced_rehung_ = Transform::rehung_count();
    // sync_collider may rebuild bodies but never adds or removes colliders.
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        Collider& c = *colliders_[i];
        const bool part = same_hierarchy && c.attached_ && c.child_index_ >= 0;
        const std::uint64_t changed =
            part ? std::max(changed_below(c.game_object(), c.attached_->game_object()),
                            c.attached_->rescaled_at_)
                 : hierarchy_changed_at(c.game_object());
        if (changed <= c.synced_at_) continue;
        if (sync_collider(c)) c.synced_at_ = now;
    }
    for (Rigidbody* b : impl_->reshaped) {
        b->bounds_dirty_ = false;
        if (!b->body_ || !b->compound_) continue;  // rebuilt meanwhile: bounds are fresh
        b->compound_->recalculateLocalAabb();
        impl_->world.updateSingleAabb(b->body_.get());
        if (!b->is_kinematic_) b->body_->activate();
    }
    impl_->reshaped.clear();
}

void PhysicsWorld::write_back() {
    for (Rigidbody* b : bodies_) {
        if (!b->dynamic() || !b->body_->isActive()) continue;
        const btTransform& t = b->body_->getWorldTransform();
        const Quat q = to_quat(t.getRotation()).normalized();
        const Vec3 p = to_vec(t.getOrigin()) - q * b->center_of_mass_;
        if (!finite(Pose{p, q, {1, 1, 1}}) || !finite(to_vec(b->body_->getLinearVelocity()))) {
            // Blown up (a force that was not a number): back where it was, at rest.
            impl_->report_bad_pose(b->game_object(), "Rigidbody simulation");
            b->body_->setLinearVelocity(btVector3(0, 0, 0));
            b->body_->setAngularVelocity(btVector3(0, 0, 0));
            b->body_->clearForces();
            teleport(*b);
            continue;
        }
        b->transform().set_position_and_rotation(p, q);
        // Read back through the hierarchy so the next sync sees no change.
        const Pose now = pose_in(b->game_object(), nullptr);
        b->pose_position_ = now.position;
        b->pose_rotation_ = now.rotation;
        b->synced_at_ = Transform::clock();
    }
}

void PhysicsWorld::Impl::report_bad_pose(const GameObject& obj, const char* what) {
    if (bad_pose_reports >= 10) return;
    ++bad_pose_reports;
    Log::error("physics: " + std::string(what) + " on " + obj.path() +
               " has a placement that is not a number; it is left where it was");
}

// ---- components coming and going -------------------------------------------------------

void PhysicsWorld::add_collider(Collider& c) {
    if (!registered_ || c.physics_) return;
    c.physics_ = this;
    c.slot_ = static_cast<std::int32_t>(colliders_.size());
    colliders_.push_back(&c);
    // A new collider's shape is dirty from the start; one coming back keeps its shape unless
    // a shape field changed meanwhile.
    attach(c, body_for(c));
}

void PhysicsWorld::remove_collider(Collider& c) {
    if (c.physics_ != this) return;
    // The shape and the collision object stay with the collider, so one that is switched
    // off and on again (a pooled projectile) builds nothing new; a shape field changed in
    // between marks the shape dirty itself.
    detach(c);
    Collider* last = colliders_.back();
    colliders_[c.slot_] = last;
    last->slot_ = c.slot_;
    colliders_.pop_back();
    c.slot_ = -1;
    c.physics_ = nullptr;
}

void PhysicsWorld::collider_changed(Collider& c) {
    if (c.physics_ != this) return;
    c.shape_dirty_ = true;
    detach(c);
    attach(c, body_for(c));
}

void PhysicsWorld::add_body(Rigidbody& b) {
    if (!registered_ || b.physics_) return;
    b.physics_ = this;
    b.slot_ = static_cast<std::int32_t>(bodies_.size());
    bodies_.push_back(&b);
    // Claim the colliders below that now belong to this body rather than to a body above
    // (or to none).
    auto& found = impl_->scratch_colliders;
    found.clear();
    b.game_object().get_components_in_children<Collider>(found);
    std::vector<Rigidbody*> losers;
    for (Collider* c : found) {
        if (c->physics_ != this || c->attached_ == &b || body_for(*c) != &b) continue;
        // Out of the old body's shape; that body is rebuilt below, before this one reuses
        // the collider's shape.
        if (Rigidbody* old = c->attached_) {
            auto& kids = old->children_;
            auto it = std::find(kids.begin(), kids.end(), c);
            if (it != kids.end()) {
                kids.erase(it);
                if (std::find(losers.begin(), losers.end(), old) == losers.end()) {
                    losers.push_back(old);
                }
            }
        }
        if (c->object_) {
            impl_->world.removeCollisionObject(c->object_.get());
            c->object_.reset();
        }
        c->child_index_ = -1;
        c->attached_ = &b;
        if (c->convex() && !c->is_trigger_) b.children_.push_back(c);
    }
    for (Rigidbody* old : losers)
        build_body(*old);
    for (Collider* c : found) {
        if (c->physics_ == this && c->attached_ == &b && !c->object_ &&
            !(c->convex() && !c->is_trigger_)) {
            build_standalone(*c);
        }
    }
    build_body(b);
}

void PhysicsWorld::remove_body(Rigidbody& b) {
    if (b.physics_ != this) return;
    if (b.body_) {
        impl_->wake_around(*b.body_);
        impl_->world.removeRigidBody(b.body_.get());
    }
    b.body_.reset();
    b.compound_.reset();
    Rigidbody* last = bodies_.back();
    bodies_[b.slot_] = last;
    last->slot_ = b.slot_;
    bodies_.pop_back();
    b.slot_ = -1;
    b.physics_ = nullptr;  // body_for no longer finds it
    // Its colliders go to the next body up, or become static. Colliders of an object
    // that is being destroyed stay out until they are disabled themselves.
    b.children_.clear();
    std::vector<Collider*> orphans;
    for (Collider* c : colliders_) {
        if (c->attached_ == &b) orphans.push_back(c);
    }
    for (Collider* c : orphans) {
        if (c->object_) {
            impl_->world.removeCollisionObject(c->object_.get());
            c->object_.reset();
        }
        c->attached_ = nullptr;
        c->child_index_ = -1;
        if (!c->game_object().is_destroying()) attach(*c, body_for(*c));
    }
}

void PhysicsWorld::body_changed(Rigidbody& b) {
    if (b.physics_ == this) build_body(b);
}

// ---- registration ----------------------------------------------------------------------

void register_physics_types() {
    register_types<Collider, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider, Rigidbody,
                   Destructible>();
}

}  // namespace engine
