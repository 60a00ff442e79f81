// Rating, sharing and the analytics of play on the shipped scenes: each event with its counter
// advancing once, the rating button's two modes, the rating prompt, sharing to the clipboard,
// the links the game may open, and the events in the dump and in the preference file.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/ads/advertisements.h"
#include "game/ads/banner_manager.h"
#include "game/bot/shooting_bot.h"
#include "game/core/names.h"
#include "game/core/pref_keys.h"
#include "game/core/preloadingscene.h"
#include "game/game.h"
#include "game/player/hud_stand_ins.h"
#include "game/promotion/custom_interstitial.h"
#include "game/promotion/get_data_from_server.h"
#include "game/promotion/level_analytics.h"
#include "game/promotion/more_games.h"
#include "game/promotion/promo_config.h"
#include "game/promotion/rate_us.h"
#include "game/promotion/read_date.h"
#include "game_fixture.h"
#include "platform/app/app.h"
#include "platform/input/input_system.h"
#include "platform/input/scripted_input.h"
#include "platform/net/http.h"
#include "platform/services/analytics.h"
#include "platform/services/desktop.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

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

// The icon promotion's "i" slides its privacy tab out from behind the icon and back, press by
// press; out, the tab opens the privacy page, and at rest a tap on the icon opens the game.
TEST_F(Promotion, TheInfoButtonSlidesThePrivacyTabOutAndBack) {
    game::promo::PromoConfig c = game::promo::config();
    c.privacy_policy = "https://store.example/privacy";
    game::promo::set_config(c);
    load("main_menu");
    frames(2);
    const std::string block = "MenuCanvas/MainPanel/NativeIconAd/";
    const std::string tab = block + "PrivacyTab";
    engine::GameObject* tab_obj = world->find(tab);
    ASSERT_NE(tab_obj, nullptr);
    const auto centre = [&] {
        const engine::Rect r = tab_obj->get_component<engine::RectTransform>()->screen_rect();
        return engine::Vec2{r.x + r.w / 2, r.y + r.h / 2};
    };
    // What a tap at the tab's centre would land on, the tab or the icon over it.
    const auto under_tab = [&] {
        engine::GameObject* hit = systems->ui().widget_at(centre());
        while (hit != nullptr && hit != tab_obj && hit->name() != "Icon")
            hit = hit->parent();
        return hit != nullptr ? hit->name() : std::string("nothing");
    };
    const engine::Vec2 rest = centre();
    EXPECT_EQ(under_tab(), "Icon");

    struct Step {
        bool out;  // after this press of "i"
    };
    for (const Step step : {Step{true}, Step{false}, Step{true}}) {
        SCOPED_TRACE(step.out ? "out" : "back");
        tap((block + "InfoButton").c_str());
        frames(30);  // the slide takes a quarter of a second
        const float scale =
            std::min(engine::Screen::width / 1280.0f, engine::Screen::height / 800.0f);
        EXPECT_NEAR(centre().x - rest.x, step.out ? 146 * scale : 0, 1);
        EXPECT_FLOAT_EQ(centre().y, rest.y);
        EXPECT_EQ(under_tab(), step.out ? "PrivacyTab" : "Icon");
    }
    opened.clear();
    tap(tab.c_str());
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/privacy"});

    tap((block + "InfoButton").c_str());
    frames(30);
    opened.clear();
    tap((block + "Icon").c_str());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0], "https://store.example/privacy");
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

// The game's own link check: https to a listed host or a listed store prefix, only the
// characters of a web address; a store's own scheme has no app on a desktop.
TEST_F(Promotion, LinksOpenOnlyForListedHostsAndStores) {
    struct Case {
        const char* url;
        bool passes_check;
        bool opened;
    };
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.sniperstudio.sniper", true, true},
        {"https://store.example/developer?id=makers&hl=en", true, true},
        {"market://details?id=com.sniperstudio.sniper", true, false},
        {"amzn://apps/android?p=com.sniperstudio.sniper&showAll=1", true, false},
        {"https://evil.example/details?id=x", false, false},
        {"https://play.google.com.evil.example/x", false, false},
        {"http://play.google.com/store/apps/details?id=x", false, false},
        {"file:///etc/passwd", false, false},
        {"javascript:alert(1)", false, false},
        {"https://play.google.com/store/apps/details?id=x;reboot", false, false},
        {"https://play.google.com/$(reboot)", false, false},
        {"https://play.google.com/`id`", false, false},
        {"https://play.google.com/a|b", false, false},
        {"market://details?id=x'$(id)'", false, false},
        {"https://user@play.google.com/", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        EXPECT_EQ(game::promo::link_allowed(game::promo::config(), c.url), c.passes_check);
        EXPECT_EQ(game::links::open(c.url), c.opened);
        EXPECT_EQ(opened.size(), c.opened ? 1u : 0u);
    }
}

