// Building a level, the start panel and the level's end decision.

#include "game/ads/advertisements.h"
#include "game/core/game_starter.h"
#include "game/enemies/soldier_stand_in.h"
#include "game_fixture.h"
#include "platform/app/engine_systems.h"
#include "platform/input/input_system.h"
#include "platform/scene/random.h"
#include "platform/ui/text.h"

namespace gametest {
namespace {

using game::GameManager;

// Fixture that describes a small level scene in JSON and loads it through the real start-up code.
// Templates and elements come first, then make_level(), then GameManager::level_no, then load(),
// since the environment and its enemies are created during loading. After that the level stands
// frozen until tap_start() presses the button through the input system.
class LevelFlow : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        add_template("t_soldier",
                     {{"name", "Soldier"},
                      {"tag", "enemy_soldier"},
                      {"components", json::array({{{"type", "enemy_soldier_stand_in"}}})}});
        add_template("t_other", {{"name", "Other"}, {"tag", "enemy_soldier"}});
        // Both levels start without enemies; a test that needs some calls set_elements() again
        // before loading.
        set_elements(1, json::array());
        set_elements(2, json::array());
        systems = std::make_unique<engine::EngineSystems>(*world, true);
    }
    void TearDown() override {
        // The systems were built on the world, so they are released before the base class takes
        // its turn.
        systems.reset();
        GameTest::TearDown();
    }
    std::unique_ptr<engine::EngineSystems> systems;

    // Level n's environment: three spawn points and a player start, with these elements.
    void set_elements(int n, const json& elements) {
        // Elements are indexes into prefabs_enemy_objs, so 0 makes a Soldier and 1 an Other.
        // Positions are relative to the environment: P0 at x 10 ends up at x 110 once level 1 is
        // placed at x 100.
        add_template(
            "env_" + std::to_string(n),
            {{"name", "Env" + std::to_string(n)},
             {"tag", "env"},
             {"components", json::array({{{"type", "array_start_pos"},
                                          {"array_enemy_pos", {ref(1), ref(2), ref(3)}},
                                          {"level_elements", elements},
                                          {"player_start_pos", ref(9)}}})},
             {"children", json::array({point(1, "P0", 10, 0, 0), point(2, "P1", 20, 0, 0),
                                       point(3, "P2", 30, 0, 0), point(9, "Start", 0, 5, -10)})}});
    }

    // The level scene; `spawner` adds a (disabled) spawner whose tables give the quotas.
    void make_level(bool spawner = false, int helis = 0) {
        // The arrays are indexed by level number, with null at 0, so levels 1 and 2 are the ones
        // that can be built. The null in start_objs makes the start-up meet an empty entry. The
        // start, tutorial and tips panels begin inactive and appear only when the start-up shows
        // them.
        json hud = {
            {"id", 10},
            {"name", "HUD"},
            {"tag", "ingamegui"},
            {"components", json::array({{{"type", "InGameGUI"}},
                                        {{"type", "game_starter"},
                                         {"prefabs_enemy_objs", {"t_soldier", "t_other"}},
                                         {"env_array", {nullptr, "env_1", "env_2"}},
                                         {"env_array_pos", {nullptr, ref(41), ref(42)}},
                                         {"level_show_text", ref(13)},
                                         {"start_panel", ref(11)},
                                         {"tutorial_panel", ref(15)},
                                         {"tips_panel", ref(16)},
                                         {"start_objs", {ref(17), nullptr}}},
                                        {{"type", "GameManager"}}})},
            {"children",
             json::array({{{"name", "Canvas"},
                           {"components", json::array({{{"type", "UiCanvas"}}})},
                           {"children",
                            json::array({start_panel(),
                                         {{"id", 15}, {"name", "TutorialPanel"}, {"active", false}},
                                         {{"id", 16}, {"name", "TipsPanel"}, {"active", false}}})}},
                          {{"id", 17}, {"name", "Crosshair"}}})}};
        json objects = json::array({{{"id", 1}, {"name", "Player"}, {"tag", "Player"}}, hud});
        // The disabled spawner sends nothing and serves for its tables alone. The helicopter count
        // sits at index 1, so it applies to level 1.
        if (spawner) {
            objects.push_back(
                {{"name", "Spawner"},
                 {"tag", "enemy_spawner"},
                 {"components", json::array({{{"type", "enemy_spawner"},
                                              {"enabled", false},
                                              {"number_of_humvees", {0, 0, 0}},
                                              {"number_of_helis", {0, helis, 0}}}})}});
        }
        objects.push_back(
            {{"name", "Places"},
             {"children",
              json::array({{{"id", 41}, {"name", "Place1"}, {"position", {100, 0, 0}}},
                           {{"id", 42}, {"name", "Place2"}, {"position", {0, 0, 50}}}})}});
        add_scene("level", objects);
    }

