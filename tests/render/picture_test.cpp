// Pictures drawn on a real OpenGL context (SDL's offscreen driver): the sky turning, fog,
// sunlight and shadows, the overlay canvas, batching, and a weapon camera drawn over the
// world. Each test builds a small scene, draws one frame and checks colours where the
// camera math says each thing is.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "gl_harness.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/image_io.h"
#include "platform/render/lighting.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/world.h"

// Memory Mesa's driver keeps until the process ends is not the game's to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libgallium\nleak:libEGL_mesa.so\nleak:libGLX_mesa.so\n"
           "leak:libglapi.so\nleak:libLLVM\nleak:libEGL.so\nleak:libGLdispatch.so\n";
}

namespace {

using namespace engine;
using render_test::GlHarness;
using render_test::luma;
using render_test::near;
using render_test::Rgb;

constexpr Color kFront{0.9f, 0.1f, 0.1f};  // the sky around +Z
constexpr Color kRight{0.1f, 0.8f, 0.1f};  // around +X
constexpr Color kBack{0.1f, 0.1f, 0.9f};
constexpr Color kLeft{0.9f, 0.9f, 0.1f};  // around -X

// A panorama whose quarters face +Z, +X, -Z and -X (the centre column faces +Z).
Texture* quartered_sky() {
    const int w = 64, h = 16;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4));
    for (int x = 0; x < w; ++x) {
        const float azimuth = (static_cast<float>(x) + 0.5f) / w * 360.0f - 180.0f;
        const Color c = azimuth >= -45 && azimuth < 45     ? kFront
                        : azimuth >= 45 && azimuth < 135   ? kRight
                        : azimuth >= -135 && azimuth < -45 ? kLeft
                                                           : kBack;
        for (int y = 0; y < h; ++y) {
            std::uint8_t* p = &px[static_cast<std::size_t>((y * w + x) * 4)];
            p[0] = static_cast<std::uint8_t>(c.r * 255);
            p[1] = static_cast<std::uint8_t>(c.g * 255);
            p[2] = static_cast<std::uint8_t>(c.b * 255);
            p[3] = 255;
        }
    }
    return TextureLibrary::instance().add("test_quartered_sky", w, h, std::move(px));
}

MeshRenderer& mesh(World& w, const char* name, PrimitiveType type, Vec3 at, Vec3 size, Color c) {
    GameObject& o = w.create(name);
    o.transform().set_position(at);
    o.transform().set_local_scale(size);
    auto* r = o.add_component<MeshRenderer>();
    r->mesh = type;
    r->material.color = c;
    return *r;
}

// Top-left pixel of a world point seen by `cam`.
void pixel_of(const Camera& cam, Vec3 world, int& x, int& y) {
    const Vec3 s = cam.world_to_screen_point(world);
    x = static_cast<int>(std::lround(s.x));
    y = Screen::height - 1 - static_cast<int>(std::lround(s.y));
}

Color mix(Color fog, Color lit, float f) {
    return {fog.r + (lit.r - fog.r) * f, fog.g + (lit.g - fog.g) * f, fog.b + (lit.b - fog.b) * f};
}

Color times(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k};
}

struct Scene {
    World world;
    Camera* cam = nullptr;
    Light* sun = nullptr;
    RenderSettings* settings = nullptr;
    Vec3 to_light;  // unit, toward the sun
    Color ground{0.3f, 0.6f, 0.3f};
    Color fog{0.7f, 0.4f, 0.8f};
    float ambient = 0.2f;

    Scene() {
        GameObject& c = world.create("Main Camera");
        c.set_tag("MainCamera");
        c.transform().set_position({0, 2.5f, -4});
        c.transform().look_at({0, 1, 6});
        cam = c.add_component<Camera>();
        cam->far_clip = 2000;

        GameObject& s = world.create("Sun");
        const Vec3 travel = Vec3{0.6f, -0.5f, 0.3f}.normalized();
        to_light = -travel;
        s.transform().set_rotation(Quat::look_rotation(travel));
        sun = s.add_component<Light>();
        sun->color = Color::white();

        settings = world.create("RenderSettings").add_component<RenderSettings>();
        settings->skybox = std::make_shared<SkyMaterial>();
        settings->skybox->main_texture = quartered_sky();
        settings->ambient_light = {ambient, ambient, ambient, 1};
        settings->fog = true;
        settings->fog_color = fog;
        settings->fog_mode = FogMode::Exponential;
        settings->fog_density = 0.04f;

        mesh(world, "Ground", PrimitiveType::Plane, {0, 0, 0}, {100, 1, 100}, ground);
    }
    // What a surface of `albedo` facing `normal` at `at` looks like, sunlit or shaded.
    Color expected(Vec3 at, Vec3 normal, Color albedo, bool shadowed) const {
        const float ndl = shadowed ? 0.0f : std::max(dot(normal, to_light), 0.0f);
        const float f = settings->fog_factor(distance(at, cam->transform().position()));
        return mix(fog, times(albedo, ambient + ndl), f);
    }
};

