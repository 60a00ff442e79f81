// Camera math in the game's frame: Y up, +Z forward, X right, left-handed.

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/projection.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace {

using engine::Mat4;
using engine::Quat;
using engine::Vec3;

// Clip-space point divided by w.
Vec3 project(const Mat4& m, Vec3 p) {
    const float x = m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12];
    const float y = m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13];
    const float z = m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14];
    const float w = m.m[3] * p.x + m.m[7] * p.y + m.m[11] * p.z + m.m[15];
    return {x / w, y / w, z / w};
}

void expect_near(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

struct ScreenSize {
    ScreenSize(int w, int h) {
        engine::Screen::width = w;
        engine::Screen::height = h;
    }
    ~ScreenSize() {
        engine::Screen::width = 1280;
        engine::Screen::height = 800;
    }
};

TEST(Projection, MapsTheViewVolumeOntoClipSpace) {
    // 90 degrees vertically at aspect 2: the frustum's top edge rises one unit per unit of
    // depth, its right edge two.
    const Mat4 p = engine::perspective(90, 2, 1, 100);
    struct Case {
        Vec3 view, ndc;
    } cases[] = {
        {{0, 0, 1}, {0, 0, -1}},      // the near plane's centre
        {{0, 0, 100}, {0, 0, 1}},     // the far plane's centre
        {{0, 10, 10}, {0, 1, 0}},     // top edge (depth is checked below)
        {{20, 0, 10}, {1, 0, 0}},     // right edge: +X is right on screen
        {{-2, -1, 1}, {-1, -1, -1}},  // bottom-left of the near plane
    };
    for (const Case& c : cases) {
        const Vec3 n = project(p, c.view);
        EXPECT_NEAR(n.x, c.ndc.x, 1e-5f) << c.view.x << "," << c.view.y << "," << c.view.z;
        EXPECT_NEAR(n.y, c.ndc.y, 1e-5f);
        if (c.view.z == 1 || c.view.z == 100) {
            EXPECT_NEAR(n.z, c.ndc.z, 1e-5f);
        }
    }
    // Depth grows with distance in front of the eye.
    EXPECT_LT(project(p, {0, 0, 5}).z, project(p, {0, 0, 50}).z);
}

TEST(Projection, OrthographicBoxCornersLandOnTheClipCube) {
    const Mat4 o = engine::orthographic(-4, 2, -1, 3, 10, 20);
    expect_near(project(o, {-4, -1, 10}), {-1, -1, -1});
    expect_near(project(o, {2, 3, 20}), {1, 1, 1});
    expect_near(project(o, {-1, 1, 15}), {0, 0, 0});
}

TEST(ViewMatrix, PutsTheCameraAtTheOriginLookingAlongPlusZ) {
    // Turned 90 degrees about Y the camera looks along +X; its right is -Z.
    const Vec3 eye{1, 2, 3};
    const Quat turn = Quat::euler(0, 90, 0);
    const Mat4 v = engine::view_matrix(eye, turn);
    expect_near(v.transform_point(eye), {0, 0, 0});
    expect_near(v.transform_point(eye + Vec3{5, 0, 0}), {0, 0, 5});
    expect_near(v.transform_point(eye + Vec3{0, 0, -2}), {2, 0, 0});
    expect_near(v.transform_point(eye + Vec3{0, 3, 0}), {0, 3, 0});
    // It is the inverse of the camera's placement, whatever the turn.
    const Quat any = Quat::euler(25, -130, 10);
    const Mat4 round = engine::view_matrix(eye, any) * Mat4::trs(eye, any, Vec3::one());
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(round.m[i], Mat4::identity().m[i], 1e-5f) << i;
}

TEST(CameraRays, ScreenPointsRoundTripThroughTheWorld) {
    ScreenSize screen(800, 400);
    engine::World w;
    auto& o = w.create("cam");
    o.transform().set_position({3, 1, -2});
    o.transform().set_rotation(Quat::euler(20, 35, 0));
    auto* cam = o.add_component<engine::Camera>();
    cam->field_of_view = 50;

    // The screen centre looks straight ahead; the ray starts on the near plane.
    const engine::Ray mid = cam->screen_point_to_ray({400, 200, 0});
    expect_near(mid.direction, o.transform().forward());
    expect_near(mid.origin, o.transform().position() + o.transform().forward() * cam->near_clip);

    // Pixels have a bottom-left origin: a higher y looks more upward, a higher x more right.
    const engine::Ray up = cam->screen_point_to_ray({400, 390, 0});
    const engine::Ray right = cam->screen_point_to_ray({790, 200, 0});
    EXPECT_GT(dot(up.direction, o.transform().up()), 0.3f);
    EXPECT_GT(dot(right.direction, o.transform().right()), 0.3f);
    // The top edge is half the vertical field of view from the centre.
    const engine::Ray top = cam->screen_point_to_ray({400, 400, 0});
    EXPECT_NEAR(std::acos(dot(top.direction, mid.direction)) * engine::kRad2Deg, 25, 1e-2f);

    for (Vec3 px : {Vec3{0, 0, 0}, Vec3{800, 400, 0}, Vec3{123, 321, 0}, Vec3{610, 45, 0}}) {
        const engine::Ray r = cam->screen_point_to_ray(px);
        const Vec3 far_point = r.point(40);
        const Vec3 back = cam->world_to_screen_point(far_point);
        EXPECT_NEAR(back.x, px.x, 1e-2f);
        EXPECT_NEAR(back.y, px.y, 1e-2f);
        // Depth along the view axis: at most the distance along an off-centre ray.
        EXPECT_GT(back.z, 20);
        EXPECT_LT(back.z, 40.5f);
        expect_near(cam->screen_to_world_point({px.x, px.y, back.z}), far_point, 1e-3f);
    }
    // Behind the camera reads as a negative distance.
    EXPECT_LT(cam->world_to_screen_point(o.transform().position() - o.transform().forward()).z, 0);
}

TEST(Frustum, KeepsWhatTheCameraCanSeeAndDropsTheRest) {
    const Mat4 vp =
        engine::perspective(60, 1.5f, 0.5f, 100) * engine::view_matrix({0, 0, 0}, Quat::identity());
    const auto f = engine::Frustum::from_matrix(vp);
    struct Case {
        Vec3 c;
        float r;
        bool seen;
    } cases[] = {
        {{0, 0, 10}, 1, true},     // ahead
        {{0, 0, -10}, 1, false},   // behind
        {{0, 0, -1}, 2, true},     // behind but reaching past the near plane
        {{0, 0, 150}, 10, false},  // past the far plane
        {{40, 0, 10}, 1, false},   // far to the right
        {{9, 0, 10}, 1, true},     // at the right edge (half-width ~8.7 at depth 10)
        {{0, 30, 10}, 1, false},   // above
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.intersects_sphere(c.c, c.r), c.seen) << c.c.x << "," << c.c.y << "," << c.c.z;
    }
}

}  // namespace