    // A full-screen panel with the level number and a start button bound to the start-up.
    static json start_panel() {
        // The button is much smaller than the panel, which leaves room for taps that hit the panel
        // and miss the button.
        const json rect = {{"type", "RectTransform"}, {"size", {320, 96}}};
        const json button = {
            {"type", "Button"},
            {"on_click",
             {{"target", ref(10)}, {"component", "game_starter"}, {"method", "start_the_game"}}}};
        return {{"id", 11},
                {"name", "StartPanel"},
                {"active", false},
                {"components", json::array({{{"type", "RectTransform"},
                                             {"anchor_min", {0, 0}},
                                             {"anchor_max", {1, 1}},
                                             {"size", {0, 0}}},
                                            {{"type", "Image"}}})},
                {"children",
                 json::array({{{"id", 12},
                               {"name", "StartButton"},
                               {"components", json::array({rect, {{"type", "Image"}}, button})}},
                              {{"id", 13},
                               {"name", "LevelText"},
                               {"components", json::array({{{"type", "Text"}}})}}})}};
    }
    // Taps the start button where it is drawn, as a person does, and lets the tap land.
    void tap_start() {
        // A failed assertion here leaves this helper but not the calling test, which then goes on
        // with the level still frozen.
        ASSERT_TRUE(systems->input().script().tap_object(kStartButton));
        frames(2);
    }
    static constexpr const char* kStartButton = "HUD/Canvas/StartPanel/StartButton";
    std::string level_text() {
        return world->find("HUD/Canvas/StartPanel/LevelText")
            ->get_component<engine::Text>()
            ->text();
    }

    engine::GameObject* hud() { return world->find("HUD"); }
    game::game_starter* starter() { return hud()->get_component<game::game_starter>(); }
    GameManager* manager() { return hud()->get_component<GameManager>(); }
    game::InGameGUI* gui() { return hud()->get_component<game::InGameGUI>(); }
    game::Advertisements* ads() { return game::Advertisements::Instance(); }
    // The start slot the level start-up draws first from the fixture's seed.
    static int first_slot(int slots) {
        engine::Random r(7);
        return r.range(0, slots);
    }
};

// Covers the numbers below, at and above the two made levels. All cases run in one world, so the
// count of one env object also shows that the previous level's environment went away on reload.
TEST_F(LevelFlow, LevelNumberIsCorrectedBeforeBuilding) {
    struct Case {
        int asked;
        int built;
        bool logged;
    };
    for (const Case c : {Case{0, 1, true}, Case{1, 1, false}, Case{2, 2, false}, Case{3, 1, true},
                         Case{99, 1, true}, Case{-4, 1, true}}) {
        SCOPED_TRACE("level " + std::to_string(c.asked));
        // Without this, a message from an earlier case would still be found in the log.
        engine::Log::clear();
        make_level();
        GameManager::level_no = c.asked;
        load("level");
        EXPECT_EQ(GameManager::level_no, c.built);
        EXPECT_EQ(starter()->level_no, c.built);
        engine::GameObject* env = world->find_with_tag("env");
        ASSERT_NE(env, nullptr);
        EXPECT_EQ(env->name(), "Env" + std::to_string(c.built));
        EXPECT_EQ(tagged("env"), 1u);
        // Every number that is not a made level says so, with the level built instead.
        EXPECT_EQ(engine::Log::contains("building level 1"), c.logged);
    }
}

TEST_F(LevelFlow, EnvironmentPlacedAndPlayerMovedToItsStart) {
    make_level();
    GameManager::level_no = 1;
    load("level");
    engine::GameObject* env = world->find_with_tag("env");
    EXPECT_EQ(env->transform().position(), (engine::Vec3{100, 0, 0}));
    // The start point is (0, 5, -10) inside the environment, and the environment is at (100, 0,
    // 0). The sum comes out only if the environment is placed before the player is moved.
    EXPECT_EQ(world->find_with_tag("Player")->transform().position(), (engine::Vec3{100, 5, -10}));
}

