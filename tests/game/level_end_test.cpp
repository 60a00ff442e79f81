// The end of a level: the delays after the announcement, the coins and unlocking, the
// bonuses on the end screen and the ways out of the level.

#include "hud_fixture.h"

namespace gametest {
namespace {

constexpr int kFramesToScores = 181;  // 3 s at 60 frames a second, and the frame it runs in

// Fixture for everything after the game_is_ended message. A test sets the level number and the
// saved values, calls build(), then finish(), which fills the static counters the score is worked
// out from. Statics and prefs must be set before the message goes out.
class LevelEnd : public HudTest {
  protected:
    // A level played to its end with these counters; runs until the scores are shown.
    void finish(bool won, int soldiers = 6, int humvees = 1, int helis = 0, int head_shots = 2) {
        // Pins the rate that is otherwise drawn between 3 and 5, so exact coin sums can be
        // expected: 6 soldiers give 6 x 4 = 24.
        gui->coins_per_kill = 4;
        GameManager::soldier_killed = soldiers;
        GameManager::humvee_destroyed = humvees;
        GameManager::heli_destroyed = helis;
        game::Gun::head_shot_count = head_shots;
        gui->game_object().send_message("game_is_ended", won);
        frames(kFramesToScores);
    }
    using GameManager = game::GameManager;
};

// One finished level. An unlocked value equal to level makes a win a first clear: it doubles the
// kill coins and raises the unlocked level by one. A higher value marks a replay, which leaves it
// alone.
struct CoinCase {
    const char* name;
    int level;
    int unlocked;
    bool won;
    int coins;
    int unlocked_after;
    int air_strikes_after;  // from 3
    bool released;
};

class Coins : public LevelEnd, public ::testing::WithParamInterface<CoinCase> {};

// The saved total starts at 100, so the level's own coins and the amount added to the store are
// told apart: a first clear gives 68 and leaves 168. The lost row shows that nothing is paid or
// unlocked, although the kills are still copied to the HUD.
TEST_P(Coins, FollowTheLevelAndWhatWasUnlocked) {
    const CoinCase& c = GetParam();
    GameManager::level_no = c.level;
    prefs().set_int("levels_unlocked", c.unlocked);
    prefs().set_int("total_coins", 100);
    build(3);
    finish(c.won);
    EXPECT_EQ(gui->total_coins, c.coins);
    EXPECT_EQ(prefs().get_int("total_coins"), 100 + c.coins);
    EXPECT_EQ(prefs().get_int("levels_unlocked"), c.unlocked_after);
    EXPECT_EQ(prefs().get_int("air_strike_count"), c.air_strikes_after);
    EXPECT_EQ(game::read_date::dev_release, c.released);
    EXPECT_EQ(prefs().get_int("dev_rel"), c.released ? 1 : 0);
    EXPECT_EQ(active(gui->level_success_panel), c.won);
    EXPECT_EQ(active(gui->level_fail_panel), !c.won);
    EXPECT_FALSE(active(gui->ingame_penel));
    EXPECT_EQ(gui->soldier_killed, 6);
    EXPECT_EQ(gui->infantry_units_killed, 1);
    if (c.won) {
        EXPECT_EQ(text_of(gui->game_end_total_coins), std::to_string(c.coins));
        EXPECT_EQ(text_of(gui->game_end_headshot_count), "2");
        EXPECT_EQ(camera->count("play_mission_accomplish_sound"), 1);
    }
}

// 6 soldiers at 4, 1 humvee, 2 head shots: (5 + 24) x 2 + 10 on a first clear, 29 + 10 again.
INSTANTIATE_TEST_SUITE_P(
    LevelEnd, Coins,
    ::testing::Values(CoinCase{"first_clear_of_level_3", 3, 3, true, 68, 4, 3, true},
                      CoinCase{"level_3_again", 3, 4, true, 39, 4, 3, true},
                      CoinCase{"first_clear_of_level_2", 2, 2, true, 68, 3, 3, false},
                      CoinCase{"first_clear_of_level_9", 9, 9, true, 68, 10, 6, true},
                      CoinCase{"first_clear_of_level_10", 10, 10, true, 68, 11, 3, true},
                      CoinCase{"lost", 3, 3, false, 0, 3, 3, false}),
    [](const ::testing::TestParamInfo<CoinCase>& i) { return std::string(i.param.name); });

// Walks through one end by frame count: message at 0, Mode 2 by frame 61 (1 s), scores by frame
// 181 (3 s). The second message carries the opposite result, so accepting it would show in
// game_status and in the log count.
TEST_F(LevelEnd, EndRunsOnItsDelaysAndOnlyOnce) {
    GameManager::level_no = 1;
    build();
    GameManager::soldier_killed = 3;
    gui->game_object().send_message("game_is_ended", true);
    gui->game_object().send_message("game_is_ended", false);  // a death right after the win
    EXPECT_TRUE(gui->game_status);
    EXPECT_TRUE(game::game_data::is_game_end);
    // The default of 1 makes a key that was never written fail the check.
    EXPECT_EQ(prefs().get_int("Playing_first_time", 1), 0);
    EXPECT_FALSE(active(gui->ingame_penel));
    EXPECT_EQ(player_probe->count("Reload"), 1);  // the weapon holder, for the gun in hand
    EXPECT_EQ(gun->count("Reload"), 0);
    EXPECT_EQ(engine::Log::count("level ended"), 1u);

    frames(59);
    EXPECT_EQ(gui->Mode, 0);
    frames(2);
    EXPECT_EQ(gui->Mode, 2);
    // 59 + 2 + 117 = 178 frames so far; the three below reach 181.
    frames(kFramesToScores - 64);  // 2 frames short of 3 s
    EXPECT_FALSE(active(gui->level_success_panel));
    const int coins = prefs().get_int("total_coins");
    frames(3);
    ASSERT_TRUE(active(gui->level_success_panel));
    // The rate is not pinned in this test, so the exact sum is unknown and growth is all that can
    // be checked.
    EXPECT_GT(prefs().get_int("total_coins"), coins);
    // Five more seconds, to catch a score step that would run again and repeat the sound.
    frames(300);
    EXPECT_EQ(camera->count("play_mission_accomplish_sound"), 1);

    // The success panel's own show.
    EXPECT_TRUE(gui->level_success_panel.get()->find_child("Cleared")->active_self());
    EXPECT_FALSE(gui->level_success_panel.get()->find_child("Decoration")->active_self());
}

// Sends the message itself, because finish() would set the rate to 4 and the range check would
// then pass whatever was drawn.
TEST_F(LevelEnd, KillsDrawAPerKillRateOfThreeToFive) {
    build();
    GameManager::soldier_killed = 10;
    gui->game_object().send_message("game_is_ended", true);
    frames(kFramesToScores);
    EXPECT_GE(gui->coins_per_kill, 3);
    EXPECT_LE(gui->coins_per_kill, 5);
}

TEST_F(LevelEnd, VideoAndShareBonusesPayAgain) {
    // Level 3 with 4 already unlocked is a replay, worth 39. With the saved total starting at 0,
    // the saved and the level totals stay equal and can be compared directly.
    GameManager::level_no = 3;
    prefs().set_int("levels_unlocked", 4);
    prefs().set_int("total_coins", 0);
    build();
    finish(true);
    ASSERT_EQ(gui->total_coins, 39);

    // The video pays the level's coins a second time: 39 + 39 = 78.
    gui->reward_video_add_coins();
    EXPECT_EQ(prefs().get_int("total_coins"), 78);
    EXPECT_EQ(gui->total_coins, 78);
    EXPECT_TRUE(active(gui->doubled_panel));
    EXPECT_EQ(text_of(gui->double_coins_text), "78");
    gui->ok_pressed_doubled();
    EXPECT_FALSE(active(gui->doubled_panel));

    gui->share_game();
    gui->share_game();
    EXPECT_EQ(prefs().get_int("share_us_propmt"), 1);
    EXPECT_EQ(world->find_object_of_type<game::Share>()->share_requests, 2);
    // The two shares together add 200 to the 78.
    EXPECT_EQ(prefs().get_int("total_coins"), 278);
    EXPECT_EQ(text_of(gui->game_end_total_coins), "278");
}

TEST_F(LevelEnd, StoreFromTheFailurePanelReturnsThere) {
    build();
    finish(false);
    gui->buy_button_pressed();
    EXPECT_TRUE(active(gui->store_panel));
    EXPECT_FALSE(active(gui->level_fail_panel));
    EXPECT_FALSE(active(gui->adv_obj));
    store->back_pressed();
    EXPECT_TRUE(active(gui->level_fail_panel));
}

struct LeaveCase {
    const char* button;
    const char* scene;
    int level_after;
};

// Each pass loses level 4 and leaves by another button. Next moves on to level 5 even after a loss
// and is the one that asks for weapon selection.
TEST_F(LevelEnd, EveryWayOutResetsTimeAndTheEndFlag) {
    const LeaveCase cases[] = {{"next_button_pressed", "main_menu", 5},
                               {"restart_btn_pressed", "level", 4},
                               {"home_btn_pressed", "main_menu", 4}};
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.button);
        // The previous pass has left for another scene, so each case needs its own world; the
        // static flag and level number are set again by hand.
        fresh_world();
        game::GameManager1::make_weapon_selection = false;
        GameManager::level_no = 4;
        build();
        finish(false);
        // The end of the level has already stored 0 here, so 1 is put back to prove that the
        // button clears it. The time scale of 0 below serves the same purpose.
        prefs().set_int("Playing_first_time", 1);
        world->time().time_scale = 0;

        gui->game_object().send_message(c.button);
        EXPECT_EQ(world->time().time_scale, 1.0f);
        EXPECT_FALSE(game::game_data::is_game_end);
        EXPECT_EQ(prefs().get_int("Playing_first_time"), 0);
        EXPECT_TRUE(active(gui->loading_obj));
        EXPECT_EQ(GameManager::level_no, c.level_after);
        EXPECT_EQ(game::GameManager1::make_weapon_selection, c.level_after == 5);
        EXPECT_GE(camera->count("Click"), 1);

        // The loading screen shows at once, but the scene changes later; 40 frames are enough for
        // the change to finish.
        frames(40);
        EXPECT_EQ(scenes().active_scene(), c.scene);
        EXPECT_EQ(world->find_with_tag("ingamegui"), nullptr);  // the old scene is gone
        EXPECT_EQ(world->find_with_tag("main_menu") != nullptr,
                  std::string(c.scene) == "main_menu");
    }
}

}  // namespace
}  // namespace gametest
