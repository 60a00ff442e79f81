// Where the window opens: as large as fits the display's usable area with its frame, in the
// game's shape and no larger than asked, fully on the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/app/app.h"
#include "platform/app/window_frontend.h"

namespace {

using engine::DesktopRect;
using engine::fit_window;
using engine::WindowBorders;

TEST(WindowFit, OpensAsLargeAsTheScreenAllowsInTheGamesShape) {
    struct Case {
        const char* screen;
        DesktopRect usable;
        WindowBorders frame;
        int want_w, want_h;
        bool exact;
        DesktopRect expected;
    };
    const WindowBorders none{};
    const WindowBorders title{37, 0, 0, 0};
    const Case cases[] = {
        // A 16:9 laptop with no window manager: the whole screen, in 16:9.
        {"1280x720", {0, 0, 1280, 720}, none, 1280, 800, false, {0, 0, 1280, 720}},
        // Wider than 16:10 but not 16:9: all of its height, centred across.
        {"1366x768", {0, 0, 1366, 768}, none, 1280, 800, false, {43, 0, 1280, 768}},
        // A panel at the top and a title bar: 16:9 in what is left, under the title bar.
        {"1366x768 with a panel", {0, 27, 1366, 741}, title, 1280, 800, false, {57, 64, 1251, 704}},
        {"1280x720 with a title bar",
         {0, 0, 1280, 720},
         title,
         1280,
         800,
         false,
         {33, 37, 1214, 683}},
        // A big screen: the preferred size, centred.
        {"1920x1080", {0, 0, 1920, 1080}, title, 1280, 800, false, {320, 158, 1280, 800}},
        // Narrower than 16:10: all of its width, in 16:10.
        {"1024x768", {0, 0, 1024, 768}, none, 1280, 800, false, {0, 64, 1024, 640}},
        {"1280x1024", {0, 0, 1280, 1024}, none, 1280, 800, false, {0, 112, 1280, 800}},
        // A second display to the right of the first.
        {"1280x720 on the right",
         {1920, 0, 1280, 720},
         none,
         1280,
         800,
         false,
         {1920, 0, 1280, 720}},
        // --window: the size as asked, centred, or at the top-left when it is bigger.
        {"--window 1024x576", {0, 0, 1920, 1080}, none, 1024, 576, true, {448, 252, 1024, 576}},
        {"--window 1600x1200", {0, 0, 1280, 720}, title, 1600, 1200, true, {0, 37, 1600, 1200}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fit_window(c.usable, c.frame, c.want_w, c.want_h, c.exact), c.expected)
            << c.screen;
    }
}

// On any screen the window and its frame stay inside the usable area, no larger than
// 1280x800, 16:10 to 16:9 (give or take a pixel of rounding).
TEST(WindowFit, StaysOnTheScreenAtEverySize) {
    const WindowBorders frame{30, 2, 4, 2};
    for (int w = 640; w <= 3840; w += 37) {
        for (int h = 480; h <= 2160; h += 29) {
            const DesktopRect usable{100, 20, w, h};
            const DesktopRect r = fit_window(usable, frame, 1280, 800, false);
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
            EXPECT_GE(r.x - frame.left, usable.x);
            EXPECT_GE(r.y - frame.top, usable.y);
            EXPECT_LE(r.x + r.w + frame.right, usable.x + usable.w);
            EXPECT_LE(r.y + r.h + frame.bottom, usable.y + usable.h);
            EXPECT_LE(r.w, 1280);
            EXPECT_LE(r.h, 800);
            EXPECT_GE(r.w * 10, (r.h - 1) * 16);
            EXPECT_LE(r.w * 9, (r.h + 1) * 16);
            // It takes all the room it may in one direction at least.
            EXPECT_TRUE(r.w == std::min(1280, w - 4) || r.h == std::min(800, h - 34));
        }
    }
}

TEST(WindowFit, WindowOptionTakesASize) {
    engine::GameHooks hooks;
    bool help = false;
    std::string err;
    engine::AppOptions o;
    ASSERT_TRUE(engine::parse_options({"sniper", "--window", "1024x576"}, hooks, o, help, err));
    EXPECT_EQ(o.window_width, 1024);
    EXPECT_EQ(o.window_height, 576);
    for (const char* bad : {"1024", "1024x", "x576", "0x576", "1024x576x2", "-5x10", "99999x10"}) {
        engine::AppOptions b;
        EXPECT_FALSE(engine::parse_options({"sniper", "--window", bad}, hooks, b, help, err))
            << bad;
        EXPECT_NE(err.find("--window"), std::string::npos) << bad;
    }
    EXPECT_NE(engine::help_text(hooks).find("--window WxH"), std::string::npos);
}

}  // namespace