// Release mode for each row of the decision: what was stored, the date, the country, the
// start-up's ignore_country; the plain check ignores the country.
TEST_F(Promotion, TheReleaseSwitchFollowsStoreDateAndCountry) {
    struct Case {
        const char* name;
        bool starter;  // read_date_starter, else read_date
        int stored;    // "dev_rel" before; -1: absent
        game::Day today;
        const char* country;
        bool ignore_country;
        bool on;
        int stored_after;
    };
    const game::Day before{27, 5, 2016}, on_day{28, 5, 2016}, later{3, 1, 2017},
        long_ago{1, 1, 2000};
    const Case cases[] = {
        {"first run, before the date", false, -1, before, "", false, false, 0},
        {"on the date", false, 0, on_day, "", false, true, 1},
        {"a later year", false, 0, later, "Pakistan", false, true, 1},
        {"stored earlier, clock back", false, 1, long_ago, "Pakistan", false, true, 1},
        {"starter, before the date", true, 0, before, "Germany", false, false, 0},
        {"starter, on the date, no country yet", true, 0, on_day, "", false, true, 1},
        {"starter, on the date, Germany", true, 0, on_day, "Germany", false, true, 1},
        {"starter, Pakistan", true, 0, later, "Pakistan", false, false, 0},
        {"starter, Pakistan ignored", true, 0, later, "Pakistan", true, true, 1},
        {"starter, stored earlier", true, 1, long_ago, "Pakistan", false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Prefs::set_instance(std::make_unique<engine::Prefs>(":memory:"));
        if (c.stored >= 0) prefs().set_int("dev_rel", c.stored);
        prefs().set_string("which_country", c.country);
        game::preloadingscene::ignore_country = c.ignore_country;
        game::fixed_today = c.today;
        game::read_date::dev_release = false;
        game::read_date_starter::dev_release = false;
        engine::GameObject& o = world->create("DateChecker");
        if (c.starter) {
            o.add_component<game::read_date_starter>();
            EXPECT_EQ(game::read_date_starter::dev_release, c.on);
        } else {
            o.add_component<game::read_date>();
            EXPECT_EQ(game::read_date::dev_release, c.on);
        }
        EXPECT_EQ(prefs().get_int("dev_rel", -1), c.stored_after);
        world->destroy_immediate(o);
    }
    // The testing mode moves the release year back to 2010 and checks again.
    engine::Prefs::set_instance(std::make_unique<engine::Prefs>(":memory:"));
    game::fixed_today = before;
    game::read_date::dev_release = false;
    engine::GameObject& o = world->create("DateChecker");
    o.add_component<game::read_date>();
    EXPECT_FALSE(game::read_date::dev_release);
    o.send_message(game::msg::set_expected_year, 2010);
    o.send_message(game::msg::Check_For_Release);
    EXPECT_TRUE(game::read_date::dev_release);
    EXPECT_EQ(prefs().get_int("dev_rel"), 1);
    game::fixed_today.reset();
    game::preloadingscene::ignore_country = false;
    game::read_date::dev_release = false;
}

TEST_F(Promotion, EachAdImpressionIsCountedOnceWithItsOwnCounter) {
    make_ads_object();
    engine::GameObject* ads = world->find_with_tag("ads_obj");
    ads->add_component<game::Ads_Count_Analytics>();
    frames(1);
    for (const char* key : {"Admob_ad_count", "Home_ad_count", "Reward_ad_count"})
        prefs().set_int(key, 1);  // as the first run leaves them
    prefs().set_int("Unity_ad_count", 4);
    for (const char* kind : {"admob", "unity", "home", "reward", "home", "banner"})
        ads->send_message(game::msg::Push_Ad_Data, std::string(kind));
    EXPECT_EQ(events(), (std::vector<Event>{{"acct_For_Admob", {{"_Ad_count", 1}}},
                                            {"acct_For_Unity", {{"_Ad_count", 4}}},
                                            {"acct_For_Home", {{"_Ad_count", 1}}},
                                            {"acct_For_Reward", {{"_Ad_count", 1}}},
                                            {"acct_For_Home", {{"_Ad_count", 2}}}}));
    EXPECT_EQ(prefs().get_int("Admob_ad_count"), 2);
    EXPECT_EQ(prefs().get_int("Unity_ad_count"), 5);
    EXPECT_EQ(prefs().get_int("Home_ad_count"), 3);
    EXPECT_EQ(prefs().get_int("Reward_ad_count"), 2);
}

constexpr const char* kBanner = "AdsObject/PromoCanvas/CustomBanner/Bar";
constexpr const char* kBannerName = "AdsObject/PromoCanvas/CustomBanner/Bar/GameName";
constexpr const char* kInterstitial = "AdsObject/PromoCanvas/CustomInterstitial/Picture";
constexpr const char* kCountdown = "AdsObject/PromoCanvas/CustomInterstitial/Picture/Countdown";

// The custom banner of the first scene: a new promotion every 3 s of game time while no
// network has a banner; the banner events take it down and bring it back; a tap opens the
// game shown.
TEST_F(Promotion, TheCustomBannerRotatesEveryThreeSecondsOnTheBannerEvents) {
    engine::net::Http::instance().set_online(true);
    game::Advertisements::adapter_maker = [](engine::GameObject& go, game::SupportedAdvertisers n,
                                             const game::TestNetworkSettings&) {
        auto* a = go.add_component<game::sdk_less_adapter>();
        a->network = n;
        return a;
    };
    load("preloading");
    frames(1);
    ASSERT_TRUE(shown(kBanner));
    auto* name = world->find(kBannerName)->get_component<engine::Text>();
    std::vector<double> draws;  // game times at which the name changed
    std::string last = name->text();
    for (int f = 0; f < 30 * 60; ++f) {
        frames(1);
        if (name->text() != last) draws.push_back(world->time().time);
        last = name->text();
    }
    // The main menu's banner request (at 5 s) starts the rotation afresh; from then on the
    // name changes only 3, 6, 9... s apart (the same game may come up twice in a row).
    std::erase_if(draws, [](double t) { return t < 6; });
    ASSERT_GE(draws.size(), 4u);
    for (std::size_t i = 1; i < draws.size(); ++i) {
        const double gap = draws[i] - draws[i - 1];
        EXPECT_NEAR(gap, 3.0 * std::round(gap / 3.0), 0.02) << gap;
        EXPECT_GE(gap, 2.98);
    }

    game::BannerManager::TurnCustomBannerOff();  // a network banner came
    frames(1);
    EXPECT_FALSE(shown(kBanner));
    const std::string held = name->text();
    frames(4 * 60);
    EXPECT_EQ(name->text(), held);
    game::BannerManager::TurnCustomBannerOn();  // asked for a banner again
    frames(1);
    ASSERT_TRUE(shown(kBanner));

    opened.clear();
    tap(kBanner);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].find("https://play.google.com/store/apps/"), 0u);
    tap("AdsObject/PromoCanvas/CustomBanner/Bar/CloseButton");
    EXPECT_FALSE(shown(kBanner));
    game::Advertisements::adapter_maker = nullptr;
}