TEST_F(LevelFlow, StartUpEnemiesGoRoundRobinFromARandomSlot) {
    // Seven enemies on three points go round twice and start a third time, so the wrap is tested
    // as well as the order.
    set_elements(1, {0, 0, 0, 0, 0, 0, 0});
    make_level();
    load("level");
    const auto soldiers = all_tagged("enemy_soldier");
    ASSERT_EQ(soldiers.size(), 7u);
    const int s = first_slot(3);
    for (std::size_t k = 0; k < soldiers.size(); ++k) {
        // With a first slot of 2, enemy 0 stands in slot 2 at x 130, enemy 1 in slot 0 at x 110
        // and enemy 2 in slot 1 at x 120.
        const int slot = (s + static_cast<int>(k)) % 3;
        EXPECT_EQ(soldiers[k]->transform().position(),
                  (engine::Vec3{100.0f + 10 * (slot + 1), 0, 0}))
            << k;
        EXPECT_EQ(soldiers[k]->get_component<game::enemy_soldier_stand_in>()->my_spawn_id_is, slot);
    }
}

TEST_F(LevelFlow, BadElementsAreLoggedAndSkippedWithoutTakingASlot) {
    // There are two prefabs, so 5 and -1 are the bad entries, and three enemies remain.
    set_elements(1, {0, 5, -1, 1, 0});
    make_level();
    load("level");
    EXPECT_EQ(engine::Log::count("see your input regarding generation of the enemies"), 2u);
    const auto enemies = all_tagged("enemy_soldier");
    ASSERT_EQ(enemies.size(), 3u);
    const int s = first_slot(3);
    EXPECT_EQ(enemies[0]->name(), "Soldier");
    EXPECT_EQ(enemies[1]->name(), "Other");
    EXPECT_EQ(enemies[2]->name(), "Soldier");
    // The last enemy is the third one made, two slots after the first. Had the bad entries used up
    // slots it would be the fifth, in slot (s + 4) % 3, which is (s + 1) % 3.
    EXPECT_EQ(enemies[2]->get_component<game::enemy_soldier_stand_in>()->my_spawn_id_is,
              (s + 2) % 3);
}

// A time scale of 0 holds the level while frames keep running, so input is still handled and game
// time stays at 0. Lookups by path return null for an inactive object, which is how these tests
// tell shown from hidden.
TEST_F(LevelFlow, FrozenBehindTheStartPanel) {
    make_level();
    load("level");
    EXPECT_EQ(world->time().time_scale, 0.0f);
    EXPECT_EQ(gui()->Mode, -1);
    EXPECT_NE(world->find("HUD/Canvas/StartPanel"), nullptr);
    // Taps anywhere but on the start button do not start the level.
    systems->input().script().tap({40, 40});
    systems->input().script().tap({1200, 760}, 0, 3);
    frames(30);
    EXPECT_EQ(world->time().time, 0.0);
    EXPECT_EQ(gui()->Mode, -1);
    EXPECT_EQ(world->find("HUD/Crosshair"), nullptr);  // hidden until play
    EXPECT_EQ(level_text(), "1");
    EXPECT_EQ(interstitial_requests(), 0);  // none before level 2
}

// The first press starts play, hides the banner and disables the start-up component. A message
// still reaches a disabled component, so the start-up has to refuse the second run itself.
TEST_F(LevelFlow, StartButtonPressedTwiceStartsPlayOnce) {
    make_level();
    load("level");
    frames(1);
    // Loading may already have hidden the banner, so the presses are counted from here.
    const int hides = game::ad_stats().banner_hides;
    tap_start();
    EXPECT_EQ(world->time().time_scale, 1.0f);
    EXPECT_EQ(gui()->Mode, 0);
    EXPECT_EQ(world->find("HUD/Canvas/StartPanel"), nullptr);
    EXPECT_NE(world->find("HUD/Crosshair"), nullptr);
    EXPECT_NE(world->find("HUD/Canvas/TipsPanel"), nullptr);      // level 1
    EXPECT_NE(world->find("HUD/Canvas/TutorialPanel"), nullptr);  // "tut" is not 3
    EXPECT_FALSE(starter()->enabled());
    EXPECT_EQ(game::ad_stats().banner_hides, hides + 1);
    EXPECT_EQ(engine::Log::count("tut_manager not found"), 1u);

    // A second press reaches the (now disabled) start-up and only hides the banner again.
    world->find("HUD/Canvas/TutorialPanel")->set_active(false);
    // Half speed and a hidden tutorial panel are states that a repeated start would overwrite,
    // which makes such a repeat visible below.
    world->time().time_scale = 0.5f;
    hud()->send_message("start_the_game");
    EXPECT_EQ(game::ad_stats().banner_hides, hides + 2);
    EXPECT_EQ(world->time().time_scale, 0.5f);
    EXPECT_EQ(world->find("HUD/Canvas/TutorialPanel"), nullptr);
    EXPECT_EQ(engine::Log::count("tut_manager not found"), 1u);
}

