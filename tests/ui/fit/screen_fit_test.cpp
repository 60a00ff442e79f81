// Every control a player can touch, and every caption, lies inside the window at every
// window size the game is played at, from 4:3 to 21:9, and no two controls within reach
// overlap: the first screen, the main menu with its panels (settings, the rating prompt,
// level selection, the rifles and their upgrades, the store), a level's HUD before the
// start, in play, zoomed, paused, in the level's store and on the end panels, and the
// interstitials over them. Each size plays the same path through the shipped scenes by taps
// at the drawn places, so a control that could not be reached fails here too.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../../game/game_fixture.h"
#include "game/ads/advertisements.h"
#include "game/ads/banner_manager.h"
#include "game/bot/shooting_bot.h"
#include "game/core/names.h"
#include "platform/input/input_system.h"
#include "platform/input/scripted_input.h"
#include "platform/nav/nav_pack.h"
#include "platform/net/http.h"
#include "platform/services/test_ad_network.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace gametest {
namespace {

struct WindowSize {
    int w, h;
    float dpi;  // a phone's density, where every control must take a fingertip; 0: a desktop
};

// The sizes players have: small and common laptop screens, and the phones' 16:9, 19.5:9,
// 20:9, 21:9 and 4:3 screens.
// A 720p phone has about 320 dpi (a 4.6" screen); the others are taken at 420 dpi, a 6.4"
// 1080p phone's (1600x1200 at 420 dpi is a 4.8" 4:3 screen, smaller than any tablet).
constexpr WindowSize kSizes[] = {{1280, 800, 0},    {1024, 576, 0},    {1366, 768, 0},
                                 {1280, 720, 320},  {1920, 1080, 420}, {2340, 1080, 420},
                                 {2400, 1080, 420}, {2560, 1080, 420}, {1600, 1200, 420}};
// The smallest control a fingertip hits surely: 48 dp (a dp is a pixel at 160 dpi).
constexpr float kMinTouchDp = engine::UiSystem::kMinTouchDp;

std::string size_name(const WindowSize& s) {
    return std::to_string(s.w) + "x" + std::to_string(s.h);
}

// A widget a tap reaches: an enabled handler of presses, clicks or drags (buttons, toggles,
// sliders, the zoom dial, the fire button, scroll lists).
bool is_control(const engine::GameObject& obj) {
    for (const auto& c : obj.components()) {
        if (!c->enabled()) continue;
        const auto* h = dynamic_cast<const engine::PointerHandler*>(c.get());
        if (h && h->pointer_events() != 0) return true;
    }
    return false;
}

struct Shown {
    std::string path;
    engine::Rect rect;  // its part inside the masks above it (a list shows part of its rows)
    float clip_x = 0, clip_y = 0, clip_w = 0, clip_h = 0;  // those masks' rectangle, if any
};

void collect(const engine::GameObject& obj, const engine::Rect* clip, std::vector<Shown>& out) {
    engine::Rect rect;
    const auto* rt = obj.get_component<engine::RectTransform>();
    if (rt) {
        rect = rt->screen_rect();
        if (clip) rect = engine::Rect::intersect(rect, *clip);
        const auto* text = obj.get_component<engine::Text>();
        const bool words = text && text->enabled() && !text->text().empty();
        if ((is_control(obj) || words) && rect.w > 0 && rect.h > 0) {
            Shown sh{obj.path(), rect};
            if (clip) {
                sh.clip_x = clip->x;
                sh.clip_y = clip->y;
                sh.clip_w = clip->w;
                sh.clip_h = clip->h;
            }
            out.push_back(sh);
        }
    }
    engine::Rect child_clip;
    if (const auto* mask = obj.get_component<engine::RectMask>(); rt && mask && mask->enabled()) {
        child_clip = clip ? engine::Rect::intersect(*clip, rt->screen_rect()) : rt->screen_rect();
        clip = &child_clip;
    }
    for (const engine::GameObject* child : obj.children()) {
        if (child->active_self()) collect(*child, clip, out);
    }
}

// The controls and captions of every canvas shown now.
std::vector<Shown> shown_widgets(engine::World& world) {
    std::vector<Shown> out;
    world.for_each_of_type(engine::type_of<engine::UiCanvas>(), false, [&](engine::Component* c) {
        const engine::GameObject& o = c->game_object();
        if (!c->enabled() || !o.active_in_hierarchy()) return;
        if (o.parent() && engine::root_canvas_of(*o.parent())) return;  // inside another
        collect(o, nullptr, out);
    });
    return out;
}

class ScreenFit : public ShippedScenesTest, public ::testing::WithParamInterface<WindowSize> {
  protected:
    void SetUp() override {
        ShippedScenesTest::SetUp();
        engine::NavMeshPack::set_directory(SNIPER_NAV_PACK_DIR);
        engine::Screen::width = GetParam().w;
        engine::Screen::height = GetParam().h;
        engine::Screen::dpi = GetParam().dpi;
        // Every screen's interstitial comes up, so each is seen to fit: the shipped ad
        // settings without their wait for the first win and their cap.
        std::ifstream in(shipped_content_dir() + "/settings/AdSettingsData.json");
        nlohmann::json ads = nlohmann::json::parse(in);
        ads["interstitialAfterLevelsWon"] = 0;
        ads["interstitialCapSeconds"] = 0;
        game::Advertisements::settings_text = ads.dump();
    }
    void TearDown() override {
        game::Advertisements::settings_text.clear();
        engine::Screen::width = 1280;
        engine::Screen::height = 800;
        engine::Screen::dpi = 0;
        ShippedScenesTest::TearDown();
    }

