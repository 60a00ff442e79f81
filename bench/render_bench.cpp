// Frame cost of the renderer. The scene is a level-sized stand-in: a ground, 300 meshes of
// four primitives under four materials (two of them pictures), a sun with shadows, the
// panorama sky with fog, a few effects, and 50 overlay quads at 1280x800. The goal is 60
// frames a second on a phone-class GPU, so the numbers to watch are the draw calls and
// state changes, which do not depend on this machine (the GPU here is llvmpipe, on the
// CPU: its milliseconds are an upper bound). "allocs_per_frame" counts our heap use in a
// steady frame; the goal is zero.
//
//   render_bench --benchmark_filter=Frame     (needs no display: SDL's offscreen driver)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/counting_alloc.h"
#include "platform/input/input.h"
#include "platform/render/billboard_effect.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_surface.h"
#include "platform/render/image_io.h"
#include "platform/render/lighting.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_queue.h"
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

void fill_overlay() {
    Canvas& c = overlay_canvas();
    c.clear();
    for (int i = 0; i < 50; ++i) {
        c.quad(20.0f + static_cast<float>(i % 10) * 120, 20.0f + static_cast<float>(i / 10) * 60,
               100, 40, {0.2f, 0.3f, 0.8f, 0.8f});
    }
}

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
    RenderSystem system(w, *renderer);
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
BENCHMARK(Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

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
