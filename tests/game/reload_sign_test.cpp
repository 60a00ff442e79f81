// The HUD's reload sign in the shipped level, played with the mouse: while the rifle works
// its bolt or reloads, a ring in the fire button's place fills from empty to full with the
// caption that says which, in every frame the fire button is hidden; it goes when the rifle
// is ready again, and while the game is paused.

#include <string>
#include <vector>

#include "game/bot/shooting_bot.h"
#include "game/player/reload_sign.h"
#include "platform/input/input_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_system.h"
#include "shooting_fixture.h"

namespace gametest {
namespace {

using engine::GameObject;
using engine::Vec2;
using game::Gun;
using game::reload_sign;

constexpr const char* kSign = "InGameGUI/HUDCanvas/ReloadSign";

class ReloadSign : public ShootTest {
  protected:
    void SetUp() override {
        ShootTest::SetUp();
        world->destroy_immediate(*hud);  // the scene brings its own HUD
        game::GameManager::level_no = 1;
        load("assult_scene");
        frames(2);
        ASSERT_NO_FATAL_FAILURE(click(game::ShootingBot::kStartButton));
        frames(90);  // the view pans to the level's start
        // Up at the sky, where a shot alarms no one.
        mouse().drag({200, 200}, {200, 600}, 10);
        frames(60);
        holder = world->find_with_tag("Player")->get_component<game::GunHanddle>();
        ASSERT_NE(holder, nullptr);
        gun = holder->CurrentGun;
        ASSERT_NE(gun, nullptr);
        GameObject* s = world->find(kSign);
        ASSERT_NE(s, nullptr);
        sign = s->get_component<reload_sign>();
        ASSERT_NE(sign, nullptr);
    }
    engine::ScriptedInput& mouse() { return systems->input().script(); }
    void click(const std::string& path, int settle = 3) {
        ASSERT_TRUE(mouse().tap_object(path)) << path;
        frames(settle);
    }
    bool shown(const std::string& path) {
        GameObject* o = world->find(path);
        return o != nullptr && o->active_in_hierarchy();
    }
    std::string caption_shown() {
        const bool bolt = shown(std::string(kSign) + "/Shown/BoltCaption");
        const bool reload = shown(std::string(kSign) + "/Shown/ReloadingCaption");
        return bolt && reload ? "both" : bolt ? "BOLT" : reload ? "RELOADING" : "";
    }
    float ring_fill() {
        GameObject* r = world->find(std::string(kSign) + "/Shown/Ring");
        return r ? r->get_component<engine::Image>()->fill_amount : -1;
    }

    game::GunHanddle* holder = nullptr;
    Gun* gun = nullptr;
    reload_sign* sign = nullptr;
};

TEST_F(ReloadSign, TheRingFillsInTheFireButtonsPlaceThroughTheBoltAndTheReload) {
    const std::string fire = game::ShootingBot::kFireButton;
    Vec2 fire_at, sign_at;
    ASSERT_TRUE(engine::ui_widget_centre(*world->find(fire), fire_at));
    ASSERT_TRUE(engine::ui_widget_centre(*world->find(kSign), sign_at));
    EXPECT_NEAR(sign_at.x, fire_at.x, 0.5f);
    EXPECT_NEAR(sign_at.y, fire_at.y, 0.5f);
    EXPECT_FALSE(shown(std::string(kSign) + "/Shown"));

    // Shots one after the other until the rifle has reloaded and worked the bolt after it.
    struct Run {
        std::string caption;
        float first_fill, last_fill;
        bool fill_rises = true;
    };
    std::vector<Run> runs;
    bool reloaded = false;
    int hidden_fire_frames = 0;
    for (int f = 0; f < 60 * 30 && !(reloaded && runs.back().caption.empty()); ++f) {
        const bool ready = gun->gunState == Gun::kReady && gun->AmmoIn > 0;
        if (ready && f % 2 == 0) {
            mouse().tap_object(fire);
        }
        frames(1);
        const std::string caption = shown(std::string(kSign) + "/Shown") ? caption_shown() : "";
        const float fill = ring_fill();
        if (runs.empty() || runs.back().caption != caption) {
            runs.push_back({caption, fill, fill});
        } else {
            runs.back().fill_rises = runs.back().fill_rises && fill >= runs.back().last_fill;
            runs.back().last_fill = fill;
        }
        if (caption == "RELOADING") reloaded = true;
        if (!shown(fire)) {
            ++hidden_fire_frames;
            EXPECT_NE(caption, "") << "frame " << f << ": the fire button is gone with no sign";
        }
        EXPECT_EQ(sign->showing(), caption == "BOLT"        ? reload_sign::kBolt
                                   : caption == "RELOADING" ? reload_sign::kReload
                                                            : reload_sign::kNone);
    }
    ASSERT_TRUE(reloaded);
    EXPECT_GT(hidden_fire_frames, 0);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().caption, "");  // gone once the rifle is ready again
    EXPECT_TRUE(shown(fire));
    int bolts = 0, reloads = 0;
    for (const Run& r : runs) {
        if (r.caption.empty()) continue;
        SCOPED_TRACE(r.caption);
        EXPECT_NE(r.caption, "both");
        bolts += r.caption == "BOLT";
        reloads += r.caption == "RELOADING";
        EXPECT_LE(r.first_fill, 0.1f);
        EXPECT_GE(r.last_fill, 0.9f);
        EXPECT_TRUE(r.fill_rises);
    }
    EXPECT_GE(bolts, 2);  // one before the reload, one after it
    EXPECT_EQ(reloads, 1);
}

TEST_F(ReloadSign, APauseHidesTheSignAndResumeBringsItBack) {
    click(game::ShootingBot::kFireButton, 1);
    for (int f = 0; f < 60 * 5 && sign->showing() == reload_sign::kNone; ++f)
        frames(1);
    ASSERT_EQ(sign->showing(), reload_sign::kBolt);
    frames(5);
    click("InGameGUI/HUDOverlay/PlayPanel/PauseButton");
    EXPECT_FALSE(shown(std::string(kSign) + "/Shown"));
    click("InGameGUI/HUDOverlay/PausePanel/ResumeButton", 2);
    EXPECT_TRUE(shown(std::string(kSign) + "/Shown"));
    EXPECT_EQ(caption_shown(), "BOLT");
}

}  // namespace
}  // namespace gametest
