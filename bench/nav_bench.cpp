// Navigation costs: the bake of a typical level (200 x 200 units, 100 obstacles), its load
// from the cache, and 50 agents walking it for 600 frames. Goal: a 50-soldier level's physics,
// navigation and animation together under 1 ms a frame, so navigation should stay well under
// half of that. Frame benchmarks report heap allocations per frame when the counting
// allocator is linked ("allocs_per_frame"); the goal is zero.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/nav/nav.h"
#include "platform/nav/nav_bake.h"
#include "platform/nav/nav_cache.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/random.h"
#include "platform/scene/world.h"

#ifdef NAV_BENCH_COUNT_ALLOCS
#include "bench/counting_alloc.h"
#endif

namespace navbench {

using namespace engine;

constexpr float kFrame = 1.0f / 60;
constexpr float kHalf = 100.0f;  // the level spans -100..100 on x and z

// A 200 x 200 ground with 100 boxes of 2 to 8 units, some turned, a few low walls.
void build_level(World& w) {
    GameObject& ground = w.create("ground");
    auto* g = ground.add_component<NavMeshSource>();
    g->shape = "ground";
    g->width = 2 * kHalf;
    g->depth = 2 * kHalf;
    Random rng(1234);
    for (int i = 0; i < 100; ++i) {
        GameObject& o = w.create("obstacle");
        o.transform().set_position(
            {rng.range(-kHalf + 10, kHalf - 10), 0, rng.range(-kHalf + 10, kHalf - 10)});
        o.transform().set_euler_angles({0, rng.range(0.0f, 90.0f), 0});
        auto* s = o.add_component<NavMeshSource>();
        const float h = i % 5 == 0 ? 1.0f : rng.range(2.5f, 6.0f);
        s->size = {rng.range(2.0f, 8.0f), h, rng.range(2.0f, 8.0f)};
        s->center = {0, h * 0.5f, 0};
        s->walkable = i % 3 != 0;
    }
}

NavGeometry collect(World& w) {
    NavGeometry geom;
    for (NavMeshSource* s : w.find_objects_of_type<NavMeshSource>())
        s->collect(geom);
    return geom;
}

void BM_BakeTypicalLevel(benchmark::State& state) {
    Log::set_echo(false);
    World w;
    build_level(w);
    NavGeometry geom = collect(w);
    NavMeshSettings settings;
    std::vector<unsigned char> data;
    std::string error;
    NavBakeStats stats;
    for (auto _ : state) {
        bake_nav_mesh_data(geom, settings, data, error, &stats);
        NavMesh mesh;
        mesh.load(data.data(), data.size(), error);
        benchmark::DoNotOptimize(mesh.polygon_count());
    }
    state.counters["polygons"] = stats.polygons;
    state.counters["grid_cells"] = static_cast<double>(stats.grid_width) * stats.grid_depth;
    state.counters["kbytes"] = static_cast<double>(data.size()) / 1024.0;
}
BENCHMARK(BM_BakeTypicalLevel)->Unit(benchmark::kMillisecond);

void BM_LoadTypicalLevelFromCache(benchmark::State& state) {
    Log::set_echo(false);
    const std::string dir =
        (std::filesystem::temp_directory_path() / "sniper_nav_bench_cache").string();
    std::filesystem::remove_all(dir);
    NavMeshCache::set_directory(dir);
    {
        World w;  // fills the cache
        build_level(w);
        nav::bake(w);
    }
    for (auto _ : state) {
        World w;
        build_level(w);
        NavigationWorld& nav = NavigationWorld::of(w);
        nav.bake();
        if (!nav.last_bake().from_cache) state.SkipWithError("the cache was not used");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadTypicalLevelFromCache)->Unit(benchmark::kMillisecond);

// 50 soldiers, `walking` of them walking between random points of the level (a new point on
// each arrival), the rest holding their ground as most soldiers do most of the time; with
// avoidance of each other (1) or without (0).
void BM_FiftyAgentsFrame(benchmark::State& state) {
    Log::set_echo(false);
    NavMeshCache::set_directory("");
    World w;
    build_level(w);
    NavigationWorld& nav = NavigationWorld::of(w);
    nav.bake();
    Random rng(99);
    std::vector<Vec3> points;
    while (points.size() < 400) {
        Vec3 p;
        if (nav.sample_position({rng.range(-90.0f, 90.0f), 0, rng.range(-90.0f, 90.0f)}, 1.0f, p)) {
            points.push_back(p);
        }
    }
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 50; ++i) {
        GameObject& o = w.create("soldier");
        o.transform().set_position(points[static_cast<std::size_t>(i)]);
        auto* a = o.add_component<NavMeshAgent>();
        a->stopping_distance = 0.5f;
        a->avoidance = state.range(0) != 0;
        if (i >= state.range(1)) a->stop();
        agents.push_back(a);
    }
    w.step(kFrame);  // agents start and join the crowd
    std::size_t next = 50;
    for (NavMeshAgent* a : agents)
        a->set_destination(points[next++ % points.size()]);
    for (int i = 0; i < 10; ++i)
        w.step(kFrame);

#ifdef NAV_BENCH_COUNT_ALLOCS
    benchalloc::Counter allocs;
#endif
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (NavMeshAgent* a : agents) {
            if (a->has_arrived() || !a->has_path())
                a->set_destination(points[next++ % points.size()]);
        }
        w.step(kFrame);
        ++frames;
    }
#ifdef NAV_BENCH_COUNT_ALLOCS
    const auto count = allocs.count();
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kAvgIterations);
#endif
    state.counters["arrivals"] = static_cast<double>(next - 100);
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_FiftyAgentsFrame)
    ->ArgNames({"avoidance", "walking"})
    ->Args({1, 50})
    ->Args({0, 50})
    ->Args({1, 15})
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

}  // namespace navbench

BENCHMARK_MAIN();
