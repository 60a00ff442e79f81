// The geometry of filled images: radial sweeps cover the right share of the circle from
// the right side, in the right direction; bars cover the right share of their length.

#include "platform/ui/image_fill.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui_fixture.h"

namespace uitest {
namespace {

float cross2(Vec2 a, Vec2 b, Vec2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool covered(const FillMesh& m, Vec2 p) {
    for (int i = 0; i + 2 < m.count; i += 3) {
        Vec2 a = m.v[i].p, b = m.v[i + 1].p, c = m.v[i + 2].p;
        float d1 = cross2(a, b, p), d2 = cross2(b, c, p), d3 = cross2(c, a, p);
        bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

// The share of directions around the centre that the fill covers (sampled at 720 angles
// on a circle inside the rectangle, in its unit-square space).
float covered_share(const FillMesh& m, const Rect& r) {
    int hits = 0;
    const int n = 720;
    for (int i = 0; i < n; ++i) {
        float a = (static_cast<float>(i) + 0.5f) / n * 2 * kPi;
        Vec2 p{r.x + r.w * (0.5f + 0.4f * std::cos(a)), r.y + r.h * (0.5f + 0.4f * std::sin(a))};
        hits += covered(m, p) ? 1 : 0;
    }
    return static_cast<float>(hits) / n;
}

Vec2 at_angle(const Rect& r, float deg) {
    float a = deg * kDeg2Rad;
    return {r.x + r.w * (0.5f + 0.3f * std::cos(a)), r.y + r.h * (0.5f + 0.3f * std::sin(a))};
}

TEST(RadialFill, CoversTheFillAmountOfTheCircleEitherWay) {
    const Rect square{0, 0, 100, 100};
    const Rect wide{10, 20, 200, 80};  // a stretched ring still fills by angle
    for (const Rect& r : {square, wide}) {
        for (bool clockwise : {true, false}) {
            for (float amount : {0.0f, 0.25f, 0.5f, 1.0f, 0.6f}) {
                FillMesh m;
                build_fill(r, FillMethod::Radial360, amount, 0, clockwise, m);
                EXPECT_NEAR(covered_share(m, r), amount, 1.5f / 720)
                    << amount << (clockwise ? " clockwise" : " counter-clockwise");
                if (amount == 0) {
                    EXPECT_EQ(m.count, 0);
                }
                // Every triangle turns clockwise on screen, like the canvas's quads.
                for (int i = 0; i + 2 < m.count; i += 3) {
                    EXPECT_LE(cross2(m.v[i].p, m.v[i + 1].p, m.v[i + 2].p), 0);
                }
            }
        }
    }
}

TEST(RadialFill, StartsAtItsOriginAndTurnsTheChosenWay) {
    const Rect r{0, 0, 100, 100};
    struct Case {
        int origin;
        bool clockwise;
        float inside_deg, outside_deg;  // directions from the centre, counter-clockwise from +x
    };
    const Case cases[] = {
        {0, true, -135, -45},   // from the bottom, clockwise: the bottom-left quarter
        {0, false, -45, -135},  // from the bottom the other way: the bottom-right quarter
        {1, true, -45, 45},     // from the right, clockwise
        {2, true, 45, 135},     // from the top, clockwise: the top-right quarter
        {3, false, -135, 135},  // from the left, counter-clockwise: the bottom-left quarter
    };
    for (const Case& c : cases) {
        FillMesh m;
        build_fill(r, FillMethod::Radial360, 0.25f, c.origin, c.clockwise, m);
        EXPECT_TRUE(covered(m, at_angle(r, c.inside_deg))) << c.origin << " " << c.clockwise;
        EXPECT_FALSE(covered(m, at_angle(r, c.outside_deg))) << c.origin << " " << c.clockwise;
    }
}

TEST(RadialFill, TextureCoordinatesFollowThePositions) {
    const Rect r{100, 50, 200, 100};
    FillMesh m;
    build_fill(r, FillMethod::Radial360, 0.7f, 2, true, m);
    ASSERT_GT(m.count, 0);
    for (int i = 0; i < m.count; ++i) {
        EXPECT_NEAR(m.v[i].uv.x, (m.v[i].p.x - r.x) / r.w, 1e-5f);
        EXPECT_NEAR(m.v[i].uv.y, 1 - (m.v[i].p.y - r.y) / r.h, 1e-5f);  // rows run downwards
    }
}

TEST(BarFill, CoversItsShareFromTheOriginSide) {
    const Rect r{0, 0, 100, 50};
    struct Case {
        FillMethod method;
        int origin;
        Vec2 inside, outside;
    };
    const Case cases[] = {
        {FillMethod::Horizontal, 0, {29, 25}, {31, 25}},  // from the left
        {FillMethod::Horizontal, 1, {71, 25}, {69, 25}},  // from the right
        {FillMethod::Vertical, 0, {50, 14}, {50, 16}},    // from the bottom
        {FillMethod::Vertical, 1, {50, 36}, {50, 34}},    // from the top
    };
    for (const Case& c : cases) {
        FillMesh m;
        build_fill(r, c.method, 0.3f, c.origin, true, m);
        EXPECT_EQ(m.count, 6);
        EXPECT_TRUE(covered(m, c.inside));
        EXPECT_FALSE(covered(m, c.outside));
    }
}

class FilledImage : public UiTest {};

TEST_F(FilledImage, DrawsTheFanIntoTheOverlay) {
    GameObject& c = canvas();
    Image& bar = image(c, "Zoom", {640, 400}, {200, 200});
    bar.image_type = ImageType::Filled;
    bar.fill_amount = 0.5f;  // past two corners: three triangles
    frames(1);
    EXPECT_EQ(overlay_canvas().vertices().size(), 9u);
    bar.fill_amount = 0;
    frames(1);
    EXPECT_TRUE(overlay_canvas().vertices().empty());
}

}  // namespace
}  // namespace uitest
