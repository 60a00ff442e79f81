// Frame cost of the renderer. The scene is a level-sized stand-in: a ground, 300 meshes of
// four primitives under four materials (two of them pictures), a sun with shadows, the
// panorama sky with fog, a few effects, and 50 overlay quads at 1280x800; with 24 soldiers
// in it as they were (box rigs) or as they are (skinned models). The goal is 60
// frames a second on a phone-class GPU, so the numbers to watch are the draw calls and
// state changes, which do not depend on this machine (the GPU here is llvmpipe, on the
// CPU: its milliseconds are an upper bound). "allocs_per_frame" counts our heap use in a
// steady frame; the goal is zero.
//
//   render_bench --benchmark_filter=Frame     (needs no display: SDL's offscreen driver)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "bench/counting_alloc.h"
#include "platform/input/input.h"
#include "platform/render/billboard_effect.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_surface.h"
#include "platform/render/gltf_model.h"
#include "platform/render/image_io.h"
#include "platform/render/lighting.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_queue.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace renderbench {

using namespace engine;

constexpr int kWidth = 1280, kHeight = 800;

// The source tree's content folder, or SNIPER_CONTENT as for the game, so the scene is the same
// from whichever folder the bench is started.
std::string content_dir() {
    const char* env = std::getenv("SNIPER_CONTENT");
    return env && *env ? env : SNIPER_CONTENT_DIR;
}

void build_scene(World& w) {
    w.scenes().set_content_dir(content_dir());
    TextureLibrary::instance().set_content_dir(w.scenes().content_dir());
    GameObject& cam = w.create("Main Camera");
    cam.set_tag("MainCamera");
    cam.transform().set_position({0, 6, -30});
    cam.transform().look_at({0, 0, 20});
    cam.add_component<Camera>();
    GameObject& sun = w.create("Sun");
    sun.transform().set_rotation(Quat::euler(50, -30, 0));
    sun.add_component<Light>();
    auto* rs = w.create("RenderSettings").add_component<RenderSettings>();
    rs->skybox = std::make_shared<SkyMaterial>();
    rs->skybox->texture = "sky_day";
    rs->fog = true;
    rs->fog_density = 0.006f;

    auto* ground = w.create("Ground").add_component<MeshRenderer>();
    ground->mesh = PrimitiveType::Plane;
    ground->transform().set_local_scale({30, 1, 30});
    ground->material.texture = "grass";
    ground->material.tiling = {60, 60};

    const PrimitiveType kinds[4] = {PrimitiveType::Box, PrimitiveType::Sphere,
                                    PrimitiveType::Cylinder, PrimitiveType::Capsule};
    for (int i = 0; i < 299; ++i) {
        auto* r = w.create("prop").add_component<MeshRenderer>();
        r->mesh = kinds[i % 4];
        switch ((i / 4) % 4) {
            case 0:
                r->material.texture = "crate";
                break;
            case 1:
                r->material.texture = "grass";
                break;
            case 2:
                r->material.color = {0.8f, 0.3f, 0.2f, 1};
                break;
            default:
                r->material.color = {0.3f, 0.4f, 0.8f, 1};
                break;
        }
        r->transform().set_position(
            {static_cast<float>(i % 20) * 4 - 38, 1, static_cast<float>(i / 20) * 6});
    }
    for (int i = 0; i < 4; ++i) {
        auto& e = BillboardEffect::spawn(w, BillboardKind::Smoke, {i * 8.0f - 12, 1, 10});
        e.loop = true;
    }
}

// A level's soldiers in the field: 24 of three kinds, drawn as the jointed box rigs they
// were (`skinned` false: twelve boxes and spheres each) or as the skinned soldier model of
// today. Their right arms swing a little every frame, so the skin changes each frame.
constexpr int kSoldiers = 24;

GameObject& joint(World& w, GameObject& parent, const char* name, Vec3 at) {
    GameObject& j = w.create(name);
    j.set_parent(&parent, false);
    j.transform().set_local_position(at);
    return j;
}

