// Rating, sharing and the analytics of play on the shipped scenes: each event with its counter
// advancing once, the rating button's two modes, the rating prompt, sharing to the clipboard,
// the links the game may open, and the events in the dump and in the preference file.

#include <string>
#include <vector>

#include "game/bot/shooting_bot.h"
#include "game/core/names.h"
#include "game/game.h"
#include "game/player/hud_stand_ins.h"
#include "game/promotion/get_data_from_server.h"
#include "game/promotion/level_analytics.h"
#include "game/promotion/promo_config.h"
#include "game/promotion/rate_us.h"
#include "game_fixture.h"
#include "platform/input/input_system.h"
#include "platform/input/scripted_input.h"
#include "platform/services/analytics.h"
#include "platform/services/desktop.h"
#include "platform/ui/text.h"

namespace gametest {
namespace {

using Event = engine::Analytics::Event;

constexpr const char* kRateLink = "https://store.example/details?id=sniper";
constexpr const char* kMoreLink = "https://store.example/developer?id=makers";

class Promotion : public ShippedScenesTest {
  protected:
    void SetUp() override {
        ShippedScenesTest::SetUp();
        engine::Analytics::instance().clear_run();
        game::level_complete_analytics::levels_unlocked_at_start = 0;
        game::rate_us_panel::is_rate_us = false;
        // The test's store is one the game may open.
        game::promo::PromoConfig c = game::promo::config();
        c.link_hosts.push_back("store.example");
        game::promo::set_config(c);
        game::links::rate_us_link = kRateLink;
        game::links::more_games_link = kMoreLink;
        // A desktop of the test's own: what would reach the clipboard and the browser.
        engine::desktop::install({[this](const std::string& t) {
                                      copied.push_back(t);
                                      return true;
                                  },
                                  [this](const std::string& url) {
                                      opened.push_back(url);
                                      return true;
                                  }});
    }
    void TearDown() override {
        engine::desktop::install({});
        game::links::rate_us_link.clear();
        game::links::more_games_link.clear();
        ShippedScenesTest::TearDown();
    }

    // The ads object of the first scene, with the downloader's account code.
    void make_ads_object() {
        engine::GameObject& ads = world->create("AdsObject");
        ads.set_tag("ads_obj");
        ads.add_component<game::Get_Data_From_Server>()->account_name_is = "acct";
    }
    void play_level(int level) {
        game::GameManager::level_no = level;
        load("assult_scene");
        frames(2);
    }
    // Starts play, ends the level and waits for its end screen.
    void end_level(bool won) {
        tap(game::ShootingBot::kStartButton);
        world->find_with_tag("ingamegui")->send_message(game::msg::game_is_ended, won);
        frames(200);
    }
    void tap(const char* path) {
        ASSERT_TRUE(systems->input().script().tap_object(path)) << path;
        frames(3);
    }
    bool shown(const char* path) {
        engine::GameObject* o = world->find(path);
        return o != nullptr && o->active_in_hierarchy();
    }
    const std::vector<Event>& events() { return engine::Analytics::instance().run_events(); }

