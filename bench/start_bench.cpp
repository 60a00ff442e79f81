// The start of a level, headless, as a player meets it: the level scene loaded with the level's
// number, its first frame behind the start panel, and START tapped - until time runs. Before the
// benchmarks it prints a table of each level's cold start (the first start of that level in a fresh
// world, with no navigation cache): with the meshes the build baked (the goal is under 100 ms) and,
// for comparison, baking them at run time.
//
//   build/bench/start_bench                       # the table, then the repeated starts
//   build/bench/start_bench --benchmark_filter=x  # the table only

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/bot/shooting_bot.h"
#include "game/core/game_data.h"
#include "game/core/game_manager.h"
#include "game/core/game_starter.h"
#include "game/core/singleton.h"
#include "game/game.h"
#include "platform/app/app.h"
#include "platform/app/engine_systems.h"
#include "platform/input/input_system.h"
#include "platform/nav/nav_cache.h"
#include "platform/nav/nav_pack.h"
#include "platform/nav/navigation_world.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace {

struct Started {
    double ms = 0;
    bool shipped = false;  // every mesh came from the build's packs
    bool ok = false;
};

// Starts `level` in a world of its own and times it up to the frame after START.
Started start_level(int level, bool shipped_meshes) {
    engine::NavMeshPack::set_directory(shipped_meshes ? SNIPER_NAV_PACK_DIR : "");
    engine::NavMeshCache::set_directory("");
    engine::Prefs::set_instance(std::make_unique<engine::Prefs>(":memory:"));
    game::Singleton<game::game_data>::set_mInstance(nullptr);
    Started r;
    const std::uint64_t bakes = engine::NavigationWorld::bakes_made();
    const auto t0 = std::chrono::steady_clock::now();
    {
        auto world = std::make_unique<engine::World>();
        world->make_current();
        world->random().seed(1);
        world->scenes().set_content_dir(SNIPER_CONTENT_DIR);
        auto systems = std::make_unique<engine::EngineSystems>(*world, true);
        game::GameManager::level_no = level;
        if (!world->scenes().load_now("assult_scene")) return r;
        world->step(engine::kHeadlessStep);
        if (!systems->input().script().tap_object(game::ShootingBot::kStartButton)) return r;
        // The tap is a press and a release a frame apart; START acts on the release.
        for (int f = 0; f < 10 && world->time().time_scale != 1; ++f)
            world->step(engine::kHeadlessStep);
        r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                   .count();
        r.ok = world->time().time_scale == 1;  // START let time run
        systems.reset();
    }
    r.shipped = engine::NavigationWorld::bakes_made() == bakes;
    return r;
}

int level_count() {
    engine::Prefs::set_instance(std::make_unique<engine::Prefs>(":memory:"));
    engine::World world;
    world.make_current();
    world.scenes().set_content_dir(SNIPER_CONTENT_DIR);
    engine::EngineSystems systems(world, true);
    game::GameManager::level_no = 1;
    if (!world.scenes().load_now("assult_scene")) return 0;
    const auto* starter = world.find_object_of_type<game::game_starter>();
    return starter ? static_cast<int>(starter->env_array.size()) - 1 : 0;
}

void print_cold_starts() {
    const int levels = level_count();
    std::printf("cold start of each level (ms): shipped meshes / baked at run time\n");
    for (int level = 1; level <= levels; ++level) {
        const Started shipped = start_level(level, true);
        const Started baked = start_level(level, false);
        std::printf("  level %2d  %7.1f%s / %7.1f%s\n", level, shipped.ms,
                    !shipped.ok       ? " (did not start)"
                    : shipped.shipped ? ""
                                      : " (baked: no pack)",
                    baked.ms, baked.ok ? "" : " (did not start)");
    }
    std::fflush(stdout);
}

void BM_LevelStart(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const bool shipped = state.range(1) != 0;
    double baked_runs = 0;
    for (auto _ : state) {
        const Started r = start_level(level, shipped);
        if (!r.ok) {
            state.SkipWithError("the level did not start");
            return;
        }
        state.SetIterationTime(r.ms / 1000);
        baked_runs += r.shipped ? 0 : 1;
    }
    state.counters["baked"] = baked_runs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LevelStart)
    ->ArgNames({"level", "shipped"})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({2, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    engine::Log::set_echo(false);
    game::make_hooks().register_types();
    print_cold_starts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
