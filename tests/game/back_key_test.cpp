// The back key (Escape; a phone's back button arrives as Escape) through the shipped menus
// and the level's HUD: one press closes one layer, the top one - a full-screen ad, then a
// dialog, then the screen's panel, then the screen.

#include <string>

#include "game/ads/advertisements.h"
#include "game/bot/shooting_bot.h"
#include "game/player/in_game_gui.h"
#include "game/promotion/custom_interstitial.h"
#include "game/promotion/rate_us.h"
#include "game/promotion/read_date.h"
#include "game_fixture.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/net/http.h"
#include "platform/services/test_ad_network.h"

namespace gametest {
namespace {

const char* const kRatePanel = "MenuCanvas/RatePrompt/RatePanel";
const char* const kPausePanel = "InGameGUI/HUDOverlay/PausePanel";

class BackKey : public ShippedScenesTest {
  protected:
    void TearDown() override {
        game::read_date::dev_release = false;
        ShippedScenesTest::TearDown();
    }
    void tap(const std::string& path) {
        ASSERT_TRUE(systems->input().script().tap_object(path)) << path;
        frames(3);
    }
    void back() {
        engine::Input::instance().key_down(engine::Key::Escape);
        frames(1);
        engine::Input::instance().key_up(engine::Key::Escape);
        frames(1);
    }
    bool reach(const char* scene, int limit) {
        for (int f = 0; f < limit && scenes().active_scene() != scene; ++f)
            frames(1);
        return scenes().active_scene() == scene;
    }
    bool shown(const std::string& path) {
        engine::GameObject* o = world->find(path);
        return o != nullptr && o->active_in_hierarchy();
    }
    // The first scene, then the main menu, with the ads object the first scene leaves.
    void to_the_menu() {
        load("preloading");
        ASSERT_TRUE(reach("main_menu", 400));
        frames(2);
    }
    // A full-screen ad is up: the test network's, or the makers' own.
    bool ad_up() {
        const engine::TestAdNetwork* n = engine::TestAdNetwork::existing();
        return (n != nullptr && n->open_close_button() != nullptr) ||
               game::Custom_Interstitial::on_screen(*world);
    }
};

using MenuBackKey = BackKey;
using HudBackKey = BackKey;

// An ad over a menu panel closes alone, then the panel. The ad is the test network's
// interstitial that Settings asks for in a released game, or the makers' own, which comes up
// when no network has one ready.
TEST_F(MenuBackKey, AnAdOverAPanelClosesAloneThenThePanel) {
    struct Case {
        const char* opener;
        const char* panel;
        bool network_ad;  // else the makers' own interstitial
    };
    const Case cases[] = {
        {"MenuCanvas/MainPanel/SettingsButton", "MenuCanvas/SettingsPanel", true},
        {"MenuCanvas/MainPanel/SettingsButton", "MenuCanvas/SettingsPanel", false},
        {"MenuCanvas/MainPanel/PlayButton", "MenuCanvas/LevelSelection", false},
    };
    prefs().set_int("levels_unlocked", 2);  // a player who has won a level sees interstitials
    engine::net::Http::instance().set_online(true);
    to_the_menu();
    frames(60);  // the test network's interstitial loads
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + (c.network_ad ? ", network ad" : ", own ad"));
        game::read_date::dev_release = c.network_ad;
        tap(c.opener);
        if (!c.network_ad) game::Advertisements::show_custom_inst();
        frames(2);
        ASSERT_TRUE(ad_up());
        ASSERT_TRUE(shown(c.panel));
        back();
        EXPECT_FALSE(ad_up());
        EXPECT_TRUE(shown(c.panel));
        back();
        EXPECT_FALSE(shown(c.panel));
        EXPECT_TRUE(shown("MenuCanvas/MainPanel"));
    }
}

