// The eyes bot's sight on pictures: soldiers found in a crop of a real frame and none in an
// empty one, and the screen's states read off small painted pictures.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/bot/eyes_vision.h"
#include "platform/render/canvas.h"
#include "platform/render/image_io.h"

namespace {

using game::eyes::Box;
using game::eyes::Picture;
using game::eyes::Sighting;
using game::eyes::Vision;

engine::Texture load(const char* name) {
    engine::Texture t;
    std::string err;
    EXPECT_TRUE(engine::load_image_file(std::string("tests/game/fixtures/") + name, t, err)) << err;
    return t;
}

Picture picture_of(const engine::Texture& t) {
    return {t.rgba.data(), t.width, t.height};
}

// A painted picture: a fill colour and boxes over it.
struct Canvas {
    int w, h;
    std::vector<std::uint8_t> px;
    Canvas(int width, int height, int r, int g, int b)
        : w(width), h(height), px(width * height * 4) {
        fill({0, 0, w, h}, r, g, b);
    }
    void fill(Box box, int r, int g, int b) {
        for (int y = box.y0; y < box.y1; ++y) {
            for (int x = box.x0; x < box.x1; ++x) {
                std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
                p[0] = static_cast<std::uint8_t>(r), p[1] = static_cast<std::uint8_t>(g);
                p[2] = static_cast<std::uint8_t>(b), p[3] = 255;
            }
        }
    }
    Picture picture() const { return {px.data(), w, h}; }
};

TEST(EyesVision, FindsTheTwoSoldiersOfARealFrameByTheirArrows) {
    const engine::Texture t = load("eyes_two_soldiers.png");
    ASSERT_GT(t.width, 0);
    Vision vision;
    Sighting seen[Vision::kMaxSightings];
    const int n = vision.find_soldiers(picture_of(t), nullptr, 0, seen);
    ASSERT_EQ(n, 2);
    // The arrows over them in the crop, and each aim below his arrow, on his body.
    const struct { float x, y; } arrows[] = {{84, 79}, {264, 41}};
    for (const auto& a : arrows) {
        const Sighting* s = nullptr;
        for (int i = 0; i < n; ++i) {
            if (std::fabs(seen[i].marker.cx() - a.x) < 6 &&
                std::fabs(seen[i].marker.cy() - a.y) < 6)
                s = &seen[i];
        }
        ASSERT_NE(s, nullptr) << "no soldier under the arrow at " << a.x << ", " << a.y;
        EXPECT_GT(s->units, 5);
        EXPECT_LT(s->units, 60);
        EXPECT_GT(s->aim_y, static_cast<float>(s->marker.y1) + 0.5f * s->units);
        EXPECT_LT(s->aim_y, static_cast<float>(s->marker.y1) + 2.0f * s->units);
        EXPECT_LT(std::fabs(s->aim_x - a.x), 0.6f * s->units);
    }
}

TEST(EyesVision, SeesNoSoldierInTheSkyOrUnderTheHudsBoxes) {
    Vision vision;
    Sighting seen[Vision::kMaxSightings];
    const engine::Texture sky = load("eyes_no_soldier.png");
    ASSERT_GT(sky.width, 0);
    EXPECT_EQ(vision.find_soldiers(picture_of(sky), nullptr, 0, seen), 0);
    // The same soldiers, with the boxes a HUD would cover them with: none.
    const engine::Texture two = load("eyes_two_soldiers.png");
    const Box hud[] = {{60, 60, 120, 120}, {240, 20, 300, 80}};
    EXPECT_EQ(vision.find_soldiers(picture_of(two), hud, 2, seen), 0);
}

TEST(EyesVision, ReadsTheScopeButtonsHealthAndAdvertisementOffThePicture) {
    const int w = 640, h = 360;
    // The scope: a dark surround round a lit view; a lit picture or a dark one is no scope.
    Canvas scope(w, h, 10, 10, 12);
    scope.fill({w / 4, 0, w * 3 / 4, h}, 170, 160, 120);
    Canvas plain(w, h, 170, 160, 120);
    Canvas night(w, h, 8, 8, 10);
    EXPECT_TRUE(game::eyes::scope_up(scope.picture()));
    EXPECT_FALSE(game::eyes::scope_up(plain.picture()));
    EXPECT_FALSE(game::eyes::scope_up(night.picture()));

    // A red FIRE disc drawn over sand, and the same place without it.
    Canvas fire(w, h, 180, 165, 120);
    const Box button{500, 220, 600, 320};
    fire.fill(button, 190, 60, 55);
    const auto& l = game::eyes::look();
    EXPECT_TRUE(game::eyes::disc_shown(fire.picture(), button, l.fire_disc));
    EXPECT_FALSE(game::eyes::disc_shown(plain.picture(), button, l.fire_disc));
    EXPECT_FALSE(game::eyes::disc_shown(fire.picture(), button, l.zoom_disc));

    // The health bar: blue to 40 % of it, red to 15 % when low, empty.
    const Box bar{20, 20, 320, 50};
    const struct {
        int r, g, b;
        float share;
    } bars[] = {{47, 123, 255, 0.4f}, {220, 50, 40, 0.15f}, {0, 0, 0, 0.0f}};
    for (const auto& c : bars) {
        Canvas hud(w, h, 90, 120, 170);
        hud.fill(bar, 20, 20, 20);
        hud.fill({bar.x0, bar.y0, bar.x0 + static_cast<int>(c.share * bar.w()), bar.y1}, c.r, c.g,
                 c.b);
        EXPECT_NEAR(game::eyes::health_share(hud.picture(), bar), c.share, 0.02f) << c.share;
    }

    // An advertisement's red X box (72 pixels at 720 high) on its dark backdrop; not the red
    // glow of a hit.
    Canvas ad(w, h, 24, 34, 46);
    ad.fill({w - 46, 8, w - 10, 44}, 224, 64, 64);
    float x = 0, y = 0;
    ASSERT_TRUE(game::eyes::ad_close_box(ad.picture(), x, y));
    EXPECT_NEAR(x, static_cast<float>(w - 28), 2);
    EXPECT_NEAR(y, 26, 2);
    Canvas hit(w, h, 170, 160, 120);
    hit.fill({w - 40, 0, w, h}, 200, 40, 40);
    EXPECT_FALSE(game::eyes::ad_close_box(hit.picture(), x, y));
}

}  // namespace