    std::vector<std::string> copied, opened;
};

TEST_F(Promotion, ALevelStartIsReportedOnceInTheOrderLevelsAreFirstReached) {
    make_ads_object();
    prefs().set_int("level_start_count", 1);
    play_level(1);
    ASSERT_EQ(events(), (std::vector<Event>{{"acct_Level_Start", {{"level_number", 1}}}}));
    EXPECT_EQ(prefs().get_int("level_start_count"), 2);

    play_level(1);  // a restart
    play_level(3);  // skipped ahead
    EXPECT_EQ(events().size(), 1u);
    EXPECT_EQ(prefs().get_int("level_start_count"), 2);

    play_level(0);  // no level number yet: level 1, already reported
    EXPECT_EQ(game::GameManager::level_no, 1);
    play_level(2);
    ASSERT_EQ(events().size(), 2u);
    EXPECT_EQ(events()[1], (Event{"acct_Level_Start", {{"level_number", 2}}}));
    EXPECT_EQ(prefs().get_int("level_start_count"), 3);
}

TEST_F(Promotion, FailuresOfTheFirstFiveLevelsAreCountedOncePerFailure) {
    make_ads_object();
    // The level's own failure screen.
    prefs().set_int("level_no_2_fail_count", 3);
    play_level(2);
    end_level(false);
    ASSERT_TRUE(shown("InGameGUI/HUDOverlay/FailPanel"));
    EXPECT_EQ(events(), (std::vector<Event>{{"acct_Level_no_2", {{"_Fail_count_is", 3}}}}));
    EXPECT_EQ(prefs().get_int("level_no_2_fail_count"), 4);

    // Past the prepared levels the level scene plays level 1, so the later levels' failure
    // screens are a scene of their own here.
    add_scene("fail_screen", json::array({{{"name", "FailPanel"},
                                           {"components", {{{"type", "Level_Fail_Analytics"}}}}}}));
    struct Case {
        int level;
        int stored;  // "level_no_N_fail_count" before the failure
        bool reported;
    };
    for (const Case& c : {Case{5, 1, true}, Case{6, 7, false}, Case{0, 2, false}}) {
        const std::string key = "level_no_" + std::to_string(c.level) + "_fail_count";
        prefs().set_int(key, c.stored);
        engine::Analytics::instance().clear_run();
        game::GameManager::level_no = c.level;
        load("fail_screen");
        frames(3);
        if (c.reported) {
            const Event want{"acct_Level_no_" + std::to_string(c.level),
                             {{"_Fail_count_is", c.stored}}};
            EXPECT_EQ(events(), std::vector<Event>{want}) << c.level;
            EXPECT_EQ(prefs().get_int(key), c.stored + 1) << c.level;
        } else {
            EXPECT_TRUE(events().empty()) << c.level;
            EXPECT_EQ(prefs().get_int(key), c.stored) << c.level;
        }
    }
}

// The end screen unlocks the next level before it shows; the completion still counts as one
// of the highest level unlocked, once, and a replay of an earlier level does not.
TEST_F(Promotion, CompletingTheHighestUnlockedLevelIsReportedOnce) {
    make_ads_object();
    prefs().set_int("levels_unlocked", 2);
    prefs().set_int("level_start_count", 9);  // starts reported already
    play_level(2);
    end_level(true);
    ASSERT_TRUE(shown("InGameGUI/HUDOverlay/SuccessPanel"));
    frames(30);
    EXPECT_EQ(events(), (std::vector<Event>{{"acct_Level_Complete", {{"level_number", 2}}}}));
    EXPECT_EQ(prefs().get_int("levels_unlocked"), 3);

    play_level(1);
    end_level(true);
    ASSERT_TRUE(shown("InGameGUI/HUDOverlay/SuccessPanel"));
    EXPECT_EQ(events().size(), 1u);
}

TEST_F(Promotion, WithoutTheDownloaderNothingIsSentAndNoCounterMoves) {
    prefs().set_int("level_start_count", 1);
    prefs().set_int("level_no_1_fail_count", 1);
    play_level(1);
    end_level(false);
    ASSERT_TRUE(shown("InGameGUI/HUDOverlay/FailPanel"));
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(prefs().get_int("level_start_count"), 1);
    EXPECT_EQ(prefs().get_int("level_no_1_fail_count"), 1);
}

// Events are listed in the dump in the order sent, and stored in the preference file.
TEST_F(Promotion, TheDumpAndThePreferenceFileHoldTheRunsEvents) {
    make_ads_object();
    prefs().set_int("level_start_count", 1);
    prefs().set_int("level_no_1_fail_count", 1);
    play_level(1);
    end_level(false);
    nlohmann::json dump;
    engine::build_dump(*world, game::make_hooks(), dump);
    EXPECT_EQ(dump["analytics"], json::parse(R"([
        {"event": "acct_Level_Start", "values": {"level_number": 1}},
        {"event": "acct_Level_no_1", "values": {"_Fail_count_is": 1}}])"));
    EXPECT_EQ(prefs().records(), events());
}

TEST_F(Promotion, TheRatingButtonFollowsTheStoredMode) {
    struct Case {
        int mode;
        const char* caption;
        const char* link;
    };
    for (const Case& c : {Case{1, "RATE US", kRateLink}, Case{-1, "RATE US", kRateLink},
                          Case{0, "MORE GAMES", kMoreLink}}) {
        prefs().set_int("yes_no_rate_us", c.mode);
        opened.clear();
        load("main_menu");
        frames(2);
        const auto* caption =
            world->find("MenuCanvas/MainPanel/RateButton/Caption")->get_component<engine::Text>();
        EXPECT_EQ(caption->text(), c.caption) << c.mode;
        tap("MenuCanvas/MainPanel/RateButton");
        EXPECT_EQ(opened, std::vector<std::string>{c.link}) << c.mode;
    }
}

TEST_F(Promotion, QuitAsksForARatingFirst) {
    load("main_menu");
    frames(2);
    tap("MenuCanvas/MainPanel/QuitButton");
    ASSERT_TRUE(shown("MenuCanvas/RatePrompt/RatePanel"));
    EXPECT_TRUE(game::rate_us_panel::is_rate_us);
    tap("MenuCanvas/RatePrompt/RatePanel/NotNowButton");
    EXPECT_FALSE(shown("MenuCanvas/RatePrompt/RatePanel"));
    EXPECT_FALSE(game::rate_us_panel::is_rate_us);
    EXPECT_FALSE(world->quit_requested());
    EXPECT_TRUE(opened.empty());

    tap("MenuCanvas/MainPanel/QuitButton");
    tap("MenuCanvas/RatePrompt/RatePanel/RateButton");
    EXPECT_EQ(opened, std::vector<std::string>{kRateLink});
    EXPECT_EQ(prefs().get_int("rate_us_pressed"), 1);
    EXPECT_FALSE(shown("MenuCanvas/RatePrompt/RatePanel"));
    EXPECT_FALSE(world->quit_requested());
}

TEST_F(Promotion, SharingPutsTheInvitationOnTheClipboardAndSaysSo) {
    load("main_menu");
    frames(2);
    tap("MenuCanvas/MainPanel/ShareButton");
    EXPECT_EQ(copied,
              std::vector<std::string>{std::string("Try this game as a challenge ") + kRateLink});
    ASSERT_TRUE(shown("MenuCanvas/ShareNotice"));
    // The notice goes after a few seconds of real time, also while the game is paused.
    world->time().time_scale = 0;
    frames(4 * 60);
    EXPECT_FALSE(shown("MenuCanvas/ShareNotice"));

    // With no clipboard (a run without a window) the text is only logged.
    engine::desktop::install({});
    tap("MenuCanvas/MainPanel/ShareButton");
    EXPECT_FALSE(shown("MenuCanvas/ShareNotice"));
    EXPECT_TRUE(engine::Log::contains("clipboard: none here"));
}

TEST_F(Promotion, OnlyPlainHttpsLinksReachTheBrowser) {
    for (const char* url : {"https://store.example/details?id=sniper&hl=en",
                            "HTTPS://store.example/", "https://[::1]:8443/x"}) {
        opened.clear();
        EXPECT_TRUE(engine::desktop::open_link(url)) << url;
        EXPECT_EQ(opened.size(), 1u) << url;
    }
    opened.clear();
    for (const char* url :
         {"", "http://store.example/", "file:///etc/passwd", "javascript:alert(1)",
          "market://details?id=x", "https://store.example/$(reboot)", "https://store.example/`id`",
          "https://store.example/a b", "https://store.example/\"x", "https://store.example/'x",
          "https://store.example/x|y", "https://user@elsewhere.example/", "https://",
          "https:///path", "https://store.example/\n", "https://störe.example/"}) {
        EXPECT_FALSE(engine::desktop::open_link(url)) << url;
    }
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace gametest