// The rating prompt closes on the back key as on NOT NOW; on the main panel the back key asks
// for it, as QUIT does. Nothing quits and nothing is rated.
TEST_F(MenuBackKey, TheRatingPromptClosesAsNotNowDoes) {
    to_the_menu();
    for (bool by_key : {false, true}) {
        SCOPED_TRACE(by_key ? "opened by the back key" : "opened by QUIT");
        if (by_key) {
            back();
        } else {
            tap("MenuCanvas/MainPanel/QuitButton");
        }
        ASSERT_TRUE(shown(kRatePanel));
        EXPECT_TRUE(game::rate_us_panel::is_rate_us);
        back();
        EXPECT_FALSE(shown(kRatePanel));
        EXPECT_FALSE(game::rate_us_panel::is_rate_us);
        EXPECT_TRUE(shown("MenuCanvas/MainPanel"));
        EXPECT_FALSE(world->quit_requested());
        EXPECT_EQ(prefs().get_int("rate_us_pressed"), 0);
    }
}

// In play the back key pauses; the pause's interstitial comes up over the pause panel, and the
// next press closes the ad alone: the level stays paused. The press after that resumes.
TEST_F(HudBackKey, AnInterstitialOverThePausePanelClosesAloneThenTheLevelResumes) {
    prefs().set_int("levels_unlocked", 2);  // a player who has won a level sees interstitials
    game::Advertisements::Instance()->Initialize();
    game::GameManager::level_no = 1;
    load("assult_scene");
    frames(60);  // the test network's interstitial loads
    tap(game::ShootingBot::kStartButton);
    auto* gui = world->find_with_tag("ingamegui")->get_component<game::InGameGUI>();
    ASSERT_EQ(gui->Mode, 0);

    back();
    ASSERT_TRUE(shown(kPausePanel));
    ASSERT_TRUE(ad_up());
    back();
    EXPECT_FALSE(ad_up());
    EXPECT_TRUE(shown(kPausePanel));
    EXPECT_EQ(gui->Mode, 1);
    EXPECT_EQ(world->time().time_scale, 0.0f);
    back();
    EXPECT_FALSE(shown(kPausePanel));
    EXPECT_EQ(gui->Mode, 0);
    EXPECT_EQ(world->time().time_scale, 1.0f);
}

// On the level's start panel the back key goes back to level selection; on an end screen it
// leaves as the screen's HOME does, to the main menu, after closing the doubled-coins notice
// when that is up. Before the end screen has counted the coins it does nothing.
TEST_F(HudBackKey, TheStartPanelGoesBackToLevelSelectionAndAnEndScreenHome) {
    enum class At { StartPanel, Lost, Won, WonWithDoubledCoins };
    struct Case {
        const char* what;
        At at;
        const char* menu_panel;  // shown once the main menu is back
    };
    const Case cases[] = {
        {"start panel", At::StartPanel, "MenuCanvas/LevelSelection"},
        {"failure panel", At::Lost, "MenuCanvas/MainPanel"},
        {"success panel", At::Won, "MenuCanvas/MainPanel"},
        {"doubled coins over the success panel", At::WonWithDoubledCoins, "MenuCanvas/MainPanel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::GameManager::level_no = 1;
        load("assult_scene");
        frames(30);
        auto* gui = world->find_with_tag("ingamegui")->get_component<game::InGameGUI>();
        ASSERT_EQ(gui->Mode, -1);
        if (c.at != At::StartPanel) {
            tap(game::ShootingBot::kStartButton);
            ASSERT_EQ(gui->Mode, 0);
            gui->game_is_ended(c.at != At::Lost);
            back();  // the coins are not counted yet: nothing to leave
            EXPECT_EQ(scenes().active_scene(), "assult_scene");
            for (int f = 0; f < 600 && !(gui->Mode == 2 && gui->end_screen_shown()); ++f)
                frames(1);
            ASSERT_TRUE(gui->end_screen_shown());
            ASSERT_EQ(gui->Mode, 2);
            if (c.at == At::WonWithDoubledCoins) {
                gui->reward_video_add_coins();
                ASSERT_TRUE(gui->doubled_panel.get()->active_in_hierarchy());
                back();
                EXPECT_FALSE(gui->doubled_panel.get()->active_in_hierarchy());
                EXPECT_TRUE(gui->end_screen_shown());
                frames(30);
                EXPECT_EQ(scenes().active_scene(), "assult_scene");
            }
        }
        back();
        ASSERT_TRUE(reach("main_menu", 900));
        frames(5);
        EXPECT_TRUE(shown(c.menu_panel));
        EXPECT_EQ(world->time().time_scale, 1.0f);
    }
}

}  // namespace
}  // namespace gametest
