// Level 1 played start to end by the bot, headless, at the runner's fixed step. Reports
// the game seconds played per wall second ("realtime_x"; the goal is at least 100) and
// whether the level was won.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "game/core/game_manager.h"
#include "game/game.h"
#include "game/weapon/gun.h"
#include "platform/app/app.h"
#include "platform/app/engine_systems.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace {

// A limit of 36,000 steps, so a bot that gets stuck cannot keep a run going forever.
constexpr long long kFrameCap = 60LL * 60 * 10;  // ten game minutes

void BM_BotPlaysLevelOne(benchmark::State& state) {
    engine::Log::set_echo(false);
    engine::GameHooks hooks = game::make_hooks();
    // Done once, outside the loop: the hooks made again after each run do not register the types a
    // second time.
    hooks.register_types();
    const std::vector<std::string> args{"--bot"};
    hooks.parse_option(args, 0);
    double game_seconds = 0;
    double wall_seconds = 0;
    int won = 0;
    int runs = 0;
    for (auto _ : state) {
        engine::Prefs::set_instance(std::make_unique<engine::Prefs>(":memory:"));
        auto world = std::make_unique<engine::World>();
        world->make_current();
        // A fixed seed starts the world's random sequence at the same point in each run.
        world->random().seed(1);
        world->scenes().set_content_dir(SNIPER_CONTENT_DIR);
        auto systems = std::make_unique<engine::EngineSystems>(*world, true);
        // This static outlives the world, so it is set before each load.
        game::GameManager::level_no = 1;
        if (!world->scenes().load_now("assult_scene")) {
            state.SkipWithError("the level scene did not load");
            return;
        }
        // The clock starts after loading, so realtime_x covers play only, while the benchmark's
        // own time includes setup and teardown.
        const auto t0 = std::chrono::steady_clock::now();
        long long f = 0;
        for (; f < kFrameCap && !world->quit_requested(); ++f) {
            world->step(engine::kHeadlessStep);
            hooks.on_frame(*world);
        }
        wall_seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        game_seconds += world->time().unscaled_time;
        auto* gm = world->find_object_of_type<game::GameManager>();
        // A missing manager or a run stopped by the frame cap before the game ended counts as not
        // won.
        won += gm && gm->is_game_ended() && gm->is_game_status ? 1 : 0;
        ++runs;
        // The systems were built on a reference to the world, so they go first.
        systems.reset();
        world.reset();
        hooks = game::make_hooks();  // a fresh bot for the next run
        hooks.parse_option(args, 0);
    }
    // Total over total, so longer runs weigh more: 600 game seconds in 5 wall seconds give 120.
    state.counters["realtime_x"] = wall_seconds > 0 ? game_seconds / wall_seconds : 0;
    // The share of runs won, such as 0.67 for two out of three.
    state.counters["won"] = runs ? static_cast<double>(won) / runs : 0;
    state.counters["game_s"] = runs ? game_seconds / runs : 0;
}
BENCHMARK(BM_BotPlaysLevelOne)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