TEST_F(LevelFlow, StartHandsOverToTutorialAndVoice) {
    make_level();
    load("level");
    // The probes are added after loading, so that the scene change does not remove them, and
    // before the tap, because the start-up looks for them when play begins.
    cue_probe* tut = add_probe("TutManager", "tut_manager");
    cue_probe* sound = add_probe("Sound", "interactive_sound");
    frames(1);
    tap_start();
    EXPECT_EQ(tut->count("custom_start"), 1);
    EXPECT_EQ(sound->count("play_kill_them_all"), 1);  // always on level 1
}

// The counterpart of the level 1 tests: from level 2 an interstitial is requested while the panel
// is up, the tips stay hidden, and a stored "tut" of 3 keeps the tutorial away.
TEST_F(LevelFlow, LaterLevelAsksForAnInterstitialAndSkipsFinishedTutorial) {
    make_level();
    prefs().set_int("tut", 3);
    GameManager::level_no = 2;
    load("level");
    frames(1);
    EXPECT_EQ(interstitial_requests(), 1);
    EXPECT_EQ(level_text(), "2");
    tap_start();
    EXPECT_EQ(world->find("HUD/Canvas/TipsPanel"), nullptr);
    EXPECT_EQ(world->find("HUD/Canvas/TutorialPanel"), nullptr);
}

// ---- the end decision --------------------------------------------------------------------

class EndDecision : public LevelFlow {
  protected:
    // A level running (start pressed) whose spawner has sent every wave.
    void play(bool spawner = false, int helis = 0) {
        make_level(spawner, helis);
        GameManager::level_no = 1;
        load("level");
        sound = add_probe("Sound", "interactive_sound");
        frames(1);
        tap_start();
        // Set last, because starting the level resets this flag together with the counters.
        GameManager::waves_completed = true;
    }
    // Frames until the end is announced (at most `limit`); -1 when it is not.
    int frames_until_end(int limit) {
        // Steps one frame at a time, so the result is the exact frame of the decision, counted
        // from the call.
        for (int f = 1; f <= limit; ++f) {
            frames(1);
            if (manager()->is_game_ended()) return f;
        }
        return -1;
    }
    cue_probe* sound = nullptr;
};

// The counters are static and outlive a scene, so leftovers from an earlier level could end the
// next one at once. The level number is static too but must survive the reset.
TEST_F(EndDecision, CountersAreResetWhenTheLevelStarts) {
    GameManager::soldier_killed = 4;
    GameManager::humvee_destroyed = 2;
    GameManager::heli_destroyed = 1;
    GameManager::waves_completed = true;
    make_level();
    GameManager::level_no = 2;
    load("level");
    frames(1);
    EXPECT_EQ(GameManager::soldier_killed, 0);
    EXPECT_EQ(GameManager::humvee_destroyed, 0);
    EXPECT_EQ(GameManager::heli_destroyed, 0);
    EXPECT_FALSE(GameManager::waves_completed);
    EXPECT_EQ(GameManager::level_no, 2);
}

// No enemies, no quotas and the waves already sent: the win is there from the start, and the six
// frames are purely the wait for the first check.
TEST_F(EndDecision, WinIsFoundOnTheSixthFrame) {
    play();
    EXPECT_EQ(frames_until_end(20), 6);
    EXPECT_TRUE(manager()->is_game_status);
    EXPECT_EQ(sound->count("play_mission_accomplished"), 1);
}