TEST(Pictures, SkyFogSunlightShadowsAndTheOverlay) {
    GlHarness gl;
    SNIPER_OPEN_GL(gl, 320, 200);
    Scene sc;
    World& w = sc.world;
    RenderSystem system(w, *gl.renderer);

    // A white box turned 45 degrees shows two faces: one toward the sun, one away.
    MeshRenderer& box = mesh(w, "Box", PrimitiveType::Box, {0, 1, 6}, {2, 2, 2}, Color::white());
    box.transform().set_rotation(Quat::euler(0, 45, 0));
    const Vec3 lit_normal = Quat::euler(0, 45, 0) * Vec3{0, 0, -1};
    const Vec3 dark_normal = Quat::euler(0, 45, 0) * Vec3{1, 0, 0};
    ASSERT_GT(dot(lit_normal, sc.to_light), 0.5f);
    ASSERT_LT(dot(dark_normal, sc.to_light), 0.0f);
    // A pillar that casts no shadow, and a slab that takes none, inside the box's shadow.
    mesh(w, "Pillar", PrimitiveType::Box, {-6, 1.5f, 9}, {1, 3, 1}, {0.5f, 0.5f, 0.5f})
        .cast_shadows = false;
    MeshRenderer& slab =
        mesh(w, "Slab", PrimitiveType::Box, {2, 0.02f, 8}, {0.8f, 0.04f, 0.8f}, sc.ground);
    slab.receive_shadows = false;
    slab.cast_shadows = false;

    // The overlay: a button with a label glyph over it, and a radial fill of half a circle.
    Canvas& canvas = overlay_canvas();
    canvas.clear();
    const Color button{0.15f, 0.25f, 0.85f}, label{1, 0.9f, 0.2f}, fill{0.1f, 0.85f, 0.3f};
    canvas.quad(20, 130, 90, 40, button);
    Texture glyph;
    glyph.width = glyph.height = 8;
    glyph.rgba.assign(8 * 8 * 4, 0);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 4; ++x) {
            for (int k = 0; k < 4; ++k)
                glyph.rgba[static_cast<std::size_t>((y * 8 + x) * 4 + k)] = 255;
        }
    }
    canvas.quad(40, 138, 24, 24, label, &glyph);
    const float cx = 260, cy = 150, radius = 30;
    for (int i = 0; i < 32; ++i) {
        // From twelve o'clock clockwise to six: the right half.
        const float a0 = kPi * i / 32, a1 = kPi * (i + 1) / 32;
        canvas.triangle({cx, cy, 0, 0, fill.r, fill.g, fill.b, 1},
                        {cx + radius * std::sin(a0), cy - radius * std::cos(a0), 0, 0, fill.r,
                         fill.g, fill.b, 1},
                        {cx + radius * std::sin(a1), cy - radius * std::cos(a1), 0, 0, fill.r,
                         fill.g, fill.b, 1});
    }

    w.step(1.0f / 60);
    ASSERT_TRUE(gl.read());
    ASSERT_EQ(gl.width, 320);
    ASSERT_EQ(gl.height, 200);
    std::string error;
    const std::string file = ::testing::TempDir() + "render_scene.png";
    ASSERT_TRUE(write_png_file(file, gl.width, gl.height, gl.pixels, error)) << error;
    if (const char* dir = std::getenv("SNIPER_SCREENSHOT_DIR")) {
        write_png_file(std::string(dir) + "/render_scene.png", gl.width, gl.height, gl.pixels,
                       error);
    }
    Texture back;
    ASSERT_TRUE(load_image_file(file, back, error)) << error;
    EXPECT_EQ(back.width, 320);
    EXPECT_EQ(back.rgba[4 * (50 * 320 + 160)], gl.pixels[4 * (50 * 320 + 160)]);

    // The sky straight ahead is the quarter facing +Z.
    EXPECT_TRUE(near(gl.around(160, 12), kFront, 8));

    int x = 0, y = 0;
    // The box: its sunlit face is bright, the other side only has ambient light.
    pixel_of(*sc.cam, Vec3{0, 1, 6} + lit_normal * 1.0f + Vec3{0, 0.3f, 0}, x, y);
    const Rgb lit = gl.around(x, y);
    EXPECT_TRUE(near(
        lit, sc.expected(Vec3{0, 1.3f, 6} + lit_normal, lit_normal, Color::white(), false), 14));
    pixel_of(*sc.cam, Vec3{0, 1, 6} + dark_normal * 1.0f + Vec3{0, 0.3f, 0}, x, y);
    const Rgb dark = gl.around(x, y);
    EXPECT_TRUE(near(
        dark, sc.expected(Vec3{0, 1.3f, 6} + dark_normal, dark_normal, Color::white(), false), 14));
    EXPECT_GT(luma(lit), luma(dark) + 80);

    // The ground: sunlit in front, in the box's shadow behind it, sunlit where the pillar
    // would have thrown its shadow, and the slab that takes no shadow.
    const Vec3 up{0, 1, 0};
    const struct {
        const char* what;
        Vec3 at;
        bool shadowed;
    } ground[] = {
        {"sunlit ground", {-3, 0, 4}, false},
        {"ground in the box's shadow", {2.5f, 0, 7}, true},
        {"ground behind the shadowless pillar", {-4.2f, 0, 9.9f}, false},
        {"the slab that takes no shadow", {2, 0.04f, 8}, false},
    };
    for (const auto& g : ground) {
        pixel_of(*sc.cam, g.at, x, y);
        EXPECT_TRUE(near(gl.around(x, y), sc.expected(g.at, up, sc.ground, g.shadowed), 14))
            << g.what;
    }

    // Far off, just below the horizon, the ground has gone into the fog.
    int horizon_y = 0;
    pixel_of(*sc.cam, sc.cam->transform().position() + Vec3{0, 0, 1e5f}, x, horizon_y);
    const Vec3 far_px{160, static_cast<float>(Screen::height - 1 - (horizon_y + 4)), 0};
    const Ray ray = sc.cam->screen_point_to_ray(far_px);
    ASSERT_LT(ray.direction.y, 0);
    const float far_distance = -ray.origin.y / ray.direction.y;
    ASSERT_GT(far_distance, 100);
    EXPECT_TRUE(near(gl.around(160, horizon_y + 4, 0), sc.fog, 8));
    EXPECT_FALSE(near(gl.around(160, 195), sc.fog, 30)) << "near ground is not fogged over";

    // The overlay is over everything.
    EXPECT_TRUE(near(gl.around(30, 160), button, 3));
    EXPECT_TRUE(near(gl.around(45, 150), label, 3)) << "the glyph's opaque half";
    EXPECT_TRUE(near(gl.around(59, 150), button, 3)) << "the glyph's clear half shows the button";
    for (auto [px, py] : {std::pair{275, 150}, {280, 135}, {270, 170}, {262, 124}}) {
        EXPECT_TRUE(near(gl.around(px, py, 0), fill, 3))
            << px << "," << py << " is in the filled half";
    }
    for (auto [px, py] : {std::pair{245, 150}, {240, 135}, {250, 170}}) {
        EXPECT_FALSE(near(gl.around(px, py, 0), fill, 40))
            << px << "," << py << " is in the empty half";
    }
    EXPECT_EQ(gl.renderer->stats().canvas_draw_calls, 3);  // plain, glyph, plain

    // Turned by 90 degrees the sky brings its -X quarter ahead; by -90 its +X quarter.
    canvas.clear();
    sc.settings->skybox->set_float("_Rotation", 90);
    w.step(1.0f / 60);
    ASSERT_TRUE(gl.read());
    EXPECT_TRUE(near(gl.around(160, 12), kLeft, 8));
    sc.settings->skybox->set_float("_Rotation", -90);
    w.step(1.0f / 60);
    ASSERT_TRUE(gl.read());
    EXPECT_TRUE(near(gl.around(160, 12), kRight, 8));
}