    // Everything shown lies inside the window (half a pixel for rounding), and no two
    // controls a tap reaches overlap: a control under a panel opened over it (a tap at its
    // centre meets the panel) is out of reach, not overlapped.
    void expect_inside(const std::string& screen) {
        const float w = static_cast<float>(engine::Screen::width);
        const float h = static_cast<float>(engine::Screen::height);
        const std::string at = screen + " at " + size_name(GetParam()) + ": ";
        const std::vector<Shown> all = shown_widgets(*world);
        EXPECT_FALSE(all.empty()) << at;
        std::vector<const Shown*> reached;
        for (const Shown& s : all) {
            const engine::Rect& r = s.rect;
            EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.xmax() <= w + 0.5f &&
                        r.ymax() <= h + 0.5f)
                << at << s.path << " at (" << r.x << ", " << r.y << ") " << r.w << "x" << r.h
                << " is cut off";
            const engine::GameObject* o = world->find(s.path);
            if (o && is_control(*o) && reached_at_centre(*o, r)) {
                reached.push_back(&s);
                const float least = kMinTouchDp * GetParam().dpi / 160;
                const engine::Rect area = touch_area(s);
                EXPECT_TRUE(area.w >= least - 0.5f && area.h >= least - 0.5f)
                    << at << s.path << " takes touches on " << area.w << "x" << area.h
                    << " px, under " << kMinTouchDp << " dp (" << least << " px) at "
                    << GetParam().dpi << " dpi";
            }
        }
        for (std::size_t i = 0; i < reached.size(); ++i) {
            for (std::size_t j = i + 1; j < reached.size(); ++j) {
                const Shown& a = *reached[i];
                const Shown& b = *reached[j];
                if (b.path.starts_with(a.path + "/") || a.path.starts_with(b.path + "/")) continue;
                const engine::Rect x = engine::Rect::intersect(touch_area(a), touch_area(b));
                EXPECT_FALSE(x.w > 1 && x.h > 1) << at << "the touch areas of " << a.path << " and "
                                                 << b.path << " overlap by " << x.w << "x" << x.h;
            }
        }
        ++screens_checked;
    }
    // Where a finger reaches the control: its touch area round what the list it is in
    // shows of it.
    static engine::Rect touch_area(const Shown& s) {
        return s.clip_w > 0
                   ? engine::Rect::intersect(engine::UiSystem::touch_area(s.rect),
                                             engine::Rect{s.clip_x, s.clip_y, s.clip_w, s.clip_h})
                   : engine::UiSystem::touch_area(s.rect);
    }
    // A tap at the centre of the control's visible part goes to it (or a part of it).
    bool reached_at_centre(const engine::GameObject& control, const engine::Rect& visible) {
        const engine::GameObject* hit = engine::UiSystem::current()->widget_at(visible.center());
        for (const engine::GameObject* o = hit; o; o = o->parent()) {
            if (o == &control) return true;
            if (is_control(*o)) return false;
        }
        return false;
    }
    // Taps a control; an interstitial the tap brought up must fit too, and is closed.
    void tap(const std::string& path) {
        engine::GameObject* o = world->find(path);
        ASSERT_TRUE(o != nullptr && o->active_in_hierarchy()) << path << " is not shown";
        ASSERT_TRUE(systems->input().script().tap_object(path)) << path;
        frames(3);
        if (engine::GameObject* close = engine::TestAdNetwork::existing()->open_close_button()) {
            expect_inside("the interstitial after " + path);
            const std::string close_path = close->path();
            ASSERT_TRUE(systems->input().script().tap_object(close_path)) << close_path;
            frames(3);
            ASSERT_EQ(engine::TestAdNetwork::existing()->open_close_button(), nullptr);
        }
    }
    bool shown(const std::string& path) {
        engine::GameObject* o = world->find(path);
        return o != nullptr && o->active_in_hierarchy();
    }
    bool reach(const char* scene, int limit) {
        for (int f = 0; f < limit && scenes().active_scene() != scene; ++f)
            frames(1);
        return scenes().active_scene() == scene;
    }
    // The end screen's interstitial comes first; it too must fit, and a person closes it.
    void close_interstitial(const std::string& screen) {
        for (int f = 0; f < 300 && !engine::TestAdNetwork::existing()->open_close_button(); ++f)
            frames(1);
        engine::GameObject* close = engine::TestAdNetwork::existing()->open_close_button();
        ASSERT_NE(close, nullptr) << screen;
        expect_inside(screen + "'s interstitial");
        tap(close->path());
    }

