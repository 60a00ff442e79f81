/*
 * Builds the projection and view matrices, converts between viewport and world points, and culls
 * spheres against a frustum. Matrices are stored column by column, with the translation in m[12]
 * to m[14]. The viewport queries work from the lens directly instead of inverting a matrix, and
 * share view_direction() so that they agree with each other. Frustum planes are taken from a
 * finished view-projection matrix, so the same code serves perspective and orthographic views.
 */
#include "platform/render/projection.h"

#include <array>
#include <cmath>

namespace engine {

Mat4 perspective(float fov_y_deg, float aspect, float n, float f) {
    const float t = 1.0f / std::tan(fov_y_deg * kDeg2Rad * 0.5f);
    Mat4 p;
    p.m[0] = t / aspect;
    p.m[5] = t;
    // View z is positive in front of the eye (left-handed), so w = +z.
    p.m[10] = (f + n) / (f - n);
    // Copies view z into w. With n = 1 and f = 3, m[10] = 2 and m[14] = -3: z = 1 gives -1 / 1 =
    // -1, and z = 3 gives 3 / 3 = 1.
    p.m[11] = 1;
    p.m[14] = -2 * f * n / (f - n);
    p.m[15] = 0;
    return p;
}

Mat4 orthographic(float l, float r, float b, float t, float n, float f) {
    Mat4 p;
    p.m[0] = 2 / (r - l);
    p.m[5] = 2 / (t - b);
    p.m[10] = 2 / (f - n);
    // Moves the middle of the box to 0. For l = 0 and r = 10 the scale is 0.2 and the shift -1, so
    // x = 0 lands on -1 and x = 10 on 1. Opposite sides must differ, or the divisions fail.
    p.m[12] = -(r + l) / (r - l);
    p.m[13] = -(t + b) / (t - b);
    p.m[14] = -(f + n) / (f - n);
    return p;
}

Mat4 view_matrix(Vec3 position, Quat rotation) {
    // The inverse of a rotation-translation: rows are the camera's axes.
    const Vec3 r = rotation * Vec3::right();
    const Vec3 u = rotation * Vec3::up();
    const Vec3 f = rotation * Vec3::forward();
    Mat4 v;
    v.m[0] = r.x;
    v.m[4] = r.y;
    v.m[8] = r.z;
    v.m[1] = u.x;
    v.m[5] = u.y;
    v.m[9] = u.z;
    v.m[2] = f.x;
    v.m[6] = f.y;
    v.m[10] = f.z;
    // The eye is subtracted along the camera's own axes, so that `position` itself maps to the
    // origin.
    v.m[12] = -dot(r, position);
    v.m[13] = -dot(u, position);
    v.m[14] = -dot(f, position);
    return v;
}

namespace {
// View-space direction (z = 1) through viewport point (vx, vy).
Vec3 view_direction(const CameraLens& lens, float vx, float vy) {
    // At 90 degrees ty is 1; with aspect 2, viewport point (1, 0.5) gives the direction (2, 0, 1).
    const float ty = std::tan(lens.fov_y_deg * kDeg2Rad * 0.5f);
    return {(vx * 2 - 1) * ty * lens.aspect, (vy * 2 - 1) * ty, 1.0f};
}
}  // namespace

Ray viewport_point_to_ray(const CameraLens& lens, float vx, float vy) {
    const Vec3 d = view_direction(lens, vx, vy);
    Ray ray;
    // The direction is scaled before it is normalized: its z is 1, so multiplying by near_clip
    // lands exactly on the near plane, also away from the centre.
    ray.origin = lens.position + lens.rotation * (d * lens.near_clip);
    ray.direction = (lens.rotation * d).normalized();
    return ray;
}

Vec3 world_to_viewport_point(const CameraLens& lens, Vec3 world) {
    const Vec3 local = lens.rotation.inverse() * (world - lens.position);
    const float ty = std::tan(lens.fov_y_deg * kDeg2Rad * 0.5f);
    // A point in the eye's own plane has no projection; the centre with depth 0 is returned
    // instead of dividing by zero.
    if (std::fabs(local.z) < 1e-9f) return {0.5f, 0.5f, 0};
    const float x = local.x / (local.z * ty * lens.aspect);
    const float y = local.y / (local.z * ty);
    // Behind the camera the division by a negative z mirrors x and y, so check the sign of z
    // before using them.
    return {(x + 1) * 0.5f, (y + 1) * 0.5f, local.z};
}

Vec3 viewport_to_world_point(const CameraLens& lens, Vec3 vp) {
    // vp.z is depth along the view axis, not distance along the ray, which makes this the inverse
    // of world_to_viewport_point().
    return lens.position + lens.rotation * (view_direction(lens, vp.x, vp.y) * vp.z);
}

Frustum Frustum::from_matrix(const Mat4& vp) {
    auto row = [&](int r) {
        return std::array<float, 4>{vp.m[r], vp.m[4 + r], vp.m[8 + r], vp.m[12 + r]};
    };
    const auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum fr;
    // Inside means -w <= x <= w in clip space, and likewise for y and z. The left plane is x + w
    // >= 0, which is row 3 plus row 0; the right one is w - x >= 0, row 3 minus row 0.
    const std::array<float, 4> rows[6] = {
        {r3[0] + r0[0], r3[1] + r0[1], r3[2] + r0[2], r3[3] + r0[3]},
        {r3[0] - r0[0], r3[1] - r0[1], r3[2] - r0[2], r3[3] - r0[3]},
        {r3[0] + r1[0], r3[1] + r1[1], r3[2] + r1[2], r3[3] + r1[3]},
        {r3[0] - r1[0], r3[1] - r1[1], r3[2] - r1[2], r3[3] - r1[3]},
        {r3[0] + r2[0], r3[1] + r2[1], r3[2] + r2[2], r3[3] + r2[3]},
        {r3[0] - r2[0], r3[1] - r2[1], r3[2] - r2[2], r3[3] - r2[3]},
    };
    for (int i = 0; i < 6; ++i) {
        Vec3 n{rows[i][0], rows[i][1], rows[i][2]};
        float len = n.length();
        // Avoids dividing by zero for a degenerate matrix. Otherwise normal and d shrink by the
        // same length, so that plane distances come out in world units.
        if (len < 1e-12f) len = 1;
        fr.planes[i] = {n / len, rows[i][3] / len};
    }
    return fr;
}

bool Frustum::intersects_sphere(Vec3 c, float radius) const {
    for (const Plane& p : planes) {
        // Errs towards keeping: a sphere just outside a corner can pass all six tests, but one
        // that reaches inside is not rejected.
        if (dot(p.normal, c) + p.d < -radius) return false;
    }
    return true;
}

}  // namespace engine
