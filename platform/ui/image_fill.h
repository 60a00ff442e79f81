#pragma once
// The part of a rectangle a filled image shows, as triangles with texture coordinates.
// Radial fills sweep `amount` x 360 degrees around the centre from the origin's side
// (bottom, right, top, left), clockwise on screen or not; the angle is measured in the
// picture's own square space, so a stretched ring picture still fills evenly.

#include <array>

#include "platform/ui/ui_geometry.h"
#include "platform/ui/ui_painter.h"
#include "platform/ui/ui_types.h"

namespace engine {

struct FillMesh {
    std::array<UiVertex, 24> v;  // triangles, three vertices each
    int count = 0;               // vertices used
    void add(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
        v[static_cast<std::size_t>(count++)] = a;
        v[static_cast<std::size_t>(count++)] = b;
        v[static_cast<std::size_t>(count++)] = c;
    }
};

// `uv` is the picture's part of the texture: (u0, v0) at the top-left corner, (u1, v1) at the
// bottom-right one.
void build_fill(const Rect& r, FillMethod method, float amount, int origin, bool clockwise,
                FillMesh& out, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);

}  // namespace engine