    int screens_checked = 0;
};

TEST_P(ScreenFit, EveryScreenFitsTheWindow) {
    const std::string menu = "MenuCanvas/";
    load("preloading");
    frames(2);
    expect_inside("the first screen");
    if (shown("Canvas/ConsentDialog")) tap("Canvas/ConsentDialog/YesButton");
    ASSERT_TRUE(reach("main_menu", 400));
    frames(2);
    expect_inside("the main menu");

    // The makers' own promotions: their full-screen interstitial and the banner bar along the
    // bottom (the icon ad and NEW GAMES are on the menu itself).
    engine::net::Http::instance().set_online(true);
    game::Advertisements::show_custom_inst();
    frames(2);
    ASSERT_TRUE(shown("AdsObject/PromoCanvas/CustomInterstitial/Picture"));
    expect_inside("the makers' interstitial");
    tap("AdsObject/PromoCanvas/CustomInterstitial/Picture/CloseButton");
    game::BannerManager::TurnCustomBannerOn();
    frames(2);
    engine::net::Http::instance().set_online(false);
    ASSERT_TRUE(shown("AdsObject/PromoCanvas/CustomBanner/Bar"));
    expect_inside("the main menu with the makers' banner");

    tap(menu + "MainPanel/SettingsButton");
    ASSERT_TRUE(shown(menu + "SettingsPanel"));
    expect_inside("settings");
    tap(menu + "SettingsPanel/BackButton");

    tap(menu + "MainPanel/QuitButton");
    ASSERT_TRUE(shown(menu + "RatePrompt/RatePanel"));
    expect_inside("the rating prompt");
    tap(menu + "RatePrompt/RatePanel/NotNowButton");

    tap(menu + "MainPanel/PlayButton");
    ASSERT_TRUE(shown(menu + "LevelSelection"));
    expect_inside("level selection");
    tap(menu + "LevelSelection/RiflesButton");
    ASSERT_TRUE(shown(menu + "Weapon_Selection/MainPage"));
    expect_inside("weapon selection");
    tap(menu + "Weapon_Selection/MainPage/UpgradeButton");
    ASSERT_TRUE(shown(menu + "Weapon_Selection/UpgradePage"));
    expect_inside("the rifle's upgrades");
    tap(menu + "Weapon_Selection/UpgradePage/BackButton");
    tap(menu + "Weapon_Selection/MainPage/BackButton");
    ASSERT_TRUE(shown(menu + "LevelSelection"));

    tap(menu + "LevelSelection/LevelList/Track/Content/Level1");
    ASSERT_TRUE(shown(menu + "StorePanel"));
    frames(30);  // the panel pops up to its full size
    expect_inside("the store");
    tap(menu + "StorePanel/Tabs/AirStrikesTab");
    expect_inside("the store's air strikes");
    tap(menu + "StorePanel/PlayButton");
    ASSERT_TRUE(reach("assult_scene", 120));

    const std::string hud = "InGameGUI/HUDOverlay/";
    frames(1);
    expect_inside("the level's start panel");
    tap(game::ShootingBot::kStartButton);
    frames(30);
    expect_inside("the level in play");
    // The scope comes up once the rifle is ready.
    for (int i = 0; i < 6 && !shown("InGameGUI/HUDCanvas/ZoomPanel"); ++i) {
        tap(game::ShootingBot::kZoomButton);
        frames(30);
    }
    ASSERT_TRUE(shown("InGameGUI/HUDCanvas/ZoomPanel"));
    expect_inside("the level zoomed");
    tap(game::ShootingBot::kZoomButton);
    frames(30);
    tap(game::ShootingBot::kSwitchButton);
    frames(40);
    expect_inside("the level with the rocket launcher");
    tap(game::ShootingBot::kSwitchButton);
    frames(40);
    tap(hud + "PlayPanel/PauseButton");
    ASSERT_TRUE(shown(hud + "PausePanel"));
    expect_inside("the pause panel");
    tap(hud + "PausePanel/ResumeButton");
    ASSERT_FALSE(shown(hud + "PausePanel"));
    tap(hud + "PlayPanel/RocketKitButton");
    ASSERT_TRUE(shown(hud + "StorePanel"));
    frames(30);
    expect_inside("the level's store");
    tap(hud + "StorePanel/BackButton");
    ASSERT_FALSE(shown(hud + "StorePanel"));

    world->find_with_tag("ingamegui")->send_message(game::msg::game_is_ended, false);
    frames(200);
    close_interstitial("the failure panel");
    ASSERT_TRUE(shown(hud + "FailPanel"));
    expect_inside("the failure panel");
    tap(hud + "FailPanel/RestartButton");
    for (int f = 0; f < 300 && !shown(game::ShootingBot::kStartButton); ++f)
        frames(1);  // the level loads again
    tap(game::ShootingBot::kStartButton);
    world->find_with_tag("ingamegui")->send_message(game::msg::game_is_ended, true);
    frames(300);
    close_interstitial("the success panel");
    ASSERT_TRUE(shown(hud + "SuccessPanel"));
    frames(120);  // the coins count up and the buttons come in
    expect_inside("the success panel");
    EXPECT_GE(screens_checked, 20);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenFit, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<WindowSize>& i) {
                             return "w" + size_name(i.param);
                         });

}  // namespace
}  // namespace gametest
