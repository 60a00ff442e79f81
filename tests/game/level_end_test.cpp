// The end of a level: the delays after the announcement, the coins and unlocking, the
// bonuses on the end screen and the ways out of the level.

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>

#include "../prefs/full_disk_vfs.h"
#include "game/core/purchases.h"
#include "hud_fixture.h"
#include "platform/scene/log.h"

namespace gametest {
namespace {

constexpr int kFramesToScores = 181;  // 3 s at 60 frames a second, and the frame it runs in

// Shared steps for the tests below: a test sets the level and the stored progress, builds the HUD,
// then calls finish, which plants the counters and sends the end message. The counters are statics
// of the game's classes, not part of the HUD object.
class LevelEnd : public HudTest {
  protected:
    // A level played to its end with these counters; runs until the scores are shown.
    void finish(bool won, int soldiers = 6, int humvees = 1, int helis = 0, int head_shots = 2) {
        // Needs a built HUD, so build comes first. The rate is pinned because the game otherwise
        // uses one from 3 to 5, and 6 soldiers would then pay anything from 18 to 30 instead of
        // the 24 the coin sums count on.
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

// One row of the coin table: the level played and the number stored as unlocked, then what the end
// must leave behind. A win counts as a first clear when level equals unlocked, so 3 with 3 moves
// the unlock to 4, while 3 with 4 leaves it alone.
struct CoinCase {
    const char* name;
    int level;
    int unlocked;
    bool won;
    // Earned in this level alone; the test starts the stored total at 100, so 68 here means 168 in
    // the store.
    int coins;
    int unlocked_after;
    int air_strikes_after;  // from 3
    // In this table wins on levels 3, 9 and 10 set the flag; a win on level 2 and a loss on level
    // 3 leave it unset.
    bool released;
};

class Coins : public LevelEnd, public ::testing::WithParamInterface<CoinCase> {};

TEST_P(Coins, FollowTheLevelAndWhatWasUnlocked) {
    const CoinCase& c = GetParam();
    GameManager::level_no = c.level;
    prefs().set_int("levels_unlocked", c.unlocked);
    prefs().set_int("total_coins", 100);
    build(3);
    finish(c.won);
    EXPECT_EQ(gui->total_coins, c.coins);
    // A loss earns 0, so this also checks that the 100 from before is neither lost nor paid again.
    EXPECT_EQ(prefs().get_int("total_coins"), 100 + c.coins);
    EXPECT_EQ(prefs().get_int("levels_unlocked"), c.unlocked_after);
    EXPECT_EQ(prefs().get_int("air_strike_count"), c.air_strikes_after);
    // The flag lives both in memory and in the store, and the two have to agree.
    EXPECT_EQ(game::read_date::dev_release, c.released);
    EXPECT_EQ(prefs().get_int("dev_rel"), c.released ? 1 : 0);
    EXPECT_EQ(active(gui->level_success_panel), c.won);
    EXPECT_EQ(active(gui->level_fail_panel), !c.won);
    EXPECT_FALSE(active(gui->ingame_penel));
    EXPECT_EQ(gui->soldier_killed, 6);
    // The 1 matches the single humvee; finish sets 6 soldiers, 0 helicopters and 2 head shots.
    EXPECT_EQ(gui->infantry_units_killed, 1);
    if (c.won) {
        // The end screen shows what the level earned, 68 and not the stored 168.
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

TEST_F(LevelEnd, EndRunsOnItsDelaysAndOnlyOnce) {
    GameManager::level_no = 1;
    build();
    GameManager::soldier_killed = 3;
    gui->game_object().send_message("game_is_ended", true);
    gui->game_object().send_message("game_is_ended", false);  // a death right after the win
    // The first message decides the result: the later false must neither turn the win into a loss
    // nor start a second end sequence, which the single log line below confirms.
    EXPECT_TRUE(gui->game_status);
    EXPECT_TRUE(game::game_data::is_game_end);
    // The default of 1 makes a key that was never written fail the check as well.
    EXPECT_EQ(prefs().get_int("Playing_first_time", 1), 0);
    EXPECT_FALSE(active(gui->ingame_penel));
    EXPECT_EQ(player_probe->count("Reload"), 1);  // the weapon holder, for the gun in hand
    EXPECT_EQ(gun->count("Reload"), 0);
    EXPECT_EQ(engine::Log::count("level ended"), 1u);

    // One second is 60 frames: after 59 the mode is still 0, and after 61 it has changed.
    frames(59);
    EXPECT_EQ(gui->Mode, 0);
    frames(2);
    EXPECT_EQ(gui->Mode, 2);
    // 59 and 2 frames have run and 3 are kept back for the step below, which makes the 64. 181 -
    // 64 = 117 more brings the count to 178.
    frames(kFramesToScores - 64);  // 2 frames short of 3 s
    EXPECT_FALSE(active(gui->level_success_panel));
    // Read just before the panel appears, so the check below needs no exact sum; the rate per kill
    // is not pinned in this test.
    const int coins = prefs().get_int("total_coins");
    frames(3);
    ASSERT_TRUE(active(gui->level_success_panel));
    EXPECT_GT(prefs().get_int("total_coins"), coins);
    // Five more seconds, to show that the sound and the sequence behind it do not repeat.
    frames(300);
    EXPECT_EQ(camera->count("play_mission_accomplish_sound"), 1);

    // The success panel's own show.
    EXPECT_TRUE(gui->level_success_panel.get()->find_child("Cleared")->active_self());
    EXPECT_FALSE(gui->level_success_panel.get()->find_child("Decoration")->active_self());
}

TEST_F(LevelEnd, KillsDrawAPerKillRateOfThreeToFive) {
    build();
    // Set by hand instead of through finish, which would overwrite the rate with 4 and leave
    // nothing to test.
    GameManager::soldier_killed = 10;
    gui->game_object().send_message("game_is_ended", true);
    frames(kFramesToScores);
    EXPECT_GE(gui->coins_per_kill, 3);
    EXPECT_LE(gui->coins_per_kill, 5);
}

TEST_F(LevelEnd, VideoAndShareBonusesPayAgain) {
    GameManager::level_no = 3;
    // Level 3 is already cleared, so the win pays the plain 39 without the first-clear doubling.
    prefs().set_int("levels_unlocked", 4);
    prefs().set_int("total_coins", 0);
    build();
    finish(true);
    ASSERT_EQ(gui->total_coins, 39);

    // The video pays the level's coins a second time: 39 + 39 = 78, both in the store and on the
    // HUD.
    gui->reward_video_add_coins();
    EXPECT_EQ(prefs().get_int("total_coins"), 78);
    EXPECT_EQ(gui->total_coins, 78);
    EXPECT_TRUE(active(gui->doubled_panel));
    EXPECT_EQ(text_of(gui->double_coins_text), "78");
    gui->ok_pressed_doubled();
    EXPECT_FALSE(active(gui->doubled_panel));

    // Two shares pay 100 each, 78 + 200 = 278, so a repeated share is paid again while the prompt
    // value stays at 1.
    gui->share_game();
    gui->share_game();
    EXPECT_EQ(prefs().get_int("share_us_propmt"), 1);
    EXPECT_EQ(world->find_object_of_type<game::Share>()->share_requests, 2);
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
    // Going back has to find the panel the store was opened from, here the failure panel.
    store->back_pressed();
    EXPECT_TRUE(active(gui->level_fail_panel));
}

// The handler's name, the scene it must lead to, and the level number afterwards. Starting from
// level 4, the next button alone moves on to 5.
struct LeaveCase {
    const char* button;
    const char* scene;
    int level_after;
};

TEST_F(LevelEnd, EveryWayOutResetsTimeAndTheEndFlag) {
    const LeaveCase cases[] = {{"next_button_pressed", "main_menu", 5},
                               {"restart_btn_pressed", "level", 4},
                               {"home_btn_pressed", "main_menu", 4}};
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.button);
        fresh_world();
        // A static that outlives the world. The next button's case expects it to become true, so
        // it is cleared before each case to keep one from deciding another.
        game::GameManager1::make_weapon_selection = false;
        GameManager::level_no = 4;
        build();
        finish(false);
        // The end of the level has already written 0 here. Putting 1 back makes the later check
        // prove that the button's own handler clears it.
        prefs().set_int("Playing_first_time", 1);
        // Time is stopped first, so the 1 expected below can come only from the handler.
        world->time().time_scale = 0;

        gui->game_object().send_message(c.button);
        EXPECT_EQ(world->time().time_scale, 1.0f);
        EXPECT_FALSE(game::game_data::is_game_end);
        EXPECT_EQ(prefs().get_int("Playing_first_time"), 0);
        EXPECT_TRUE(active(gui->loading_obj));
        EXPECT_EQ(GameManager::level_no, c.level_after);
        EXPECT_EQ(game::GameManager1::make_weapon_selection, c.level_after == 5);
        EXPECT_GE(camera->count("Click"), 1);

        // The scene changes some frames after the press, with the loading object shown meanwhile.
        frames(40);
        EXPECT_EQ(scenes().active_scene(), c.scene);
        EXPECT_EQ(world->find_with_tag("ingamegui"), nullptr);  // the old scene is gone
        EXPECT_EQ(world->find_with_tag("main_menu") != nullptr,
                  std::string(c.scene) == "main_menu");
    }
}

// ---- the first win's writes, and progress the game cannot use ---------------------------

// A first win unlocks the next level and pays its coins; the process is killed at each write
// the level end makes to the store in turn. The store read again holds the unlock, the release
// flag and the coins together, or none of them.
TEST_F(LevelEnd, AFirstWinsUnlockAndCoinsAreKeptTogetherWhereverTheProcessDies) {
    fulldisk::install();
    // mkdtemp replaces the six X characters in place, so dir holds the real directory name after
    // the call.
    std::string dir = testing::TempDir() + "level_end_test_XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string path = dir + "/prefs.db";
    bool finished = false;
    // Write 1 is killed first, then write 2, and so on until a child gets through with no kill.
    // That child shows the earlier rounds covered all the writes; 60 merely bounds the loop.
    for (int write = 1; write <= 60 && !finished; ++write) {
        SCOPED_TRACE("killed at write " + std::to_string(write));
        // The side files go too: a log left by a killed child could otherwise be replayed into the
        // new database and spoil the starting state.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path + suffix);
        {
            // The inner block ends this object's life before the fork, because an open SQLite
            // connection must not be carried into a child process.
            engine::Prefs file(path);
            file.set_int("levels_unlocked", 3);
            file.set_int("total_coins", 100);
        }
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // Replaces the store in the child's memory only; the parent keeps its own instance.
            engine::Prefs::set_instance(std::make_unique<engine::Prefs>(path));
            GameManager::level_no = 3;
            build(3);
            // Armed after build, so writes made while setting up are not counted and write 1 is
            // the first one of the level end.
            fulldisk::kill_at_write(dir + "/", write);
            finish(true);
            // A failed expectation in the child is not seen by the parent, so the exit code
            // carries the result. _exit skips the exit handlers and static destructors inherited
            // from the test program.
            _exit(gui->total_coins == 68 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A normal exit means the level end made fewer writes than the one chosen for the kill;
        // otherwise the child must have died by a signal.
        finished = WIFEXITED(status);
        if (finished) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status));
        }
        engine::Prefs file(path, engine::Prefs::Mode::ReadOnly);
        // The two allowed states are 3 unlocked, 100 coins and no flag, or 4 unlocked, 100 + 68 =
        // 168 coins and the flag. A mix such as 4 unlocked with 100 coins matches neither.
        const bool before = file.get_int("levels_unlocked") == 3 &&
                            file.get_int("total_coins") == 100 && !file.has_key("dev_rel");
        const bool after = file.get_int("levels_unlocked") == 4 &&
                           file.get_int("total_coins") == 168 && file.get_int("dev_rel") == 1;
        EXPECT_TRUE(before || after)
            << "levels_unlocked " << file.get_int("levels_unlocked") << ", total_coins "
            << file.get_int("total_coins") << ", dev_rel " << file.get_int("dev_rel", -1);
        // With no kill the old state is no longer acceptable: the win must have reached the file.
        if (finished) {
            EXPECT_TRUE(after);
        }
    }
    // Fails if 60 writes were not enough to reach an undisturbed run, since later writes would
    // then be untested.
    EXPECT_TRUE(finished);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// One row runs through two stages: the stored values are first limited, then a win on the given
// level is added to the limited ones.
struct RangeCase {
    const char* name;
    int coins;       // as stored
    int unlocked;    // as stored
    int coins_read;  // as the game reads them
    int unlocked_read;
    int level;  // then won
    int coins_after;
    int unlocked_after;
};

class OutOfRange : public LevelEnd, public ::testing::WithParamInterface<RangeCase> {};

// Coins and unlocked levels outside what the game can use are read as the nearest value it can
// (and said so), and the coins a win adds stop at the most a player can hold.
TEST_P(OutOfRange, IsReadWithinWhatTheGameCanUseAndWinsAddWithoutWrapping) {
    const RangeCase& c = GetParam();
    prefs().set_int("total_coins", c.coins);
    prefs().set_int("levels_unlocked", c.unlocked);
    engine::Log::clear();
    // With 30 levels the unlock is held between 1 and 31, where 31 means that all are cleared: 99
    // becomes 31, and -3 becomes 1. Coins are held between 0 and kMaxCoins.
    game::limit_progress(prefs(), 30);
    EXPECT_EQ(prefs().get_int("total_coins"), c.coins_read);
    EXPECT_EQ(prefs().get_int("levels_unlocked"), c.unlocked_read);
    // One log line for a value that was changed, none for one already in range. The quotes around
    // the key keep the two counts apart.
    EXPECT_EQ(engine::Log::count("\"total_coins\""), c.coins != c.coins_read ? 1u : 0u);
    EXPECT_EQ(engine::Log::count("\"levels_unlocked\""), c.unlocked != c.unlocked_read ? 1u : 0u);

    GameManager::level_no = c.level;
    build(3);
    finish(true);
    // With 10 coins of room a win worth 68 stops at the maximum. An unlock read as 31 makes level
    // 3 a repeat, so 100 grows by 39 to 139.
    EXPECT_EQ(prefs().get_int("total_coins"), c.coins_after);
    EXPECT_EQ(prefs().get_int("levels_unlocked"), c.unlocked_after);
    // The end screen's bonuses saturate too.
    gui->share_add_coins();
    gui->reward_video_add_coins();
    EXPECT_LE(prefs().get_int("total_coins"), game::kMaxCoins);
    // The lower bound catches a sum that wrapped to a negative number, which the upper bound alone
    // would let through.
    EXPECT_GE(prefs().get_int("total_coins"), c.coins_after);
}

constexpr int kMost = game::kMaxCoins;

// A first clear of level 3 pays 68 (6 soldiers at 4, a humvee, 2 head shots), again 39.
INSTANTIATE_TEST_SUITE_P(
    LevelEnd, OutOfRange,
    ::testing::Values(RangeCase{"negative_coins", -500, 3, 0, 3, 3, 68, 4},
                      RangeCase{"the_lowest_int", INT_MIN, 3, 0, 3, 3, 68, 4},
                      RangeCase{"coins_past_the_most", INT_MAX, 3, kMost, 3, 3, kMost, 4},
                      RangeCase{"coins_near_the_most", kMost - 10, 3, kMost - 10, 3, 3, kMost, 4},
                      RangeCase{"no_level_unlocked", 100, 0, 100, 1, 1, 168, 2},
                      RangeCase{"a_negative_unlock", 100, -3, 100, 1, 1, 168, 2},
                      RangeCase{"unlocks_past_the_last_level", 100, 99, 100, 31, 3, 139, 31},
                      RangeCase{"every_level_cleared", 100, 31, 100, 31, 3, 139, 31}),
    [](const ::testing::TestParamInfo<RangeCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace gametest
