// The zoom dial of the shipped level, turned by a finger at its drawn place: the value
// follows the finger's angle round the dial's centre, holds at the ends, the knob and the
// fill show it, and the scope comes back at the same zoom after a reload.

#include <cmath>
#include <string>
#include <vector>

#include "game/bot/shooting_bot.h"
#include "platform/input/input_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image_fill.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "shooting_fixture.h"

namespace gametest {
namespace {

using engine::GameObject;
using engine::Vec2;
using game::Gun;
using game::radial_slider_zoom;

constexpr const char* kDial = "InGameGUI/HUDCanvas/RadialZoom";
constexpr int kDialFinger = 1;
constexpr float kArc = radial_slider_zoom::kArcDegrees;

// Degrees clockwise from the top of `centre` to `p` (screen pixels, y up).
float angle_round(Vec2 centre, Vec2 p) {
    return std::atan2(p.x - centre.x, p.y - centre.y) * engine::kRad2Deg;
}

class ZoomDial : public LevelOneTest {
  protected:
    void SetUp() override {
        LevelOneTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(start_level_one());
        GameObject* p = world->find_with_tag("Player");
        ASSERT_NE(p, nullptr);
        holder = p->get_component<game::GunHanddle>();
        look = p->get_component<game::MouseLook>();
        camera = world->find_with_tag("MainCamera")->get_component<engine::Camera>();
        dial_obj = world->find(kDial);
        ASSERT_NE(dial_obj, nullptr);
        dial = dial_obj->get_component<radial_slider_zoom>();
        ASSERT_NE(dial, nullptr);
        engine::UiFrame f;
        ASSERT_TRUE(engine::compute_ui_frame(*dial_obj, f));
        centre = f.screen_center();
        radius = f.screen_bounds().w / 2;
        // Up at the sky, where a shot wakes no one.
        mouse().drag({200, 200}, {200, 600}, 10);
        frames(60);
    }
    Gun* gun() const { return holder->CurrentGun; }
    // The point at `angle` degrees clockwise from the top, `share` of the dial's radius out.
    Vec2 at(float angle, float share = 0.75f) const {
        const float a = angle * engine::kDeg2Rad;
        return {centre.x + share * radius * std::sin(a), centre.y + share * radius * std::cos(a)};
    }
    // The scope up, once the rifle is ready, and its zoom-in played.
    void scope_up() {
        for (int i = 0; i < 600 && !(Gun::Zooming && gun()->zoom_temp_bool); ++i) {
            if (!Gun::Zooming && gun()->gunState == Gun::kReady && i % 30 == 0) {
                ASSERT_TRUE(mouse().tap_object(game::ShootingBot::kZoomButton));
            }
            frames(1);
        }
        ASSERT_TRUE(Gun::Zooming && gun()->zoom_temp_bool);
    }
    // A finger pressed at `press` and moved, a frame each, through `moves`, then lifted.
    void turn(Vec2 press, const std::vector<Vec2>& moves) {
        mouse().press(press, kDialFinger);
        int n = 1;
        for (const Vec2& m : moves)
            mouse().move(m, kDialFinger, n++);
        mouse().release(moves.empty() ? press : moves.back(), kDialFinger, n);
        frames(n + 2);
    }
    void turn_through(float press, const std::vector<float>& angles) {
        std::vector<Vec2> moves;
        for (float a : angles)
            moves.push_back(at(a));
        turn(at(press), moves);
    }
    // Where the knob and the end of the fill are drawn, in degrees clockwise from the top.
    float knob_angle() const {
        Vec2 k;
        EXPECT_TRUE(engine::ui_widget_centre(*dial_obj->find_child("KnobArm/Knob"), k));
        return angle_round(centre, k);
    }
    float fill_end_angle() const {
        GameObject* fill = dial->_bar.get();
        auto* img = fill->get_component<engine::Image>();
        engine::UiFrame f;
        EXPECT_TRUE(engine::compute_ui_frame(*fill, f));
        engine::FillMesh mesh;
        engine::build_fill(f.rect, img->fill_method, img->fill_amount, img->fill_origin,
                           img->fill_clockwise, mesh);
        if (mesh.count == 0) {
            // Nothing filled: the sweep starts (and ends) at the fill's origin.
            engine::build_fill(f.rect, img->fill_method, 0.01f, img->fill_origin,
                               img->fill_clockwise, mesh);
            return angle_round(f.screen_center(), f.to_screen.apply(mesh.v[1].p));
        }
        const engine::UiVertex& last = mesh.v[static_cast<std::size_t>(mesh.count - 1)];
        return angle_round(f.screen_center(), f.to_screen.apply(last.p));
    }
    // The value everywhere it is kept and shown: every gun, the dial, its knob and its fill.
    void expect_shown(float value) {
        for (int i = 0; i < holder->gun_count(); ++i)
            EXPECT_NEAR(holder->gun(i)->value_radial_slider, value, 0.5f) << "gun " << i;
        EXPECT_NEAR(dial->_value, value, 0.5f);
        const float angle = value / 100 * kArc;
        EXPECT_NEAR(engine::wrap_angle(knob_angle() - angle), 0, 0.8f) << "the knob";
        EXPECT_NEAR(engine::wrap_angle(fill_end_angle() - angle), 0, 0.8f) << "the fill's end";
    }