TEST(Pictures, IdenticalMeshesDrawInOneInstancedCall) {
    GlHarness gl;
    SNIPER_OPEN_GL(gl, 320, 200);
    World w;
    RenderSystem system(w, *gl.renderer);
    GameObject& c = w.create("cam");
    c.transform().set_position({0, 0, -30});
    auto* cam = c.add_component<Camera>();
    cam->clear_flags = CameraClearFlags::SolidColor;
    cam->background_color = Color::black();
    w.create("sun").add_component<Light>()->shadows = false;
    // 300 boxes in a 20 x 15 wall, left half red, right half blue: one mesh, no picture.
    for (int i = 0; i < 300; ++i) {
        const int col = i % 20, row = i / 20;
        mesh(w, "b", PrimitiveType::Box, {(col - 9.5f) * 1.2f, (row - 7) * 1.2f, 0}, {1, 1, 1},
             col < 10 ? Color{1, 0, 0} : Color{0, 0, 1});
    }
    Canvas& canvas = overlay_canvas();
    canvas.clear();
    for (int i = 0; i < 50; ++i)
        canvas.quad(2.0f + i * 6, 2, 4, 4, Color::white());
    w.step(1.0f / 60);
    canvas.clear();
    const RenderStats& s = gl.renderer->stats();
    EXPECT_EQ(s.mesh_draw_calls, 1);
    EXPECT_EQ(s.instances, 300);
    EXPECT_EQ(s.canvas_draw_calls, 1);
    ASSERT_TRUE(gl.read());
    int x = 0, y = 0;
    pixel_of(*cam, {-6 * 1.2f, 0, -0.5f}, x, y);
    Rgb left = gl.at(x, y);
    pixel_of(*cam, {6 * 1.2f, 0, -0.5f}, x, y);
    Rgb right = gl.at(x, y);
    EXPECT_GT(left.r, 40);
    EXPECT_LT(left.b, 10);
    EXPECT_GT(right.b, 40);
    EXPECT_LT(right.r, 10);
    EXPECT_TRUE(near(gl.around(4, 4, 1), Color::white(), 2));
}

