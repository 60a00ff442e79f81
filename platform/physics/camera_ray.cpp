/*
 * Converts between pixels and world space for a perspective camera; the two functions undo each
 * other in front of it, so both must use the same half-angle tangent, aspect and fallback sizes.
 */
#include "platform/physics/camera_ray.h"

#include <cmath>

namespace engine {

float CameraView::aspect_ratio() const {
    if (aspect > 0) return aspect;
    return screen_size.y > 0 ? screen_size.x / screen_size.y : 1.0f;
}

Ray screen_point_to_ray(const CameraView& view, float x, float y) {
    const float w = view.screen_size.x > 0 ? view.screen_size.x : 1.0f;
    const float h = view.screen_size.y > 0 ? view.screen_size.y : 1.0f;
    const float tan_half = std::tan(view.field_of_view * 0.5f * kDeg2Rad);
    // The point on the plane one unit ahead of the camera.
    Vec3 local{(2.0f * x / w - 1.0f) * tan_half * view.aspect_ratio(),
               (2.0f * y / h - 1.0f) * tan_half, 1.0f};
    Ray r;
    // local.z is 1, so scaling by near_clip lands on the near plane. The centre pixel (640, 400)
    // of 1280 x 800 gives local (0, 0, 1), straight ahead.
    r.origin = view.position + view.rotation * (local * view.near_clip);
    r.direction = (view.rotation * local).normalized();
    return r;
}

Vec3 world_to_screen_point(const CameraView& view, Vec3 world) {
    const Vec3 local = view.rotation.inverse() * (world - view.position);
    const float w = view.screen_size.x > 0 ? view.screen_size.x : 1.0f;
    const float h = view.screen_size.y > 0 ? view.screen_size.y : 1.0f;
    const float tan_half = std::tan(view.field_of_view * 0.5f * kDeg2Rad);
    // At the camera's own depth the divisions below would blow up, so the screen centre is
    // returned.
    if (std::fabs(local.z) < 1e-6f) return {w * 0.5f, h * 0.5f, local.z};
    const float nx = local.x / (local.z * tan_half * view.aspect_ratio());
    const float ny = local.y / (local.z * tan_half);
    return {(nx + 1.0f) * 0.5f * w, (ny + 1.0f) * 0.5f * h, local.z};
}

}  // namespace engine
