// Fifty soldiers of mixed kinds fighting in level 1: navigating soldiers running between
// firing positions, patrolling and tower soldiers in their attack loops, clip-animated and
// active soldiers, all firing at the player, who never shoots back.
//
// BM_SoldiersFight times the whole frame and, in its counter game_us, the part of it spent in
// the frame hooks of the game's own components (every soldier behaviour, the projectiles,
// the HUD and the level's managers, with everything they call); the goal for that is under
// 0.5 ms. engine_hooks_us is the same for the engine's components (animators and the like);
// the rest of the frame is the engine's systems - physics, navigation crowd, scheduler.
// BM_SoldiersEngineOnly runs the same scene with the soldiers' game behaviours switched off
// (animators, agents, physics and projectiles already in flight still run): the difference
// between the two is what the fighting costs the engine as well as the game.
// allocs_per_frame counts heap allocations per frame: the engine's steady frame makes none;
// in the fight they come from the projectiles made and removed every frame.

#include <benchmark/benchmark.h>

#include "bench/counting_alloc.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "game/bot/shooting_bot.h"
#include "game/core/game_data.h"
#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "game/core/singleton.h"
#include "game/enemies/enemy_bullet_mover.h"
#include "game/enemies/enemy_spawner.h"
#include "game/game.h"
#include "game/weapon/golden_effect_controller.h"
#include "game/weapon/gun.h"
#include "platform/app/app.h"
#include "platform/app/engine_systems.h"
#include "platform/input/input_system.h"
#include "platform/prefs/prefs.h"
#include "platform/render/render_types.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/type_info.h"
#include "platform/scene/world.h"

namespace {

struct Kind {
    const char* tmpl;
    int count;
};
constexpr std::array<Kind, 5> kKinds{{{"enemy_soldier", 20},
                                      {"soldier_patrol", 12},
                                      {"soldier_tower", 8},
                                      {"soldier_clip", 5},
                                      {"soldier_active", 5}}};

// The game's soldier behaviours; the engine parts (Animator, NavMeshAgent, colliders) stay.
constexpr std::array<std::string_view, 11> kBehaviours{"enemy_movement1",
                                                       "enemy_burst_fire",
                                                       "enemy_movement2",
                                                       "enemy_movement_tower",
                                                       "enemy_attacking_1",
                                                       "enemy_attacking_tower",
                                                       "enemy_attacking_active_sol",
                                                       "enemy_controller",
                                                       "enemy_damage",
                                                       "health_bar_controller",
                                                       "enemy_properties"};

struct Fight {
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::EngineSystems> systems;
    int soldiers = 0;
};

Fight make_fight(bool behaviours_on) {
    Fight f;
    engine::Prefs::set_instance(std::make_unique<engine::Prefs>(":memory:"));
    f.world = std::make_unique<engine::World>();
    engine::World& w = *f.world;
    w.make_current();
    w.random().seed(7);
    w.scenes().set_content_dir(SNIPER_CONTENT_DIR);
    f.systems = std::make_unique<engine::EngineSystems>(w, true);
    // Every fight is a fresh attempt: the class-wide state a finished one leaves behind (an
    // ended game stops the soldiers attacking) is put back as a new level would find it.
    game::GameManager::reset_level_counters();
    game::game_data::is_game_end = false;
    game::Singleton<game::game_data>::set_mInstance(nullptr);
    game::golden_effect_controller::is_golden_bullet = false;
    game::Gun::reset_attempt_statics();
    game::enemy_spawner::max_rockets = 0;
    game::GameManager::level_no = 1;
    if (!w.scenes().load_now("assult_scene")) return f;
    w.step(engine::kHeadlessStep);
    f.systems->input().script().tap_object(game::ShootingBot::kStartButton);
    for (int i = 0; i < 3; ++i)
        w.step(engine::kHeadlessStep);
    // Only our fifty: the level's own waves stay away.
    if (engine::GameObject* spawner = w.find_with_tag(game::tag::enemy_spawner)) {
        spawner->set_active(false);
    }
    int n = 0;
    for (const Kind& k : kKinds) {
        for (int i = 0; i < k.count; ++i, ++n) {
            const float x = -40.0f + static_cast<float>(n % 10) * 9.0f;
            const float z = 60.0f + static_cast<float>(n / 10) * 8.0f;
            engine::GameObject* s =
                w.scenes().instantiate(k.tmpl, {x, 0, z}, engine::Quat::identity());
            if (!s) continue;
            ++f.soldiers;
            s->send_message(game::msg::my_spawn_id, engine::Value(n % 4));
            s->send_message(game::msg::start_shooting);
            s->send_message(game::msg::start_action);
        }
    }
    if (!behaviours_on) {
        for (std::string_view name : kBehaviours) {
            const engine::TypeInfo* type = engine::TypeRegistry::instance().find(name);
            if (!type) continue;
            w.for_each_of_type(*type, false, [](engine::Component* c) { c->set_enabled(false); });
        }
    }
    // Let them reach cover and open fire before timing.
    for (int i = 0; i < 600; ++i)
        w.step(engine::kHeadlessStep);
    return f;
}

void run(benchmark::State& state, bool behaviours_on) {
    engine::Log::set_echo(false);
    // Engine types first, so the game's own take the indices after them (once per process).
    static const std::pair<std::size_t, std::size_t> game_types = [] {
        engine::register_engine_types();
        engine::register_render_types();
        const std::size_t first = engine::TypeRegistry::instance().all().size();
        game::make_hooks().register_types();
        return std::pair{first, engine::TypeRegistry::instance().all().size()};
    }();
    const auto [first_game_type, end_game_types] = game_types;
    Fight f = make_fight(behaviours_on);
    if (f.soldiers < 50) {
        state.SkipWithError("the soldier templates did not all load");
        return;
    }
    const int shots_before = game::enemy_bullet_mover::shots_fired;
    engine::World::HookProfile profile;
    profile.nanoseconds.assign(engine::TypeRegistry::instance().all().size(), 0);
    f.world->set_hook_profile(&profile);
    const benchalloc::Counter allocations;
    long long frames = 0;
    for (auto _ : state) {
        f.world->step(engine::kHeadlessStep);
        ++frames;
    }
    const std::uint64_t allocated = allocations.count();
    f.world->set_hook_profile(nullptr);
    std::int64_t game_ns = 0;
    std::int64_t engine_ns = 0;
    for (std::size_t i = 0; i < profile.nanoseconds.size(); ++i) {
        const bool game_type = i >= first_game_type && i < end_game_types;
        (game_type ? game_ns : engine_ns) += profile.nanoseconds[i];
    }
    const double per_frame_us = 1e-3 / static_cast<double>(frames ? frames : 1);
    state.counters["game_us"] = static_cast<double>(game_ns) * per_frame_us;
    state.counters["engine_hooks_us"] = static_cast<double>(engine_ns) * per_frame_us;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocated) / static_cast<double>(frames ? frames : 1);
    state.counters["soldiers"] = f.soldiers;
    state.counters["shots_per_s"] = benchmark::Counter(
        static_cast<double>(game::enemy_bullet_mover::shots_fired - shots_before) * 60.0 /
        static_cast<double>(frames ? frames : 1));
    f.systems.reset();
    f.world.reset();
}

void BM_SoldiersFight(benchmark::State& state) {
    run(state, true);
}
void BM_SoldiersEngineOnly(benchmark::State& state) {
    run(state, false);
}

// Timed for --benchmark_min_time (0.5 s by default): the fight goes on for as many frames.
BENCHMARK(BM_SoldiersFight)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_SoldiersEngineOnly)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
