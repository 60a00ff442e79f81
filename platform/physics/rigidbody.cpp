/*
 * Passes a component's settings, velocities and forces to a Bullet body that exists only while the
 * physics world simulates it. Enabling registers the component with that world; disabling or
 * destroying it unregisters it. Setters store their value first and then notify the world, so they
 * work at any time. Velocity writes and pushes go straight to Bullet, and are dropped without
 * error when the body is kinematic or not simulated.
 */
#include "platform/physics/rigidbody.h"

#include "platform/physics/physics_internal.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace engine {

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    if (physics_) physics_->remove_body(*this);
}

void Rigidbody::reflect(Reflect<Rigidbody>& r) {
    // These bind the members themselves, not the setters, so a value written through reflection
    // does not reach settings_changed().
    r.field("mass", &Rigidbody::mass_);
    r.field("drag", &Rigidbody::drag_);
    r.field("angular_drag", &Rigidbody::angular_drag_);
    r.field("use_gravity", &Rigidbody::use_gravity_);
    r.field("is_kinematic", &Rigidbody::is_kinematic_);
    r.field("freeze_rotation", &Rigidbody::freeze_rotation_);
}

void Rigidbody::on_enable() {
    if (PhysicsWorld* p = PhysicsWorld::find(world())) p->add_body(*this);
}

void Rigidbody::on_disable() {
    if (physics_) physics_->remove_body(*this);
}

void Rigidbody::settings_changed() {
    // The world is handed only the body, so setters must assign the member before calling this.
    // Outside a world the value simply waits in the member.
    if (physics_) physics_->body_changed(*this);
}

void Rigidbody::set_mass(float m) {
    if (mass_ == m) return;
    mass_ = m;
    settings_changed();
}

void Rigidbody::set_kinematic(bool on) {
    if (is_kinematic_ == on) return;
    is_kinematic_ = on;
    settings_changed();
}

void Rigidbody::set_use_gravity(bool on) {
    if (use_gravity_ == on) return;
    use_gravity_ = on;
    settings_changed();
}

void Rigidbody::set_freeze_rotation(bool on) {
    if (freeze_rotation_ == on) return;
    freeze_rotation_ = on;
    settings_changed();
}

void Rigidbody::set_drag(float d) {
    if (drag_ == d) return;
    drag_ = d;
    settings_changed();
}

void Rigidbody::set_angular_drag(float d) {
    if (angular_drag_ == d) return;
    angular_drag_ = d;
    settings_changed();
}

Vec3 Rigidbody::velocity() const {
    return body_ ? to_vec(body_->getLinearVelocity()) : Vec3{};
}

void Rigidbody::set_velocity(Vec3 v) {
    if (!dynamic()) return;
    body_->setLinearVelocity(to_bt(v));
    // Bullet does not integrate a sleeping body, so without this the new velocity would sit
    // unused.
    body_->activate(true);
}

Vec3 Rigidbody::angular_velocity() const {
    return body_ ? to_vec(body_->getAngularVelocity()) : Vec3{};
}

void Rigidbody::set_angular_velocity(Vec3 w) {
    if (!dynamic()) return;
    // Bullet stores the velocity as given, so locked axes are masked here: a factor of (0, 1, 0)
    // turns (2, 3, 4) into (0, 3, 0).
    body_->setAngularVelocity(to_bt(w) * body_->getAngularFactor());
    body_->activate(true);
}

void Rigidbody::add_force(Vec3 force, ForceMode mode) {
    if (!dynamic()) return;
    btRigidBody& b = *body_;
    const btVector3 f = to_bt(force);
    switch (mode) {
        case ForceMode::Force:
            b.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by mass later, so this cancels it: 3 on a mass of 4 becomes a force
            // of 12 and accelerates by 3.
            b.applyCentralForce(f * b.getMass());
            break;
        case ForceMode::Impulse:
            b.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor());
            break;
    }
    b.activate(true);
}

void Rigidbody::add_relative_force(Vec3 force, ForceMode mode) {
    add_force(transform().rotation() * force, mode);
}

void Rigidbody::add_torque(Vec3 torque, ForceMode mode) {
    if (!dynamic()) return;
    btRigidBody& b = *body_;
    const btVector3 t = to_bt(torque);
    // Needed by Acceleration alone: 10 rad/s² with a step of 0.02 s adds 0.2 rad/s at once.
    const float dt = world().time().fixed_delta_time;
    switch (mode) {
        case ForceMode::Force:
            b.applyTorque(t);
            break;
        case ForceMode::Acceleration:
            // An angular acceleration over one step, whatever the inertia.
            b.setAngularVelocity(b.getAngularVelocity() + t * dt * b.getAngularFactor());
            break;
        case ForceMode::Impulse:
            b.applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor());
            break;
    }
    b.activate(true);
}

void Rigidbody::add_relative_torque(Vec3 torque, ForceMode mode) {
    add_torque(transform().rotation() * torque, mode);
}

void Rigidbody::add_force_at_position(Vec3 force, Vec3 position, ForceMode mode) {
    if (!dynamic()) return;
    btRigidBody& b = *body_;
    const btVector3 f = to_bt(force);
    // Bullet wants the point as a world-axis offset from the centre of mass; a zero offset gives
    // no spin.
    const btVector3 rel = to_bt(position) - b.getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            b.applyForce(f, rel);
            break;
        case ForceMode::Acceleration:
            // The mass cancels for the linear motion only; the spin still depends on inertia.
            b.applyForce(f * b.getMass(), rel);
            break;
        case ForceMode::Impulse:
            b.applyImpulse(f, rel);
            break;
        case ForceMode::VelocityChange:
            b.applyImpulse(f * b.getMass(), rel);
            break;
    }
    b.activate(true);
}

void Rigidbody::add_explosion_force(float force, Vec3 position, float radius,
                                    float upwards_modifier, ForceMode mode) {
    if (!dynamic()) return;
    const Vec3 com = world_center_of_mass();
    const float d = distance(com, position);
    if (radius > 0 && d > radius) return;
    // With radius 10, a distance of 2.5 gives 0.75. The return above keeps this from going
    // negative.
    const float falloff = radius > 0 ? 1.0f - d / radius : 1.0f;
    // Lowering the blast changes only the direction; the falloff uses the true position.
    Vec3 dir = com - (position - Vec3::up() * upwards_modifier);
    // A blast right at the centre has no direction to normalise, so it pushes up.
    dir = dir.length_sq() > 1e-12f ? dir.normalized() : Vec3::up();
    add_force(dir * (force * falloff), mode);
}

Vec3 Rigidbody::world_center_of_mass() const {
    if (body_) return to_vec(body_->getCenterOfMassPosition());
    return transform().position() + transform().rotation() * center_of_mass_;
}

bool Rigidbody::is_sleeping() const {
    // A body that Bullet has merely marked as ready to sleep still counts as awake.
    return body_ && !is_kinematic_ && body_->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::wake_up() {
    if (dynamic()) body_->activate(true);
}

}  // namespace engine
