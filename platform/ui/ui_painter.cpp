/*
 * Turns rectangles and triangles in local units into canvas geometry. Points are mapped to y-up
 * screen pixels, cut to the clip rectangle in that space, and flipped to the canvas's y-down space
 * only at the end. An axis-aligned quad stays a quad and is clipped by arithmetic; other shapes go
 * through triangles and polygon clipping.
 */
#include "platform/ui/ui_painter.h"

namespace engine {
namespace {

CanvasVertex lerp_vertex(const CanvasVertex& a, const CanvasVertex& b, float t) {
    return {lerpf(a.x, b.x, t), lerpf(a.y, b.y, t), lerpf(a.u, b.u, t), lerpf(a.v, b.v, t),
            lerpf(a.r, b.r, t), lerpf(a.g, b.g, t), lerpf(a.b, b.b, t), lerpf(a.a, b.a, t)};
}

// Keeps the part of a convex polygon where side(v) >= 0 (Sutherland-Hodgman, one edge).
template <class Side>
int clip_polygon(const CanvasVertex* in, int n, CanvasVertex* out, Side side) {
    // The two buffers must be distinct. One pass adds at most one vertex to a convex polygon, so a
    // triangle has at most 7 after four edges.
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const CanvasVertex& a = in[i];
        const CanvasVertex& b = in[(i + 1) % n];
        float sa = side(a), sb = side(b);
        if (sa >= 0) out[m++] = a;
        // The signs differ here, so the divisor cannot be zero. With sa = 2 and sb = -6 the cut
        // lies at t = 0.25.
        if ((sa >= 0) != (sb >= 0)) out[m++] = lerp_vertex(a, b, sa / (sa - sb));
    }
    return m;
}

}  // namespace

void UiPainter::quad(const Affine2& m, const Rect& r, Color c, const Texture* tex, float u0,
                     float v0, float u1, float v1) {
    if (r.w <= 0 || r.h <= 0) return;
    if (m.axis_aligned()) {
        Vec2 lo = m.apply({r.x, r.y}), hi = m.apply({r.xmax(), r.ymax()});
        if (has_clip_) {
            float x0 = std::max(lo.x, clip_.x), y0 = std::max(lo.y, clip_.y);
            float x1 = std::min(hi.x, clip_.xmax()), y1 = std::min(hi.y, clip_.ymax());
            // Leaving here also guarantees that w and h below are positive divisors.
            if (x1 <= x0 || y1 <= y0) return;
            // Texture coordinates follow the cut edges.
            float w = hi.x - lo.x, h = hi.y - lo.y;
            // A quad from x = 0 to 100 cut at 25 starts at a quarter of its u range.
            float nu0 = lerpf(u0, u1, (x0 - lo.x) / w), nu1 = lerpf(u0, u1, (x1 - lo.x) / w);
            // v0 belongs to the top edge, so v is measured down from hi.y.
            float nv0 = lerpf(v0, v1, (hi.y - y1) / h), nv1 = lerpf(v0, v1, (hi.y - y0) / h);
            lo = {x0, y0};
            hi = {x1, y1};
            u0 = nu0;
            u1 = nu1;
            v0 = nv0;
            v1 = nv1;
        }
        canvas_.quad(lo.x, screen_h_ - hi.y, hi.x - lo.x, hi.y - lo.y, c, tex, u0, v0, u1, v1);
        return;
    }
    // Both halves share the diagonal from top left to bottom right and run clockwise.
    UiVertex tl{{r.x, r.ymax()}, {u0, v0}}, tr{{r.xmax(), r.ymax()}, {u1, v0}};
    UiVertex br{{r.xmax(), r.y}, {u1, v1}}, bl{{r.x, r.y}, {u0, v1}};
    triangle(m, tl, tr, br, c, tex);
    triangle(m, tl, br, bl, c, tex);
}

void UiPainter::triangle(const Affine2& m, const UiVertex& a, const UiVertex& b, const UiVertex& c,
                         Color col, const Texture* tex) {
    CanvasVertex v[3];
    const UiVertex* src[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        Vec2 p = m.apply(src[i]->p);
        v[i] = {p.x, p.y, src[i]->uv.x, src[i]->uv.y, col.r, col.g, col.b, col.a};
    }
    emit_screen_triangle(v, tex);
}

void UiPainter::emit_screen_triangle(const CanvasVertex* v, const Texture* tex) {
    // Vertices arrive in y-up screen pixels.
    CanvasVertex poly[12], tmp[12];
    int n = 3;
    for (int i = 0; i < 3; ++i)
        poly[i] = v[i];
    if (has_clip_) {
        const Rect c = clip_;
        // The passes alternate between the buffers; after the fourth the result is back in poly.
        n = clip_polygon(poly, n, tmp, [&](const CanvasVertex& p) { return p.x - c.x; });
        n = clip_polygon(tmp, n, poly, [&](const CanvasVertex& p) { return c.xmax() - p.x; });
        n = clip_polygon(poly, n, tmp, [&](const CanvasVertex& p) { return p.y - c.y; });
        n = clip_polygon(tmp, n, poly, [&](const CanvasVertex& p) { return c.ymax() - p.y; });
        if (n < 3) return;
    }
    for (int i = 0; i < n; ++i)
        poly[i].y = screen_h_ - poly[i].y;
    // A fan from the first vertex covers the polygon because it is convex: 5 vertices give 3
    // triangles.
    for (int i = 1; i + 1 < n; ++i)
        canvas_.triangle(poly[0], poly[i], poly[i + 1], tex);
}

}  // namespace engine
