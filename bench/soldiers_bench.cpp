// Fifty soldiers of mixed kinds fighting in level 1: navigating soldiers running between
// firing positions, patrolling and tower soldiers in their attack loops, clip-animated and
// active soldiers, all firing at the player, who never shoots back; beside them five vehicles:
// two helicopters flying their route with their door gunners and three humvees stopped at
// their end points, their guns firing bullets and rockets.
//
// BM_SoldiersFight times the whole frame and, in its counter game_us, the part of it spent in
// the frame hooks of the game's own components (every soldier behaviour, the projectiles,
// the HUD and the level's managers, with everything they call); the goal for that is under
// 0.5 ms. engine_hooks_us is the same for the engine's components (animators and the like);
// the rest of the frame is the engine's systems - physics, navigation crowd, scheduler.
// BM_SoldiersEngineOnly runs the same scene with the soldiers' game behaviours switched off
// (animators, agents, physics and projectiles already in flight still run): the difference
// between the two is what the fighting costs the engine as well as the game.
// allocs_per_frame counts heap allocations per frame: the goal for the steady fight is 0
// (projectiles and their blasts come from pools). game_ms_per_frame is game_us in ms.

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
#include "game/player/player_damage_controller.h"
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
// The vehicles, where the spawner would send them in level 1.
struct Vehicle {
    const char* tmpl;
    engine::Vec3 at;
};
constexpr std::array<Vehicle, 5> kVehicles{{{"heli_gunship", {-60, 40, 150}},
                                            {"heli_gunship", {60, 40, 150}},
                                            {"humvee", {-80, 0, 120}},
                                            {"humvee", {80, 0, 120}},
                                            {"humvee", {0, 0, 135}}}};
// Level 1 has no helicopter route; the helicopters get level 2's.
constexpr std::array<engine::Vec3, 3> kHeliRoute{{{-22, 26, 78}, {22, 28, 82}, {0, 30, 100}}};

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
    int vehicles = 0;
};

// One frame; the player's wounds are put back first, so the fight never ends in his death
// and every frame measured is a fighting one.
void step_keeping_the_player(Fight& f) {
    if (engine::GameObject* p = f.world->find_with_tag(game::tag::Player)) {
        if (auto* health = p->get_component<game::player_damage_controller>())
            health->overall_damage = 0;
    }
    f.world->step(engine::kHeadlessStep);
}

void add_vehicles(Fight& f) {
    engine::World& w = *f.world;
    engine::GameObject& route = w.create("HeliRoute");
    route.set_tag(game::tag::heli_wandering_pos);
    for (const engine::Vec3& p : kHeliRoute)
        w.create("HeliRoutePoint", &route).transform().set_position(p);
    int id = 0;
    for (const Vehicle& v : kVehicles) {
        engine::GameObject* o = w.scenes().instantiate(v.tmpl, v.at, engine::Quat::identity());
        if (!o) continue;
        ++f.vehicles;
        const bool heli = std::string_view(v.tmpl) == "heli_gunship";
        o->send_message(heli ? game::msg::my_spawn_id : game::msg::set_spawn_id,
                        engine::Value(id++ % 2));
    }
}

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
    add_vehicles(f);
    if (!behaviours_on) {
        for (std::string_view name : kBehaviours) {
            const engine::TypeInfo* type = engine::TypeRegistry::instance().find(name);
            if (!type) continue;
            w.for_each_of_type(*type, false, [](engine::Component* c) { c->set_enabled(false); });
        }
    }
    // Let them reach cover, the humvees their end points and the helicopters their route,
    // and open fire before timing, long enough for the projectile pools to hold what the
    // fight has in the air at once.
    for (int i = 0; i < 1800; ++i)
        step_keeping_the_player(f);
    // Headroom over what the warm-up had in the air at once, so a busier moment in the
    // timed frames reuses copies rather than making them.
    for (const char* projectile : {"enemy_bullet", "enemy_rocket"}) {
        std::string error;
        const engine::TemplateRef tpl{projectile, w.scenes().find_template(projectile, error)};
        game::enemy_bullet_mover::reserve(tpl, game::enemy_bullet_mover::pooled(tpl.tpl) + 64);
    }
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
    if (f.soldiers < 50 || f.vehicles < 5) {
        state.SkipWithError("the soldier or vehicle templates did not all load");
        return;
    }
    const int shots_before = game::enemy_bullet_mover::shots_fired;
    engine::World::HookProfile profile;
    profile.nanoseconds.assign(engine::TypeRegistry::instance().all().size(), 0);
    f.world->set_hook_profile(&profile);
    const benchalloc::Counter allocations;
    long long frames = 0;
    for (auto _ : state) {
        step_keeping_the_player(f);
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
    state.counters["game_ms_per_frame"] = static_cast<double>(game_ns) * per_frame_us * 1e-3;
    state.counters["engine_hooks_us"] = static_cast<double>(engine_ns) * per_frame_us;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocated) / static_cast<double>(frames ? frames : 1);
    state.counters["soldiers"] = f.soldiers;
    state.counters["vehicles"] = f.vehicles;
    engine::GameObject* player = f.world->find_with_tag(game::tag::Player);
    auto* health = player ? player->get_component<game::player_damage_controller>() : nullptr;
    state.counters["player_dead"] = health && health->is_player_dead ? 1 : 0;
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

// Timed for --benchmark_min_time (the library's default when not given): the fight goes on
// for as many frames.
BENCHMARK(BM_SoldiersFight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoldiersEngineOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
