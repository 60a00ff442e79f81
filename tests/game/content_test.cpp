// The shipped content and the game's hooks into the app: the first scene reaches the menu,
// every prepared level builds with soldiers, and --level starts a level directly.

#include <algorithm>
#include <cstdlib>

#include "game/bot/shooting_bot.h"
#include "game/core/array_start_pos.h"
#include "game/core/game_starter.h"
#include "game/enemies/wave_manager.h"
#include "game/game.h"
#include "game_fixture.h"
#include "platform/input/input_system.h"

namespace gametest {
namespace {

using game::GameManager;

class Content : public ShippedScenesTest {};

TEST_F(Content, FirstSceneRunsTheStartUpAndReachesTheMainMenu) {
    load("preloading");
    frames(60);
    EXPECT_EQ(scenes().active_scene(), "preloading");
    EXPECT_EQ(prefs().get_int("rocket_count"), 3);
    frames(240);  // the bar takes five seconds
    EXPECT_EQ(scenes().active_scene(), "main_menu");
    EXPECT_FALSE(engine::Log::contains("refused"));
}

TEST_F(Content, EveryPreparedLevelBuildsWithSoldiers) {
    load("assult_scene");
    const auto levels = world->find_object_of_type<game::game_starter>()->env_array.size();
    ASSERT_GE(levels, 2u);
    const auto* spawner = world->find_object_of_type<game::enemy_spawner>();
    for (const auto* table : {&spawner->number_of_waves, &spawner->max_number_of_waves,
                              &spawner->number_of_humvees, &spawner->number_of_helis}) {
        EXPECT_EQ(table->size(), levels);
    }
    for (int level = 1; level < static_cast<int>(levels); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        GameManager::level_no = level;
        load("assult_scene");
        auto* record = world->find_with_tag("env")->get_component<game::array_start_pos>();
        ASSERT_NE(record, nullptr);
        EXPECT_GE(record->spawn_point_count(), 5);
        EXPECT_EQ(world->find_with_tag("Player")->transform().position(),
                  record->player_start_pos->transform().position());
        // The start-up's enemies, beside the soldiers the environment carries itself (a
        // boat's crew).
        engine::GameObject* env = world->find_with_tag("env");
        const auto at_load = all_tagged("enemy_soldier");
        const auto placed =
            std::count_if(at_load.begin(), at_load.end(),
                          [&](engine::GameObject* s) { return !s->is_child_of(*env); });
        EXPECT_EQ(static_cast<std::size_t>(placed), record->level_elements.size());
        frames(1);
        ASSERT_TRUE(systems->input().script().tap_object(game::ShootingBot::kStartButton));
        frames(120);
        // The first wave comes once the start-up soldiers are down to the spawner's threshold.
        const auto* wm = world->find_with_tag("env")->get_component<game::Wave_manager>();
        const std::size_t towers = wm ? wm->tower.size() : 0;
        const auto* sp = world->find_object_of_type<game::enemy_spawner>();
        const auto min = static_cast<std::size_t>(
            sp->first_wave_min_enemies >= 0 ? sp->first_wave_min_enemies : sp->min_enemies);
        // Standing from the start: the start-up's enemies, the towers' guards, and what the
        // level carries or reveals at once (a boat's crew, a ride's first group); not the
        // first wave nor the door gunner of the helicopter that comes after it.
        const auto soldiers = all_tagged("enemy_soldier");
        auto named = [&](const char* name) {
            return static_cast<std::size_t>(
                std::count_if(soldiers.begin(), soldiers.end(),
                              [&](engine::GameObject* s) { return s->name() == name; }));
        };
        const std::size_t sent = named("EnemySoldier");
        const std::size_t standing = soldiers.size() - sent - named("DoorGunner");
        EXPECT_GE(standing, record->level_elements.size() + towers);
        EXPECT_EQ(sent,
                  standing <= min ? static_cast<std::size_t>(sp->max_number_of_waves[level]) : 0u);
        for (engine::GameObject* s : all_tagged("enemy_soldier")) {
            int body = 0, head = 0;
            // The hit parts sit on the soldier's animated rig, anywhere below its root.
            s->visit([&](const engine::GameObject& part) {
                body += part.compare_tag("body");
                head += part.compare_tag("head");
                return true;
            });
            EXPECT_GT(body, 0);
            EXPECT_GT(head, 0);
            EXPECT_NE(s->find_child("HealthBar"), nullptr);
            EXPECT_NE(s->find_child("ArrowMarker"), nullptr);
        }
    }
    EXPECT_FALSE(engine::Log::contains("refused"));
    EXPECT_FALSE(engine::Log::contains("instantiate:"));
}

TEST_F(Content, LevelOptionStartsTheLevelScene) {
    engine::GameHooks hooks = game::make_hooks();
    const std::vector<std::string> args = {"sniper", "--level", "2", "--press-start"};
    EXPECT_EQ(hooks.parse_option(args, 1), 2);
    EXPECT_EQ(hooks.parse_option(args, 3), 1);
    EXPECT_EQ(GameManager::level_no, 2);
    for (const char* bad : {"x", "-1", "", "2x"}) {
        EXPECT_EQ(hooks.parse_option({"sniper", "--level", bad}, 1), -1) << bad;
    }
    EXPECT_EQ(hooks.parse_option({"sniper", "--level"}, 1), -1);
    EXPECT_EQ(hooks.parse_option({"sniper", "--other"}, 1), 0);

    load("preloading");
    hooks.on_start(*world, engine::AppOptions{});
    EXPECT_EQ(scenes().active_scene(), "assult_scene");
    EXPECT_EQ(prefs().get_int("rocket_count"), 3);  // first-run defaults written
    for (int f = 0; f < 30; ++f) {                  // as the app runs its frames
        world->step(1.0f / 60);
        hooks.on_frame(*world);
    }
    EXPECT_EQ(world->time().time_scale, 1.0f);  // the start button was tapped

    nlohmann::json dump;
    hooks.add_dump(*world, dump);
    EXPECT_EQ(dump["level"], 2);
    for (const char* key :
         {"soldier_killed", "humvee_destroyed", "heli_destroyed", "waves_completed"}) {
        EXPECT_TRUE(dump["counters"].contains(key)) << key;
    }
    EXPECT_EQ(dump["enemy_soldiers"], tagged("enemy_soldier"));
}

}  // namespace
}  // namespace gametest
