#pragma once
// The gun's ray through a screen point of a camera view, against the physics world. Kept
// apart from the camera code: the physics and render modules each declare a Ray.

#include "platform/scene/math.h"
#include "platform/scene/object_ref.h"

namespace game {

struct AimView {
    engine::Vec3 position;
    engine::Quat rotation;
    float field_of_view = 60;
    float near_clip = 0.3f;
};

struct AimHit {
    engine::Vec3 ray_origin;  // on the near plane
    engine::Vec3 point;
    engine::ObjectRef object;
};

// False when nothing within `range` was hit (or there is no physics world); the ray's
// origin is filled in either way.
bool cast_aim_ray(const AimView& view, engine::Vec2 screen_point, float range,
                  std::uint32_t layer_mask, AimHit& out);

}  // namespace game
