#include "platform/ui/image_fill.h"

#include <cmath>

namespace engine {
namespace {

struct Mapper {
    Rect r;
    float u0, v0, u1, v1;
    // A point given in the unit square (0..1, y up) of the rectangle.
    UiVertex at(float sx, float sy) const {
        return {{r.x + sx * r.w, r.y + sy * r.h}, {lerpf(u0, u1, sx), lerpf(v1, v0, sy)}};
    }
};

// The point on the square's edge in direction `deg` from the centre (unit square space).
Vec2 edge_point(float deg) {
    float a = deg * kDeg2Rad;
    float dx = std::cos(a), dy = std::sin(a);
    float m = std::max(std::fabs(dx), std::fabs(dy));
    return {0.5f + 0.5f * dx / m, 0.5f + 0.5f * dy / m};
}

}  // namespace

void build_fill(const Rect& r, FillMethod method, float amount, int origin, bool clockwise,
                FillMesh& out, float u0, float v0, float u1, float v1) {
    out.count = 0;
    const float f = clamp01(amount);
    if (f <= 0 || r.w <= 0 || r.h <= 0) return;
    const Mapper m{r, u0, v0, u1, v1};

    if (method == FillMethod::Horizontal || method == FillMethod::Vertical) {
        float x0 = 0, x1 = 1, y0 = 0, y1 = 1;
        if (method == FillMethod::Horizontal) {
            if (origin == 1)
                x0 = 1 - f;
            else
                x1 = f;
        } else {
            if (origin == 1)
                y0 = 1 - f;
            else
                y1 = f;
        }
        UiVertex tl = m.at(x0, y1), tr = m.at(x1, y1), br = m.at(x1, y0), bl = m.at(x0, y0);
        out.add(tl, tr, br);
        out.add(tl, br, bl);
        return;
    }

    // Radial: a fan from the centre through the edge points at the sweep's ends and at every
    // corner it passes. Angles in degrees, counter-clockwise from +x (y up).
    static constexpr float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    const float start = kStart[origin >= 0 && origin < 4 ? origin : 0];
    const float sweep = f * 360.0f;
    const float dir = clockwise ? -1.0f : 1.0f;
    const UiVertex centre = m.at(0.5f, 0.5f);
    Vec2 prev = edge_point(start);
    auto emit = [&](Vec2 next) {
        UiVertex a = m.at(prev.x, prev.y), b = m.at(next.x, next.y);
        // Clockwise on screen, like the canvas's quads.
        if (clockwise) {
            out.add(centre, a, b);
        } else {
            out.add(centre, b, a);
        }
        prev = next;
    };
    // Every origin is a side's middle, so the corners lie 45, 135, 225 and 315 degrees on.
    for (float corner = 45; corner < sweep; corner += 90)
        emit(edge_point(start + dir * corner));
    emit(edge_point(start + dir * sweep));
}

}  // namespace engine
