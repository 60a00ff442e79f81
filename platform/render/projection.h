#pragma once
// Camera math in the game's frame: Y up, X right, +Z forward (left-handed). A camera looks
// along its local +Z; clip space is OpenGL's (depth -1 at the near plane, +1 at the far
// one). Screen points are in pixels with the origin at the bottom-left, as touches are
// reported; viewport points run 0..1 the same way.

#include "platform/scene/math.h"

namespace engine {

// Vertical field of view in degrees, width / height.
Mat4 perspective(float fov_y_deg, float aspect, float near_clip, float far_clip);
// Box from (left, bottom, near) to (right, top, far) in view space.
Mat4 orthographic(float left, float right, float bottom, float top, float near_clip,
                  float far_clip);
// World to view for an eye at `position` turned by `rotation` (scale ignored).
Mat4 view_matrix(Vec3 position, Quat rotation);

// A perspective camera's placement and lens, enough for its screen queries.
struct CameraLens {
    Vec3 position;
    Quat rotation;
    float fov_y_deg = 60;
    float aspect = 1.6f;
    float near_clip = 0.3f;
    float far_clip = 1000;
};

// Ray from the near plane through viewport point (vx, vy).
Ray viewport_point_to_ray(const CameraLens& lens, float vx, float vy);
// (vx, vy, distance along the view axis); z < 0 when the point is behind the camera.
Vec3 world_to_viewport_point(const CameraLens& lens, Vec3 world);
// The world point at viewport (vx, vy) and `depth` units in front of the camera.
Vec3 viewport_to_world_point(const CameraLens& lens, Vec3 viewport);

struct Plane {
    Vec3 normal;  // unit, pointing inside
    float d = 0;  // dot(normal, p) + d >= 0 inside
};

// The six planes of a view-projection matrix (left, right, bottom, top, near, far).
struct Frustum {
    Plane planes[6];
    static Frustum from_matrix(const Mat4& view_proj);
    bool intersects_sphere(Vec3 center, float radius) const;
};

}  // namespace engine
