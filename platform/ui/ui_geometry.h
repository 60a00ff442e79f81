#pragma once
// Screen-space geometry of the widgets. Layout works in the y-up space phones report
// touches in (pixels, bottom-left origin); only the painter turns it into the canvas's
// top-left origin.

#include <algorithm>
#include <cmath>

#include "platform/scene/math.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // x, y: the bottom-left corner
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}
    constexpr float xmax() const { return x + w; }
    constexpr float ymax() const { return y + h; }
    constexpr Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    constexpr bool contains(Vec2 p) const {
        return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
    }
    constexpr bool operator==(const Rect&) const = default;
    static Rect intersect(const Rect& a, const Rect& b) {
        float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        float x1 = std::min(a.xmax(), b.xmax()), y1 = std::min(a.ymax(), b.ymax());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
};

// A 2D affine map: p' = (a x + c y + tx, b x + d y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    constexpr Vec2 apply_vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    constexpr Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine2 inverse() const {
        float det = a * d - b * c;
        if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // Screen pixels per local unit (the mean of the two axes' stretch).
    float uniform_scale() const { return std::sqrt(std::fabs(a * d - b * c)); }
    constexpr bool axis_aligned() const { return b == 0 && c == 0 && a > 0 && d > 0; }

    static constexpr Affine2 translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static constexpr Affine2 scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    // Counter-clockwise on screen for positive degrees (y up).
    static Affine2 rotate(float degrees) {
        float r = degrees * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
};

// Where a widget sits: its rectangle in its own units (the pivot at the origin) and the map
// from those units to screen pixels.
struct UiFrame {
    Affine2 to_screen;
    Rect rect;

    // The axis-aligned screen bounds of the rectangle.
    Rect screen_bounds() const {
        Vec2 p[4] = {to_screen.apply({rect.x, rect.y}), to_screen.apply({rect.xmax(), rect.y}),
                     to_screen.apply({rect.xmax(), rect.ymax()}),
                     to_screen.apply({rect.x, rect.ymax()})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Vec2& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    bool contains_screen_point(Vec2 p) const { return rect.contains(to_screen.inverse().apply(p)); }
    Vec2 screen_center() const { return to_screen.apply(rect.center()); }
};

}  // namespace engine