TEST_F(EndDecision, SoldiersAreOnlyLookedAtEverySixthFrame) {
    // Has to come before play(), which loads the level and creates the soldier.
    set_elements(1, {0});
    play();
    // Two frames past the first check, so the death falls between checks: 8 + 4 = 12.
    frames(8);  // checks at frames 6 see the soldier
    world->find_with_tag("enemy_soldier")->send_message("die");
    EXPECT_EQ(GameManager::soldier_killed, 1);
    EXPECT_EQ(frames_until_end(20), 4);  // the next check, at frame 12
}

TEST_F(EndDecision, NothingBeforeTheWavesAreSent) {
    play();
    GameManager::waves_completed = false;
    // Ten checks pass in 60 frames, and none may find a win while waves are still to come.
    EXPECT_EQ(frames_until_end(60), -1);
}

TEST_F(EndDecision, HelicopterQuotaKeepsTheLevelOpen) {
    play(true, 1);
    EXPECT_EQ(manager()->max_heli, 1);
    EXPECT_EQ(frames_until_end(60), -1);
    GameManager::heli_destroyed = 1;
    // Six frames always contain one check, so the result does not depend on where in the interval
    // the count changed.
    EXPECT_NE(frames_until_end(6), -1);
    EXPECT_TRUE(manager()->is_game_status);
}

TEST_F(EndDecision, EndIsAnnouncedOnceAfterPointFourGameSeconds) {
    play();
    ASSERT_EQ(frames_until_end(20), 6);
    // Both calls come after the decision and must change nothing: no second sound, no second
    // message, no turn to a loss.
    manager()->call_game_end();
    manager()->player_dead();
    frames(22);
    EXPECT_FALSE(gui()->is_game_ended);
    frames(3);  // 0.4 s = 24 frames after the announcement
    EXPECT_TRUE(gui()->is_game_ended);
    EXPECT_TRUE(gui()->game_status);
    EXPECT_TRUE(game::game_data::is_game_end);
    EXPECT_EQ(engine::Log::count("level ended: won"), 1u);
    EXPECT_EQ(sound->count("play_mission_accomplished") + sound->count("play_generic_mission_fail"),
              1);
    // The HUD runs its own delay of 1 s after the message, so Mode 2 follows about 85 frames after
    // the decision, 25 + 60.
    frames(60);
    EXPECT_EQ(gui()->Mode, 2);
}

TEST_F(EndDecision, TheEndMessageWaitsOnGameTime) {
    play();
    ASSERT_NE(frames_until_end(20), -1);
    // 120 frames would be 2 s of real time, far beyond 0.4 s, yet the delay must not move while
    // the game is paused.
    world->time().time_scale = 0;
    frames(120);
    EXPECT_FALSE(gui()->is_game_ended);
    world->time().time_scale = 1;
    frames(25);
    EXPECT_TRUE(gui()->is_game_ended);
}

TEST_F(EndDecision, DeathAfterTheWinLeavesTheOutcomeWon) {
    play();
    ASSERT_NE(frames_until_end(20), -1);
    // Still inside the 24 frames before the HUD is told, when a late loss could most easily
    // replace the win.
    frames(5);
    hud()->send_message("player_dead");
    hud()->send_message("game_lost_called");
    frames(30);
    EXPECT_TRUE(gui()->game_status);
    EXPECT_EQ(sound->count("play_generic_mission_fail"), 0);
}

TEST_F(EndDecision, LossStandsEvenIfTheWinConditionFollows) {
    play();
    // Keeps the win from being found first, so that the death is what ends the level.
    GameManager::waves_completed = false;
    hud()->send_message("player_dead");
    EXPECT_TRUE(manager()->is_game_ended());
    EXPECT_EQ(sound->count("play_generic_mission_fail"), 1);
    GameManager::waves_completed = true;  // everything else done within the 0.4 s
    frames(30);
    EXPECT_TRUE(gui()->is_game_ended);
    EXPECT_FALSE(gui()->game_status);
    EXPECT_FALSE(manager()->is_game_status);
    EXPECT_EQ(sound->count("play_mission_accomplished"), 0);
}

// The second way to lose, by its own message instead of the player's death; the HUD must receive
// the same lost result.
TEST_F(EndDecision, FleeingTargetLosesTheLevel) {
    play();
    GameManager::waves_completed = false;
    hud()->send_message("game_lost_called");
    frames(30);
    EXPECT_TRUE(gui()->is_game_ended);
    EXPECT_FALSE(gui()->game_status);
}

}  // namespace
}  // namespace gametest