    game::GunHanddle* holder = nullptr;
    game::MouseLook* look = nullptr;
    engine::Camera* camera = nullptr;
    GameObject* dial_obj = nullptr;
    radial_slider_zoom* dial = nullptr;
    Vec2 centre;
    float radius = 0;
};

TEST_F(ZoomDial, TheValueFollowsTheFingersAngleAndHoldsAtTheEnds) {
    ASSERT_NO_FATAL_FAILURE(scope_up());
    struct Case {
        const char* what;
        float press;
        std::vector<float> moves;  // finger angles, clockwise from the knob's rest at the top
        float value;
    };
    const float third = kArc / 3;
    const Case cases[] = {
        {"a press at the knob's rest", 0, {}, 0},
        {"a press a third round", third, {}, 100.0f / 3},
        {"turned on to two thirds", third, {third * 1.5f, third * 2}, 200.0f / 3},
        {"a press at the end", kArc, {}, 100},
        {"turned back", kArc, {120, 90, 60}, 60 / kArc * 100},
        {"past the end", 100, {130, 160, 190, 220}, 100},
        {"past the end and back onto the arc", 120, {150, 190, 230, 190, 140}, 140 / kArc * 100},
        {"round the back to the start: no wrap", 140, {180, 230, 280, 330, 10, 40}, 100},
        {"on round to the knob's side of the arc",
         140,
         {180, 230, 280, 330, 10, 50, 90, 110},
         110 / kArc * 100},
        {"back past the rest", 40, {20, 0, -30, -60}, 0},
        {"back past the rest and on to the end's side: no wrap",
         40,
         {20, -30, -80, -130, -170, 170},
         0},
        {"a press in the gap nearer the end", 200, {}, 100},
        {"a press in the gap nearer the rest", -60, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        turn_through(c.press, c.moves);
        expect_shown(c.value);
        EXPECT_EQ(look->slider_finger_id_not_move, -1);  // the look has the finger back
    }
}

// Where the finger presses - near the centre, far out, anywhere but on the knob - does not
// change what an angle gives.
TEST_F(ZoomDial, TheFingerMayStartAnywhereOnTheDial) {
    ASSERT_NO_FATAL_FAILURE(scope_up());
    struct Case {
        const char* what;
        Vec2 press;
        std::vector<Vec2> moves;
        float value;
    };
    const Case cases[] = {
        {"on the ring, away from the knob", at(90), {at(100), at(110)}, 110 / kArc * 100},
        {"at the centre, then out to an angle", centre, {at(20, 0.1f), at(60)}, 60 / kArc * 100},
        {"at the centre, held there", centre, {at(150, 0.1f)}, 60 / kArc * 100},
        {"near the edge of the dial", at(30, 0.98f), {at(45, 0.98f)}, 45 / kArc * 100},
        {"close in", at(120, 0.35f), {at(80, 0.35f)}, 80 / kArc * 100},
        {"straight down from the centre to the screen's edge",
         centre,
         {Vec2{centre.x, centre.y / 2}, Vec2{centre.x, 0}},
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        turn(c.press, c.moves);
        expect_shown(c.value);
    }
}

// Whatever takes the scope down - a reload, a switch to the rocket launcher and back, the
// zoom button - one tap on ZOOM brings it back at the zoom the player had, and the dial
// still shows it.
TEST_F(ZoomDial, OneZoomTapBringsTheScopeBackAtTheZoomThePlayerHad) {
    enum class Down { Reload, Switch, ZoomButton };
    struct Case {
        const char* what;
        Down down;
        float angle;  // where the dial was turned to
    };
    const Case cases[] = {{"a reload", Down::Reload, 110},
                          {"the rocket launcher and back", Down::Switch, 60},
                          {"the zoom button", Down::ZoomButton, 150},
                          {"a second reload", Down::Reload, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(scope_up());
        turn_through(10, {c.angle / 2, c.angle});
        frames(30);
        const float value = c.angle / kArc * 100;
        const float zoomed = camera->field_of_view;
        EXPECT_NEAR(zoomed, 40 - value / 100 * gun()->zoom_threshold, 0.05f);
        switch (c.down) {
            case Down::Reload: {
                bool reloaded = false;
                for (int shot = 0; shot < 6 && !reloaded; ++shot) {
                    for (int i = 0; i < 300 && gun()->gunState != Gun::kReady; ++i)
                        frames(1);
                    ASSERT_TRUE(mouse().tap_object(game::ShootingBot::kFireButton));
                    for (int i = 0; i < 300 && !reloaded; ++i) {
                        frames(1);
                        reloaded = gun()->gunState == Gun::kReloading;
                        if (gun()->gunState == Gun::kReady && gun()->AmmoIn > 0) break;
                    }
                }
                ASSERT_TRUE(reloaded);
                break;
            }
            case Down::Switch:
                for (int i = 0; i < 2; ++i) {
                    ASSERT_NO_FATAL_FAILURE(click(game::ShootingBot::kSwitchButton, 40));
                    EXPECT_EQ(holder->GunIndex, i == 0 ? 0 : 1);
                }
                break;
            case Down::ZoomButton:
                ASSERT_NO_FATAL_FAILURE(click(game::ShootingBot::kZoomButton));
                break;
        }
        EXPECT_FALSE(Gun::Zooming);
        for (int i = 0; i < 600 && gun()->gunState != Gun::kReady; ++i)
            frames(1);
        frames(60);
        EXPECT_NEAR(camera->field_of_view, gun()->fovTemp, 0.5f);
        expect_shown(value);

        ASSERT_TRUE(mouse().tap_object(game::ShootingBot::kZoomButton));
        for (int i = 0; i < 180 && !gun()->zoom_temp_bool; ++i)
            frames(1);
        frames(5);
        EXPECT_TRUE(Gun::Zooming);
        EXPECT_NEAR(camera->field_of_view, zoomed, 0.05f);
        expect_shown(value);
        ASSERT_NO_FATAL_FAILURE(click(game::ShootingBot::kZoomButton, 30));  // down again
    }
}

// The dial turned back to its rest while the scope is down: the next tap on ZOOM brings the
// scope up at its widest and it stays up.
TEST_F(ZoomDial, ADialTurnedBackWithTheScopeDownLeavesTheNextScopeUp) {
    ASSERT_NO_FATAL_FAILURE(scope_up());
    turn_through(60, {90, 120});
    frames(20);
    ASSERT_NO_FATAL_FAILURE(click(game::ShootingBot::kZoomButton, 60));
    ASSERT_FALSE(Gun::Zooming);
    turn_through(90, {40, 0, -20});
    expect_shown(0);
    ASSERT_TRUE(mouse().tap_object(game::ShootingBot::kZoomButton));
    for (int i = 0; i < 180 && !gun()->zoom_temp_bool; ++i)
        frames(1);
    frames(30);
    EXPECT_TRUE(Gun::Zooming);
    EXPECT_NEAR(camera->field_of_view, 40, 0.05f);
}

// The dial's dim track spans the arc the value turns through, from the knob's rest the way
// the knob goes, and its end mark sits at the arc's end.
TEST_F(ZoomDial, TheTrackAndItsMarksSpanTheDialsArc) {
    auto* track = dial_obj->find_child("Track")->get_component<engine::Image>();
    auto* fill = dial->_bar.get()->get_component<engine::Image>();
    EXPECT_FLOAT_EQ(track->fill_amount, kArc / 360);
    EXPECT_EQ(track->fill_origin, fill->fill_origin);
    EXPECT_EQ(track->fill_clockwise, fill->fill_clockwise);
    Vec2 end;
    ASSERT_TRUE(engine::ui_widget_centre(*dial_obj->find_child("EndMark/Line"), end));
    EXPECT_NEAR(angle_round(centre, end), kArc, 0.5f);
    Vec2 start;
    ASSERT_TRUE(engine::ui_widget_centre(*dial_obj->find_child("StartMark/Line"), start));
    EXPECT_NEAR(angle_round(centre, start), 0, 0.5f);
}

struct WindowSize {
    int w, h;
};
constexpr WindowSize kShapes[] = {{1024, 768},  {1600, 1200}, {1280, 800}, {1280, 720},
                                  {1920, 1080}, {2560, 1080}, {3440, 1440}};

class ScopeShapes : public ZoomDial {
  protected:
    void TearDown() override {
        engine::Screen::width = 1280;
        engine::Screen::height = 800;
        ZoomDial::TearDown();
    }
    // Shown or not: the place it is laid out at.
    engine::Rect screen_rect(const char* path) {
        const std::string_view p(path);
        const std::size_t slash = p.find('/');
        GameObject* root = world->find(p.substr(0, slash));
        GameObject* o = root ? root->find_child(p.substr(slash + 1)) : nullptr;
        EXPECT_NE(o, nullptr) << path;
        engine::UiFrame f;
        if (!o || !engine::compute_ui_frame(*o, f)) return {};
        return f.screen_bounds();
    }
};

// The scope's hole is round, centred on the aim and as high as the window at every shape
// from 4:3 to 21:9; the dark surround and its side bars cover the rest of the window and
// never the hole; the centre dot and the reticle's crossing sit on the aim.
TEST_F(ScopeShapes, TheHoleIsRoundAndCentredAtEveryWindowShape) {
    ASSERT_NO_FATAL_FAILURE(scope_up());
    const std::string panel = "InGameGUI/HUDCanvas/ZoomPanel/";
    GameObject* surround = world->find(panel + "ScopeSurround");
    ASSERT_NE(surround, nullptr);
    auto* img = surround->get_component<engine::Image>();
    ASSERT_TRUE(img->preserve_aspect);
    const engine::Texture* tex = engine::UiSystem::current()->sprites().get(img->sprite());
    ASSERT_NE(tex, nullptr);
    // The hole's size in the picture, along its middle row and its middle column.
    auto alpha = [&](int x, int y) {
        return tex->rgba[(static_cast<std::size_t>(y) * tex->width + x) * 4 + 3];
    };
    auto clear_run = [&](int x, int y, int dx, int dy) {
        int n = 0;
        while (y >= 0 && y < tex->height && alpha(x, y) < 128) {
            x += dx;
            y += dy;
            ++n;
        }
        return n;
    };
    const int cx = tex->width / 2, cy = tex->height / 2;
    const int across = clear_run(cx, cy, 1, 0) + clear_run(cx - 1, cy, -1, 0);
    const int down = clear_run(cx, cy, 0, 1) + clear_run(cx, cy - 1, 0, -1);
    EXPECT_NEAR(across, down, 1);
    EXPECT_GE(down, tex->height * 0.9f);
    for (const WindowSize& s : kShapes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        engine::Screen::width = s.w;
        engine::Screen::height = s.h;
        const float w = static_cast<float>(s.w), h = static_cast<float>(s.h);
        // The picture as it is drawn: its shape kept inside its frame.
        engine::UiFrame f;
        ASSERT_TRUE(engine::compute_ui_frame(*surround, f));
        engine::Rect r = f.rect;
        const float aspect = static_cast<float>(tex->width) / static_cast<float>(tex->height);
        if (r.w / r.h > aspect) {
            r.x += (r.w - r.h * aspect) / 2;
            r.w = r.h * aspect;
        } else {
            r.y += (r.h - r.w / aspect) / 2;
            r.h = r.w / aspect;
        }
        const engine::UiFrame drawn{f.to_screen, r};
        const engine::Rect on_screen = drawn.screen_bounds();
        EXPECT_NEAR(on_screen.h, h, 1) << "as high as the window";
        const float scale = on_screen.h / static_cast<float>(tex->height);
        const Vec2 hole = drawn.screen_center();
        const float radius = static_cast<float>(down) * scale / 2;
        EXPECT_NEAR(hole.x, w / 2, 1);
        EXPECT_NEAR(hole.y, h / 2, 1);
        EXPECT_NEAR(static_cast<float>(across) * scale / 2, radius, 1.5f) << "round";
        EXPECT_GE(radius, 0.45f * h);
        // Black to both sides: the picture itself, then the bars.
        const engine::Rect left = screen_rect("InGameGUI/HUDCanvas/ZoomPanel/ScopeLeft");
        const engine::Rect right = screen_rect("InGameGUI/HUDCanvas/ZoomPanel/ScopeRight");
        EXPECT_LE(std::max(on_screen.x, left.x), 0.5f);
        EXPECT_GE(std::min(on_screen.xmax(), right.xmax()), w - 0.5f);
        EXPECT_LT(left.xmax(), hole.x - radius);
        EXPECT_GT(right.x, hole.x + radius);
        for (const char* part : {"CentreDot", "CentreDotEdge"}) {
            const engine::Rect d =
                screen_rect(("InGameGUI/HUDCanvas/ZoomPanel/" + std::string(part)).c_str());
            EXPECT_NEAR(d.center().x, w / 2, 0.5f) << part;
            EXPECT_NEAR(d.center().y, h / 2, 0.5f) << part;
        }
        const engine::Rect across_line = screen_rect("InGameGUI/HUDCanvas/ZoomPanel/ReticleH");
        const engine::Rect down_line = screen_rect("InGameGUI/HUDCanvas/ZoomPanel/ReticleV");
        EXPECT_NEAR(across_line.center().y, h / 2, 0.5f);
        EXPECT_NEAR(down_line.center().x, w / 2, 0.5f);
        EXPECT_GT(across_line.w, 2 * radius);
        EXPECT_GT(down_line.h, 2 * radius);
    }
}

// At every window shape the dial lies inside the window on the right half (the left half is
// the look's), clear of the fire, zoom and switch buttons and the pause button, and a press
// at any point of its ring reaches it.
TEST_F(ScopeShapes, TheDialIsClearOfTheButtonsAtEveryWindowShape) {
    ASSERT_NO_FATAL_FAILURE(scope_up());
    const char* others[] = {game::ShootingBot::kFireButton, game::ShootingBot::kZoomButton,
                            game::ShootingBot::kSwitchButton,
                            "InGameGUI/HUDOverlay/PlayPanel/PauseButton",
                            "InGameGUI/HUDOverlay/PlayPanel/RocketCounter"};
    for (const WindowSize& s : kShapes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        engine::Screen::width = s.w;
        engine::Screen::height = s.h;
        frames(1);
        const engine::Rect d = screen_rect(kDial);
        EXPECT_GE(d.x, s.w / 2.0f);
        EXPECT_GE(d.y, 0);
        EXPECT_LE(d.xmax(), static_cast<float>(s.w));
        EXPECT_LE(d.ymax(), static_cast<float>(s.h));
        for (const char* other : others) {
            const engine::Rect o = screen_rect(other);
            const engine::Rect x = engine::Rect::intersect(d, o);
            EXPECT_FALSE(x.w > 0 && x.h > 0) << other;
        }
        engine::UiFrame f;
        ASSERT_TRUE(engine::compute_ui_frame(*dial_obj, f));
        centre = f.screen_center();
        radius = f.screen_bounds().w / 2;
        for (float a = 0; a < 360; a += 30) {
            GameObject* hit = engine::UiSystem::current()->widget_at(at(a));
            EXPECT_EQ(hit, dial_obj) << a << " degrees: " << (hit ? hit->path() : "nothing");
        }
    }
}

}  // namespace
}  // namespace gametest