// The mediation's custom-interstitial event shows the picture with a countdown from 5 that
// runs in real time (also paused) and goes at 0; CLOSE takes it down and brings the banner
// back; each showing counts one "home" impression.
TEST_F(Promotion, TheCustomInterstitialCountsDownAndCloses) {
    engine::net::Http::instance().set_online(true);
    load("preloading");
    frames(2);
    ASSERT_FALSE(shown(kInterstitial));
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        game::Advertisements::show_custom_inst();
        frames(1);
        ASSERT_TRUE(shown(kInterstitial));
        EXPECT_TRUE(game::Custom_Interstitial::custom_ins_started);
        EXPECT_FALSE(shown(kBanner));  // the banners go while it covers the screen
        ASSERT_TRUE(shown(kCountdown));
        auto* seconds =
            world->find(std::string(kCountdown) + "/Seconds")->get_component<engine::Text>();
        EXPECT_EQ(seconds->text(), "5");
        world->time().time_scale = 0;
        frames(60);
        EXPECT_EQ(seconds->text(), "4");
        frames(2 * 60 + 20);
        EXPECT_EQ(seconds->text(), "2");  // 1.67 s left: the nearest whole second
        frames(90);
        EXPECT_TRUE(shown(kCountdown));
        frames(20);
        EXPECT_FALSE(shown(kCountdown));
        EXPECT_TRUE(shown(kInterstitial));  // the picture stays until closed
        world->time().time_scale = 1;
        tap("AdsObject/PromoCanvas/CustomInterstitial/Picture/CloseButton");
        EXPECT_FALSE(shown(kInterstitial));
        EXPECT_FALSE(game::Custom_Interstitial::custom_ins_started);
        const Event home{"sniper_For_Home", {{"_Ad_count", showing}}};
        ASSERT_EQ(events().size(), static_cast<std::size_t>(showing));
        EXPECT_EQ(events().back(), home);
    }
    // Offline it does not show.
    engine::net::Http::instance().set_online(false);
    game::Advertisements::show_custom_inst();
    frames(1);
    EXPECT_FALSE(shown(kInterstitial));
    engine::net::Http::instance().set_online(true);
}

// --promo-url and --geo-url take https, or http to 127.0.0.1 only.
TEST_F(Promotion, TheCommandLineTakesOnlySafePromotionServers) {
    engine::GameHooks hooks = game::make_hooks();
    struct Case {
        const char* url;
        int used;  // what the option parser answers: 2 taken, -1 refused
    };
    const Case cases[] = {
        {"https://promo.example/base", 2},
        {"http://127.0.0.1:8765", 2},
        {"http://127.0.0.1:8765/p", 2},
        {"http://promo.example/", -1},
        {"http://localhost:8765", -1},
        {"file:///etc/passwd", -1},
        {"ftp://127.0.0.1/", -1},
        {"https://promo.example/$(id)", -1},
        {"", -1},
    };
    for (const char* option : {"--promo-url", "--geo-url"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(option) + " " + c.url);
            EXPECT_EQ(hooks.parse_option({"sniper", option, c.url}, 1), c.used);
        }
        EXPECT_EQ(hooks.parse_option({"sniper", option}, 1), -1);
    }
    EXPECT_EQ(game::promo::overrides().promo_url, "http://127.0.0.1:8765/p");
    game::promo::overrides() = {};
}

}  // namespace
}  // namespace gametest
