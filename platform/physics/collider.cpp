/*
 * Turns collider fields into Bullet shapes and keeps the physics world told of changes. Enabling a
 * collider adds it to its world's PhysicsWorld, if there is one; disabling or destroying it takes
 * it out. A setter that changes a value calls shape_changed(), which marks the shape stale and
 * notifies the physics world. make_shape() computes the geometry from the current fields and the
 * absolute scale it is given, with spheres and capsules taking their radius from inner_radius().
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <atomic>

#include "platform/physics/physics_internal.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace engine {
namespace {

// Floor for half extents and radii, so a zero size or scale still gives Bullet a shape with some
// thickness.
constexpr float kMinExtent = 1e-4f;

// Atomic, so colliders built on different threads still get different ids.
std::uint32_t next_collider_id() {
    static std::atomic<std::uint32_t> next{1};
    return next++;
}

// Said once per run, since otherwise each collider enabled without a physics world would repeat
// it.
void note_missing_physics() {
    static bool said = false;
    if (said) return;
    said = true;
    Log::warning(
        "physics: colliders are enabled in a world without a PhysicsWorld; "
        "they join one when it is created");
}

float max3(Vec3 v) {
    return std::max({v.x, v.y, v.z});
}
float min3(Vec3 v) {
    return std::min({v.x, v.y, v.z});
}

}  // namespace

// ---- Collider --------------------------------------------------------------------------

Collider::Collider() : id_(next_collider_id()) {}

Collider::~Collider() {
    if (physics_) physics_->remove_collider(*this);
}

void Collider::reflect(Reflect<Collider>& r) {
    r.field("is_trigger", &Collider::is_trigger_);
    r.field("center", &Collider::center_);
}

void Collider::on_enable() {
    if (PhysicsWorld* p = PhysicsWorld::find(world())) {
        p->add_collider(*this);
    } else {
        note_missing_physics();
    }
}

void Collider::on_disable() {
    if (physics_) physics_->remove_collider(*this);
}

void Collider::set_trigger(bool on) {
    if (is_trigger_ == on) return;
    is_trigger_ = on;
    shape_changed();
}

void Collider::set_center(Vec3 c) {
    if (center_ == c) return;
    center_ = c;
    shape_changed();
}

void Collider::shape_changed() {
    // Set even with no physics world, so the change is not lost if the collider joins one later.
    shape_dirty_ = true;
    if (physics_) physics_->collider_changed(*this);
}

// ---- BoxCollider -----------------------------------------------------------------------

void BoxCollider::reflect(Reflect<BoxCollider>& r) {
    r.base<Collider>();
    r.field("size", &BoxCollider::size_);
}

void BoxCollider::set_size(Vec3 s) {
    if (size_ == s) return;
    size_ = s;
    shape_changed();
}

std::unique_ptr<btCollisionShape> BoxCollider::make_shape(Vec3 scale_abs) const {
    // btBoxShape takes half extents: size (2, 4, 0) at scale 1 gives (1, 2, 0), and the floor then
    // lifts z to 0.0001. A negative size acts as its positive.
    const Vec3 half = scale(abs_vec(size_), scale_abs) * 0.5f;
    auto box = std::make_unique<btBoxShape>(
        to_bt({std::max(half.x, kMinExtent), std::max(half.y, kMinExtent),
               std::max(half.z, kMinExtent)}));
    return box;
}

float BoxCollider::inner_radius(Vec3 scale_abs) const {
    return min3(scale(abs_vec(size_), scale_abs)) * 0.5f;
}

// ---- SphereCollider --------------------------------------------------------------------

void SphereCollider::reflect(Reflect<SphereCollider>& r) {
    r.base<Collider>();
    r.field("radius", &SphereCollider::radius_);
}

void SphereCollider::set_radius(float r) {
    if (radius_ == r) return;
    radius_ = r;
    shape_changed();
}

std::unique_ptr<btCollisionShape> SphereCollider::make_shape(Vec3 scale_abs) const {
    return std::make_unique<btSphereShape>(std::max(inner_radius(scale_abs), kMinExtent));
}

// A Bullet sphere has one radius and cannot be stretched per axis, so the largest scale wins:
// radius 0.5 at scale (1, 2, 3) gives 1.5.
float SphereCollider::inner_radius(Vec3 scale_abs) const {
    return std::fabs(radius_) * max3(scale_abs);
}

// ---- CapsuleCollider -------------------------------------------------------------------

void CapsuleCollider::reflect(Reflect<CapsuleCollider>& r) {
    r.base<Collider>();
    r.field("radius", &CapsuleCollider::radius_);
    r.field("height", &CapsuleCollider::height_);
    r.field("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::set_radius(float r) {
    if (radius_ == r) return;
    radius_ = r;
    shape_changed();
}

void CapsuleCollider::set_height(float h) {
    if (height_ == h) return;
    height_ = h;
    shape_changed();
}

void CapsuleCollider::set_direction(int axis) {
    if (direction_ == axis) return;
    direction_ = axis;
    shape_changed();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::make_shape(Vec3 scale_abs) const {
    // axis() already replaces a bad direction with 1; this test just reports it, on each build of
    // the shape.
    if (direction_ != axis()) {
        Log::warning("CapsuleCollider on " + game_object().path() + ": direction " +
                     std::to_string(direction_) + " is not 0, 1 or 2; using 1 (Y)");
    }
    const int a = axis();
    const float along = a == 0 ? scale_abs.x : (a == 1 ? scale_abs.y : scale_abs.z);
    const float radius = std::max(inner_radius(scale_abs), kMinExtent);
    // Bullet's capsule height is the straight part between the caps; a capsule shorter
    // than its width is a ball.
    const float straight = std::max(std::fabs(height_) * along - 2.0f * radius, 0.0f);
    // Radius 0.5 and height 2 along Y at scale (2, 5, 3) give radius 1.5 and a straight part of 10
    // - 3 = 7. With a Y scale of 1 it would be 2 - 3, held at 0: a ball.
    switch (a) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(radius, straight);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(radius, straight);
        default:
            return std::make_unique<btCapsuleShape>(radius, straight);
    }
}

float CapsuleCollider::inner_radius(Vec3 scale_abs) const {
    const int a = axis();
    // The two axes across the capsule widen it, not the one along it; the larger is used because
    // the cross-section has to stay round.
    const float across = a == 0   ? std::max(scale_abs.y, scale_abs.z)
                         : a == 1 ? std::max(scale_abs.x, scale_abs.z)
                                  : std::max(scale_abs.x, scale_abs.y);
    return std::fabs(radius_) * across;
}

}  // namespace engine
