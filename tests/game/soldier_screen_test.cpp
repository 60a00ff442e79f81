// How tall the soldiers look on the screen: the projection a run's dump uses, its medians,
// and the first levels, whose soldiers must stand tall enough on a 1280x720 window for a new
// player to find them unscoped and to aim at them through the first rifle's full zoom.

#include <nlohmann/json.hpp>

#include "game/bot/shooting_bot.h"
#include "game/core/game_manager.h"
#include "game/core/run_record.h"
#include "game_fixture.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"

namespace gametest {
namespace {

using engine::Vec3;

constexpr float kSoldier = 1.8f;
constexpr Vec3 kEye{0, 1.6f, 0};

// A soldier standing `d` ahead of the eye, on the eye's ground.
float height_at(float d, float fov, int screen_height) {
    return game::screen_height_px(kEye, {0, 0, d}, {0, kSoldier, d}, fov, screen_height);
}

TEST(SoldierScreen, ASoldierShrinksWithDistanceAndGrowsWithZoomAndScreen) {
    struct Case {
        const char* what;
        float distance, fov;
        int screen;
        float px;
    };
    // 1.8 m: 15 px unscoped at 75 m and 60 px at the first rifle's full zoom (15 degrees) at
    // 82 m, on a screen 720 pixels tall.
    for (const Case& c :
         {Case{"unscoped at 75 m", 75, 60, 720, 15.0f},
          Case{"full zoom at 82 m", 82, 15, 720, 60.0f}, Case{"twice as far", 150, 60, 720, 7.5f},
          Case{"a screen twice as tall", 75, 60, 1440, 30.0f},
          Case{"close by", 10, 60, 720, 112.0f}}) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(height_at(c.distance, c.fov, c.screen), c.px, c.px * 0.02f);
    }
    // Seen from above, as from a tower, he looks no taller than on level ground.
    const float above = game::screen_height_px({0, 10, 0}, {0, 0, 60}, {0, kSoldier, 60}, 60, 720);
    EXPECT_LE(above, height_at(60, 60, 720) + 0.01f);
    EXPECT_GT(above, 0.9f * height_at(60, 60, 720));
    // Straight below the eye there is no way to turn the view onto him upright.
    EXPECT_EQ(game::screen_height_px({0, 30, 0}, {0, 0, 0}, {0, kSoldier, 0}, 60, 720), 0.0f);
}

TEST(SoldierScreen, TheMedianIsTheMiddleSampleAndTallOnesCountInTheLastBin) {
    game::SoldierHeights h;
    EXPECT_EQ(h.median_unscoped(), 0.0f);
    for (float px : {12.0f, 30.0f, 20.0f})
        h.add(px, px * 4);
    EXPECT_NEAR(h.median_unscoped(), 20.0f, game::SoldierHeights::kBinPx);
    EXPECT_NEAR(h.median_full_zoom(), 80.0f, game::SoldierHeights::kBinPx);
    h.add(5000, 5000);
    h.add(5000, 5000);
    EXPECT_NEAR(h.median_unscoped(), 30.0f, game::SoldierHeights::kBinPx);
    EXPECT_EQ(h.unscoped.back(), 2u);
}

// The first levels as they ship, played for a while without a shot: the soldiers spawn, run
// to cover and fire, and the dump's medians show them tall enough.
class FirstLevelsOnScreen : public ShippedScenesTest {
  protected:
    void SetUp() override {
        ShippedScenesTest::SetUp();
        engine::Screen::width = 1280;
        engine::Screen::height = 720;
    }
    void TearDown() override {
        engine::Screen::width = 1280;
        engine::Screen::height = 800;
        ShippedScenesTest::TearDown();
    }
};

TEST_F(FirstLevelsOnScreen, SoldiersStandTallEnoughUnscopedAndAtFullZoom) {
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        game::GameManager::level_no = level;
        load("assult_scene");
        frames(1);
        ASSERT_TRUE(systems->input().script().tap_object(game::ShootingBot::kStartButton));
        game::RunRecord record;
        for (int f = 0; f < 60 * 40; ++f) {
            frames(1);
            record.after_frame(*world);
        }
        nlohmann::json dump;
        record.add_dump(*world, dump);
        const nlohmann::json& px = dump["soldier_screen_px"];
        EXPECT_GT(px["samples"].get<int>(), 20);
        EXPECT_EQ(px["screen_height"].get<int>(), 720);
        EXPECT_FLOAT_EQ(px["full_zoom_fov"].get<float>(), 15.0f);  // the first rifle as bought
        EXPECT_GE(px["unscoped"].get<float>(), 15.0f);
        EXPECT_GE(px["full_zoom"].get<float>(), 60.0f);
    }
}

}  // namespace
}  // namespace gametest
