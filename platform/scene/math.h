/*
 * Provides the vector, colour, quaternion, ray and matrix values that the game computes with,
 * cheap operations inline. Rotations start from an axis and angle, Euler angles or a direction,
 * are combined with `*`, where the right operand acts first, and are applied to a vector with `*`
 * again or carried into a Mat4. The plain operators check nothing, so dividing by zero is left to
 * the caller to avoid.
 */
#pragma once
// Small vector math for the game: Y up, X right, Z forward (left-handed, as the game's
// content is authored). Angles in degrees at the API, radians inside.

#include <algorithm>
#include <cmath>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    // Any index other than 0 or 1 reads z; there is no range check.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float length_sq() const { return x * x + y * y + z * z; }
    // A vector too short to have a direction gives zero instead of a division by zero, so callers
    // can test the result, as look_rotation() does.
    Vec3 normalized() const {
        float l = length();
        return l > 1e-12f ? *this / l : Vec3{};
    }
    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
};

constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
constexpr float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Swapping the arguments flips the sign; cross(up, forward) is right, the order look_rotation()
// uses.
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline float distance(Vec3 a, Vec3 b) {
    return (a - b).length();
}
// t is not clamped, so values outside [0, 1] run past the ends.
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
// Returns `to` itself once it is within reach, so repeated calls settle there without
// overshooting: with a step of 3 towards x = 10, x goes 0, 3, 6, 9, 10.
inline Vec3 move_towards(Vec3 from, Vec3 to, float max_step) {
    Vec3 d = to - from;
    float l = d.length();
    if (l <= max_step || l < 1e-9f) return to;
    return from + d / l * max_step;
}
// NaN fails both tests and comes back unchanged.
constexpr float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
constexpr float lerpf(float a, float b, float t) {
    return a + (b - a) * t;
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quat&) const = default;

    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    // Half the angle is stored because rotating a vector applies the quaternion twice, once on
    // each side: 90 degrees about Y gives (0, 0.7071, 0, 0.7071). The axis need not have unit
    // length, but it must have a direction.
    static Quat angle_axis(float degrees, Vec3 axis) {
        Vec3 n = axis.normalized();
        float h = degrees * kDeg2Rad * 0.5f;
        float s = std::sin(h);
        return {n.x * s, n.y * s, n.z * s, std::cos(h)};
    }
    // Rotation by z, then x, then y degrees (the content's Euler convention).
    static Quat euler(float x_deg, float y_deg, float z_deg) {
        return angle_axis(y_deg, Vec3::up()) * angle_axis(x_deg, Vec3::right()) *
               angle_axis(z_deg, Vec3::forward());
    }
    static Quat euler(Vec3 e) { return euler(e.x, e.y, e.z); }
    // Rotation whose forward (+Z) looks along `forward` with `up` kept as near as possible.
    static Quat look_rotation(Vec3 forward, Vec3 up = Vec3::up());

    constexpr Quat operator*(Quat q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // Expanded form of q * v * inverse(q), with fewer multiplications than two full products; it
    // holds only for unit length. For euler(0, 90, 0) and v = (0, 0, 1), t is (1.414, 0, 0) and
    // the result is (1, 0, 0).
    constexpr Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = cross(u, v) * 2.0f;
        return v + t * w + cross(u, t);
    }
    constexpr Quat inverse() const { return {-x, -y, -z, w}; }  // unit quaternions only
    // Repeated products drift off unit length through rounding; this restores it, and gives
    // identity when the length is too small to divide by.
    Quat normalized() const {
        float l = std::sqrt(x * x + y * y + z * z + w * w);
        return l > 1e-12f ? Quat{x / l, y / l, z / l, w / l} : identity();
    }
    // Euler angles in degrees, each in [0, 360), matching euler().
    Vec3 euler_angles() const;
};

// For unit quaternions the magnitude is the cosine of half the angle between the rotations; a
// negative sign tells slerp() to flip one of them.
constexpr float dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
Quat slerp(Quat a, Quat b, float t);
// Angle in degrees between two rotations.
float angle_between(Quat a, Quat b);

// A half-line for cameras and ray casts.
struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    // Because `direction` has unit length, `distance` is in the same units as `origin`; a negative
    // value gives a point behind it.
    Vec3 point(float distance) const { return origin + direction * distance; }
};

// Column-major 4x4 matrix (OpenGL layout): m[col * 4 + row].
struct Mat4 {
    // Starts as identity, which inverse() relies on for a singular matrix; translation sits in
    // m[12] to m[14].
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Mat4 identity() { return {}; }
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);
    Mat4 operator*(const Mat4& o) const;
    Vec3 transform_point(Vec3 p) const;
    Vec3 transform_vector(Vec3 v) const;
    Mat4 inverse() const;
};

// Degrees wrapped to (-180, 180].
inline float wrap_angle(float deg) {
    // fmod leaves a value strictly between -360 and 360, so one correction is enough: 270 becomes
    // -90, and -180 becomes 180.
    deg = std::fmod(deg, 360.0f);
    if (deg > 180.0f) deg -= 360.0f;
    if (deg <= -180.0f) deg += 360.0f;
    return deg;
}

}  // namespace engine