void add_soldiers(World& w, bool skinned) {
    const char* kinds[3] = {"enemy_soldier", "soldier_patrol", "soldier_tower"};
    const Color cloth[3] = {
        {0.3f, 0.33f, 0.13f, 1}, {0.48f, 0.32f, 0.2f, 1}, {0.2f, 0.29f, 0.43f, 1}};
    for (int i = 0; i < kSoldiers; ++i) {
        GameObject& model = w.create("Model");
        model.transform().set_position(
            {static_cast<float>(i % 8) * 5 - 18, 0, 20 + static_cast<float>(i / 8) * 8});
        GameObject& hips = joint(w, model, "Hips", {0, 0.95f, 0});
        GameObject& spine = joint(w, hips, "Spine", {0, 0.08f, 0});
        GameObject& head = joint(w, spine, "Head", {0, 0.68f, 0});
        GameObject& arm_l = joint(w, spine, "Arm_L", {-0.3f, 0.55f, 0});
        GameObject& arm_r = joint(w, spine, "Arm_R", {0.3f, 0.55f, 0});
        GameObject& leg_l = joint(w, hips, "Leg_L", {-0.12f, -0.05f, 0});
        GameObject& leg_r = joint(w, hips, "Leg_R", {0.12f, -0.05f, 0});
        if (skinned) {
            auto* r = model.add_component<SkinnedMeshRenderer>();
            r->model = "soldier";
            r->material.texture = std::string(kinds[i % 3]) + "_palette";
            continue;
        }
        auto part = [&](GameObject& at, PrimitiveType type, Vec3 pos, Vec3 size, Color c) {
            GameObject& o = w.create("part");
            o.set_parent(&at, false);
            o.transform().set_local_position(pos);
            o.transform().set_local_scale(size);
            auto* m = o.add_component<MeshRenderer>();
            m->mesh = type;
            m->material.color = c;
        };
        const Color c = cloth[i % 3], dark{0.17f, 0.17f, 0.17f, 1};
        part(spine, PrimitiveType::Box, {0, 0.3f, 0}, {0.46f, 0.56f, 0.26f}, c);
        part(head, PrimitiveType::Sphere, {0, 0.01f, 0}, {0.26f, 0.28f, 0.26f},
             {0.79f, 0.6f, 0.45f, 1});
        part(head, PrimitiveType::Box, {0, 0.14f, 0}, {0.3f, 0.1f, 0.3f}, dark);
        part(arm_l, PrimitiveType::Box, {0, -0.28f, 0}, {0.13f, 0.58f, 0.13f}, c);
        part(arm_r, PrimitiveType::Box, {0, -0.28f, 0}, {0.13f, 0.58f, 0.13f}, c);
        part(arm_r, PrimitiveType::Box, {0, -0.67f, 0.04f}, {0.05f, 0.8f, 0.09f}, dark);
        part(arm_r, PrimitiveType::Box, {0, -0.72f, -0.04f}, {0.04f, 0.06f, 0.12f}, dark);
        part(hips, PrimitiveType::Box, {0, 0, 0}, {0.34f, 0.18f, 0.22f}, c);
        part(leg_l, PrimitiveType::Box, {0, -0.45f, 0}, {0.17f, 0.9f, 0.19f}, c);
        part(leg_r, PrimitiveType::Box, {0, -0.45f, 0}, {0.17f, 0.9f, 0.19f}, c);
    }
}

void swing_arms(World& w, int frame) {
    const float a = -40.0f + 10.0f * std::sin(static_cast<float>(frame) * 0.1f);
    w.for_each_of_type(type_of<SkinnedMeshRenderer>(), false, [&](Component* c) {
        if (GameObject* arm = c->game_object().find_child("Hips/Spine/Arm_R"))
            arm->transform().set_local_rotation(Quat::euler(a, 0, 0));
    });
}

void fill_overlay() {
    Canvas& c = overlay_canvas();
    c.clear();
    for (int i = 0; i < 50; ++i) {
        c.quad(20.0f + static_cast<float>(i % 10) * 120, 20.0f + static_cast<float>(i / 10) * 60,
               100, 40, {0.2f, 0.3f, 0.8f, 0.8f});
    }
}

// Frame/0: the scene alone; Frame/1: with the soldiers as box rigs; Frame/2: as skinned
// models.
void Frame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SurfaceOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.hidden = true;
    o.vsync = false;
    std::string error;
    auto surface = GlSurface::open(o, error);
    std::unique_ptr<GlRenderer> renderer;
    if (surface) renderer = GlRenderer::create(GlSurface::loader(), surface->profile(), error);
    if (!renderer) {
        state.SkipWithError(("no OpenGL context: " + error).c_str());
        return;
    }
    Screen::width = kWidth;
    Screen::height = kHeight;
    World w;
    build_scene(w);
    if (state.range(0) > 0) add_soldiers(w, state.range(0) == 2);
    RenderSystem system(w, *renderer);
    int frame = 0;
    // Wait for the GPU, so the time is the frame's and not only its submission.
    auto finish = [] { gl::Finish(); };
    for (int i = 0; i < 5; ++i) {  // uploads and caches settle
        fill_overlay();
        w.step(1.0f / 60);
        finish();
    }
    std::uint64_t allocs = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        fill_overlay();
        swing_arms(w, ++frame);
        benchalloc::Counter count;
        w.step(1.0f / 60);
        allocs += count.count();
        finish();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        surface->swap();
    }
    const RenderStats& s = renderer->stats();
    state.counters["ms_per_frame"] =
        1000.0 * seconds / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["draw_calls"] = s.draw_calls;
    state.counters["mesh_draws"] = s.mesh_draw_calls;
    state.counters["shadow_draws"] = s.shadow_draw_calls;
    state.counters["canvas_draws"] = s.canvas_draw_calls;
    state.counters["texture_binds"] = s.texture_binds;
    state.counters["program_binds"] = s.program_binds;
    state.counters["instances"] = s.instances;
    state.counters["triangles"] = s.triangles;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
    state.SetLabel(renderer->description());
    overlay_canvas().clear();
    Screen::width = 1280;
    Screen::height = 800;
}
BENCHMARK(Frame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Gathering, culling, sorting and batching the same scene, without a GPU.
void Queue(benchmark::State& state) {
    World w;
    build_scene(w);
    RenderQueue q;
    const Camera* cam = Camera::main();
    const CameraLens lens = cam->lens();
    const QueueView view{perspective(lens.fov_y_deg, 1.6f, lens.near_clip, lens.far_clip) *
                             view_matrix(lens.position, lens.rotation),
                         lens.position, ~0u};
    q.collect(w);
    q.build_view(view);
    std::uint64_t allocs = 0;
    for (auto _ : state) {
        benchalloc::Counter count;
        q.collect(w);
        q.build_view(view);
        allocs += count.count();
        benchmark::DoNotOptimize(q.instances().data());
    }
    state.counters["batches"] = static_cast<double>(q.opaque().size());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(Queue)->Unit(benchmark::kMicrosecond);

}  // namespace renderbench

BENCHMARK_MAIN();