TEST(Pictures, AWeaponCameraDrawsOverTheWorld) {
    GlHarness gl;
    SNIPER_OPEN_GL(gl, 160, 100);
    World w;
    RenderSystem system(w, *gl.renderer);
    constexpr int kWeaponLayer = 8;
    GameObject& eye = w.create("eye");
    auto* view = eye.add_component<Camera>();
    view->clear_flags = CameraClearFlags::SolidColor;
    view->background_color = Color::black();
    view->culling_mask = ~(1 << kWeaponLayer);
    GameObject& gun_eye = w.create("gun eye");
    auto* gun_cam = gun_eye.add_component<Camera>();
    gun_cam->depth = 1;
    gun_cam->clear_flags = CameraClearFlags::Depth;
    gun_cam->culling_mask = 1 << kWeaponLayer;
    gun_cam->field_of_view = 40;
    w.create("sun").add_component<Light>()->shadows = false;
    // A wall close in front of the eye, and the gun farther away behind it.
    mesh(w, "wall", PrimitiveType::Box, {0, 0, 2}, {10, 10, 0.1f}, {0, 1, 0});
    MeshRenderer& gun = mesh(w, "gun", PrimitiveType::Box, {0, 0, 5}, {1, 1, 1}, {1, 0, 1});
    gun.material.emission = {1, 0, 1, 1};
    gun.game_object().set_layer(kWeaponLayer);
    overlay_canvas().clear();

    w.step(1.0f / 60);
    ASSERT_TRUE(gl.read());
    EXPECT_EQ(gl.renderer->stats().cameras, 2);
    const Rgb mid = gl.around(80, 50);
    EXPECT_GT(mid.r, 200) << "the gun shows through the wall";
    EXPECT_GT(mid.b, 200);
    const Rgb side = gl.around(10, 50);
    EXPECT_GT(side.g, 30) << "the wall is drawn around it";
    EXPECT_LT(side.r, 10);

    // Without the gun camera the world camera leaves the gun's layer out.
    gun_cam->set_enabled(false);
    w.step(1.0f / 60);
    ASSERT_TRUE(gl.read());
    EXPECT_LT(gl.around(80, 50).r, 10);
}

TEST(Pictures, TheShadersBuildAsOpenGlEs3) {
    GlHarness gl;
    SNIPER_OPEN_GL(gl, 96, 64, true);
    if (gl.surface->profile() != GlProfile::Es3) GTEST_SKIP() << "no OpenGL ES 3 context here";
    Scene sc;
    RenderSystem system(sc.world, *gl.renderer);
    mesh(sc.world, "Box", PrimitiveType::Box, {0, 1, 6}, {2, 2, 2}, Color::white());
    overlay_canvas().clear();
    overlay_canvas().quad(0, 60, 4, 4, {0, 0, 1});
    sc.world.step(1.0f / 60);
    overlay_canvas().clear();
    ASSERT_TRUE(gl.read());
    EXPECT_TRUE(near(gl.around(48, 4), kFront, 10));
    EXPECT_TRUE(near(gl.around(1, 61, 0), {0, 0, 1}, 3));
    EXPECT_GT(luma(gl.around(48, 32)), 60);  // the lit box in the middle
}

}  // namespace
