// How aiming feels to a player with a mouse: a drag turns the view by what it asks at every
// zoom and frame rate, the scope's sway stays round the aim point, the kick and the bolt's
// shake settle within half a second, a pause leaves the view where it was, and the fire
// button held down fires on after each bolt. Measured on the view camera's forward
// direction, in pixels of a 720-px-high window.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/bot/eyes_hand.h"
#include "game/bot/shooting_bot.h"
#include "game/core/array_start_pos.h"
#include "platform/input/input_system.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "shooting_fixture.h"

namespace gametest {
namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;
using game::Gun;
using game::MouseLook;

constexpr float kPi = 3.14159265f;
constexpr float kWindowHeight = 720;

float degrees(float rad) {
    return rad * 180 / kPi;
}

// Pixels a degree at the middle of a 720-px-high picture with this field of view.
float px_per_degree(float fov) {
    return kWindowHeight / 2 / std::tan(fov / 2 * kPi / 180) * kPi / 180;
}

// Where a camera looks: the yaw and pitch of its forward direction, and its roll, in degrees.
struct View {
    float yaw = 0, pitch = 0, roll = 0;
};

View view_of(const GameObject& cam) {
    const Quat r = cam.transform().rotation();
    const Vec3 f = r * Vec3::forward();
    const Vec3 right = r * Vec3::right();
    return {degrees(std::atan2(f.x, f.z)), degrees(std::asin(std::clamp(f.y, -1.0f, 1.0f))),
            degrees(std::asin(std::clamp(right.y, -1.0f, 1.0f)))};
}

// How far apart two views put the middle of the picture, in pixels.
float px_apart(const View& a, const View& b, float fov) {
    return std::hypot(a.yaw - b.yaw, a.pitch - b.pitch) * px_per_degree(fov);
}

// The player as the level builds it - the look on the player, the rig turning a pivot that
// carries the view camera and the first rifle - in a world stepped at a chosen frame rate.
// A run can be made again from the same seed, so a run without the drag or the shot shows
// where the scope's sway alone puts the view at each moment.
class AimRig : public ShootTest {
  protected:
    void build(int fps, float look_speed = 1) {
        if (player) {
            ShootTest::TearDown();
            ShootTest::SetUp();
        }
        fps_ = fps;
        GameObject& env = world->create("Env");
        env.set_tag("env");
        auto* limits = env.add_component<game::array_start_pos>();
        limits->rot_x_limits = {80, -80, 0};
        limits->rot_y_limits = {45, -45, 0};
        add_template("test_shell", json{{"name", "Shell"}});
        make_player(Kind::BoltAction);
        gun->sway = 0.1f;  // the first rifle's
        gun->Shell = templ("test_shell");
        GameObject& pivot = world->create("Pivot", player);
        camera->game_object().set_parent(&pivot, false);
        rig->FPSmain = pivot.ref();
        look = player->add_component<MouseLook>();
        MouseLook::sensitivity = look_speed;
        run(0.2f);  // the opening pan to yaw 0 ends at once
    }
    void step() { world->step(1.0f / static_cast<float>(fps_)); }
    int frames_for(float seconds) const {
        return static_cast<int>(std::lround(seconds * static_cast<float>(fps_)));
    }
    void run(float seconds) {
        for (int i = frames_for(seconds); i > 0; --i)
            step();
    }
    // Raises the scope and sets the zoom slider (0 to 100) as the radial slider does.
    void scope(float slider) {
        gun->Zoom();
        for (int i = 0; i < 3 * fps_ && !gun->zoom_temp_bool; ++i)
            step();
        ASSERT_TRUE(gun->zoom_temp_bool);
        gun->fov_radial_slider_value(slider);
        run(0.5f);
    }
    View view() const { return view_of(camera->game_object()); }
    float fov() const { return camera->field_of_view; }
    engine::ScriptedInput& script() { return systems->input().script(); }

    int fps_ = 60;
    MouseLook* look = nullptr;
};

// A finger on the left half dragged `px` pixels along x (axis 0) or y (axis 1, up the
// screen) over 8 frames, then lifted: on the next frame, or with `lift_at_once` in the frame
// of its last move, as a quick flick lands in one slow frame. 10 frames of input in all.
constexpr int kDragFrames = 10;
void drag(engine::ScriptedInput& s, int axis, float px, bool lift_at_once) {
    Vec2 from{px > 0 ? 150.0f : 550.0f, 400};
    if (axis == 1) from = {300, px > 0 ? 100.0f : 500.0f};
    Vec2 to = from;
    (axis == 0 ? to.x : to.y) += px;
    constexpr int kMoves = 8;
    s.press(from);
    for (int i = 1; i <= kMoves; ++i)
        s.move(from + (to - from) * (static_cast<float>(i) / kMoves), 0, i);
    s.release(to, 0, lift_at_once ? kMoves : kMoves + 1);
}

TEST_F(AimRig, ADragTurnsTheViewByWhatItAsksAtEveryZoomAndFrameRate) {
    struct Cell {
        const char* what;
        float slider;  // below 0: no scope
        int fps;
        float look_speed;
    };
    const std::vector<Cell> cells = {
        {"no scope", -1, 60, 1},
        {"no scope", -1, 30, 1},
        {"no scope", -1, 25, 1},
        {"scope at 40", 0, 60, 1},
        {"scope at 40", 0, 30, 1},
        {"scope at 40", 0, 25, 1},
        {"scope at 27.5", 50, 60, 1},
        {"scope at 27.5", 50, 30, 1},
        {"scope at 27.5", 50, 25, 1},
        {"scope at 15", 100, 60, 1},
        {"scope at 15", 100, 30, 1},
        {"scope at 15", 100, 25, 1},
        {"scope at 27.5, look speed 2", 50, 60, 2},
        {"no scope, look speed 0.5", -1, 30, 0.5f},
        {"scope at 15, look speed 0.5", 100, 25, 0.5f},
    };
    const std::vector<float> sizes = {1, 3, 10, 40, 120, 300};
    struct Drag {
        int axis;
        float px;
        bool lift_at_once;
    };
    std::vector<Drag> drags;
    for (float px : sizes) {
        for (int axis : {0, 1}) {
            for (bool at_once : {false, true}) {
                drags.push_back({axis, px, at_once});
                drags.push_back({axis, -px, at_once});  // and back, within the limits
            }
        }
    }
    for (const Cell& c : cells) {
        SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.fps) + " fps");
        // The views after each drag has settled, with and without the drags.
        std::vector<View> dragged, still;
        float field = 0;
        for (bool with_drags : {false, true}) {
            build(c.fps, c.look_speed);
            if (c.slider >= 0) {
                ASSERT_NO_FATAL_FAILURE(scope(c.slider));
            }
            field = fov();
            std::vector<View>& out = with_drags ? dragged : still;
            for (const Drag& d : drags) {
                if (with_drags) drag(script(), d.axis, d.px, d.lift_at_once);
                for (int i = 0; i < kDragFrames; ++i)
                    step();
                run(1.5f);  // the view settles
                out.push_back(view());
            }
        }
        EXPECT_NEAR(field, c.slider < 0 ? 60 : 40 - c.slider / 100 * 25, 0.01);
        const float ppd = px_per_degree(field);
        float worst_px = 0, worst_share = 0;
        for (std::size_t i = 0; i < drags.size(); ++i) {
            // What the drag alone turned: the sway is the same in both runs.
            const float yaw =
                (dragged[i].yaw - still[i].yaw) - (i ? dragged[i - 1].yaw - still[i - 1].yaw : 0);
            const float pitch = (dragged[i].pitch - still[i].pitch) -
                                (i ? dragged[i - 1].pitch - still[i - 1].pitch : 0);
            const float want = drags[i].px * field / 600 * c.look_speed;
            const float got = drags[i].axis == 0 ? yaw : pitch;
            const float across = drags[i].axis == 0 ? pitch : yaw;
            const float error_px = std::fabs(got - want) * ppd;
            const float allowed_px = 1 + 0.05f * std::fabs(want) * ppd;
            EXPECT_LE(error_px, allowed_px)
                << (drags[i].axis == 0 ? "x" : "y") << " drag of " << drags[i].px << " px: turned "
                << got << " degrees for " << want;
            EXPECT_LE(std::fabs(across) * ppd, 1) << "drag of " << drags[i].px << " px";
            worst_px = std::max(worst_px, error_px);
            worst_share = std::max(worst_share, std::fabs(got - want) / std::fabs(want));
        }
        const std::string cell = std::string(c.what) + " " + std::to_string(c.fps) + " fps";
        RecordProperty(cell + " worst px", std::to_string(worst_px));
        RecordProperty(cell + " worst share", std::to_string(worst_share));
    }
}

// Held still at full zoom, the scope sways round the aim point - visibly, and never so far
// that a soldier 8 px wide slips out from under the crosshair.
TEST_F(AimRig, TheScopesSwayStaysRoundTheAimPoint) {
    for (int fps : {60, 25}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        build(fps);
        const View aim = view();
        ASSERT_NO_FATAL_FAILURE(scope(100));
        ASSERT_NEAR(fov(), 15, 0.01);
        float widest = 0, widest_in_3s = 0, mean_yaw = 0, mean_pitch = 0;
        const int n = frames_for(20);
        for (int i = 0; i < n; ++i) {
            step();
            const View v = view();
            widest = std::max(widest, px_apart(v, aim, 15));
            if (i < frames_for(3)) widest_in_3s = widest;
            mean_yaw += (v.yaw - aim.yaw) / static_cast<float>(n);
            mean_pitch += (v.pitch - aim.pitch) / static_cast<float>(n);
        }
        EXPECT_LE(widest_in_3s, 4);
        EXPECT_LE(widest, 4);  // and no drift later either
        EXPECT_GE(widest, 0.5f);
        EXPECT_LE(std::hypot(mean_yaw, mean_pitch) * px_per_degree(15), 1);
        RecordProperty("sway_" + std::to_string(fps) + "_widest_px", std::to_string(widest));
    }
}

// A shot kicks the view up by about the same distance on the screen at every zoom, and the
// view is back on the aim point, level, within half a second of the shot and of the bolt's
// last jolt.
TEST_F(AimRig, TheKickAndTheBoltsShakeSettleWithinHalfASecond) {
    struct Frame {
        View view;
        double time;
        int state;
        bool bolt_out;
    };
    for (int fps : {60, 25}) {
        float peak_at[2] = {0, 0};
        for (int z = 0; z < 2; ++z) {
            const float slider = z == 0 ? 0 : 100;
            SCOPED_TRACE(std::to_string(fps) + " fps, zoom slider " + std::to_string(slider));
            std::vector<Frame> shot, still;
            float field = 0;
            for (bool with_shot : {false, true}) {
                build(fps);
                ASSERT_NO_FATAL_FAILURE(scope(slider));
                field = fov();
                std::vector<Frame>& out = with_shot ? shot : still;
                if (with_shot) {
                    const int before = Gun::shots_fired;
                    gun->Shoot();
                    ASSERT_EQ(Gun::shots_fired, before + 1);
                }
                for (int i = frames_for(4); i > 0; --i) {
                    step();
                    out.push_back({view(), world->time().time, gun->gunState, gun->boltout});
                }
            }
            const double shot_at = still.front().time - 1.0 / fps;
            double bolt_jolt = -1, bolt_end = -1;
            for (std::size_t i = 1; i < shot.size(); ++i) {
                if (shot[i].bolt_out && !shot[i - 1].bolt_out) bolt_jolt = shot[i].time;
                if (shot[i - 1].state == Gun::kBolt && shot[i].state != Gun::kBolt)
                    bolt_end = shot[i].time;
            }
            ASSERT_GT(bolt_jolt, shot_at + 0.8);  // a bolt ran, after the cool-down
            ASSERT_GT(bolt_end, bolt_jolt);
            float peak = 0, late = 0, late_roll = 0, after_bolt = 0, after_bolt_roll = 0;
            bool kicked_up = false;
            for (std::size_t i = 0; i < shot.size(); ++i) {
                const float apart = px_apart(shot[i].view, still[i].view, field);
                const float roll = std::fabs(shot[i].view.roll);
                const double t = shot[i].time;
                if (apart > peak) {
                    peak = apart;
                    kicked_up = shot[i].view.pitch > still[i].view.pitch;
                }
                if (t >= shot_at + 0.5 && t < bolt_jolt - 0.4) {
                    late = std::max(late, apart);
                    late_roll = std::max(late_roll, roll);
                }
                if (t >= bolt_jolt + 0.5) {
                    after_bolt = std::max(after_bolt, apart);
                    after_bolt_roll = std::max(after_bolt_roll, roll);
                }
            }
            peak_at[z] = peak;
            EXPECT_TRUE(kicked_up);
            EXPECT_GE(peak, 40);   // a kick one feels
            EXPECT_LE(peak, 200);  // that leaves the soldier in the scope's picture
            EXPECT_LE(late, 1) << "half a second after the shot";
            EXPECT_LE(late_roll, 0.1f);
            EXPECT_LE(after_bolt, 1) << "half a second after the bolt's last jolt";
            EXPECT_LE(after_bolt_roll, 0.1f);
            RecordProperty("kick_" + std::to_string(fps) + "_" + std::to_string(z) + "_peak_px",
                           std::to_string(peak));
        }
        EXPECT_NEAR(peak_at[1], peak_at[0], 0.15f * peak_at[0]) << "the same kick on the screen";
    }
}

// The shipped level, played with the mouse.
class AimLevel : public LevelOneTest {
  protected:
    void SetUp() override {
        LevelOneTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(start_level_one());
        cam = world->find_with_tag("MainCamera");
        ASSERT_NE(cam, nullptr);
        holder = world->find_with_tag("Player")->get_component<game::GunHanddle>();
        ASSERT_NE(holder, nullptr);
        ASSERT_NE(holder->CurrentGun, nullptr);
    }
    Vec2 centre_of(const std::string& path) {
        Vec2 c;
        GameObject* o = world->find(path);
        EXPECT_NE(o, nullptr) << path;
        if (o) {
            EXPECT_TRUE(engine::ui_widget_centre(*o, c)) << path;
        }
        return c;
    }
    // Looks up at the sky, where a shot alarms no one.
    void look_at_the_sky() {
        mouse().drag({200, 200}, {200, 600}, 10);
        frames(90);
    }
    // The scope up (the zoom button) and the zoom at its full reach, as the zoom dial sets it.
    void full_zoom() {
        ASSERT_NO_FATAL_FAILURE(click(game::ShootingBot::kZoomButton));
        for (int i = 0; i < 180 && !holder->CurrentGun->zoom_temp_bool; ++i)
            frames(1);
        ASSERT_TRUE(holder->CurrentGun->zoom_temp_bool);
        for (GameObject* g : all_tagged("gun"))
            g->send_message("fov_radial_slider_value", 100.0f);
        frames(60);
    }
    float fov() const { return cam->get_component<engine::Camera>()->field_of_view; }
    game::InGameGUI* gui() { return world->find_object_of_type<game::InGameGUI>(); }

    GameObject* cam = nullptr;
    game::GunHanddle* holder = nullptr;
};

// A pause and a resume leave the view where it was, with the scope down and at full zoom.
TEST_F(AimLevel, AResumeLeavesTheViewWhereItWas) {
    const std::string overlay = "InGameGUI/HUDOverlay/";
    look_at_the_sky();
    for (bool scoped : {false, true}) {
        SCOPED_TRACE(scoped ? "full zoom" : "no scope");
        if (scoped) {
            ASSERT_NO_FATAL_FAILURE(full_zoom());
        }
        frames(60);
        const float field = fov();
        EXPECT_NEAR(field, scoped ? 15 : 60, 0.5);
        const View before = view_of(*cam);
        ASSERT_NO_FATAL_FAILURE(click(overlay + "PlayPanel/PauseButton", 90));
        EXPECT_EQ(gui()->Mode, 1);
        ASSERT_NO_FATAL_FAILURE(click(overlay + "PausePanel/ResumeButton", 2));
        EXPECT_EQ(gui()->Mode, 0);
        // A few frames of play have passed, in which the scope's sway moves a tenth of a
        // pixel; then no frame jumps.
        View last = view_of(*cam);
        const float moved = px_apart(last, before, field);
        float step = 0;
        for (int i = 0; i < 60; ++i) {
            frames(1);
            const View v = view_of(*cam);
            step = std::max(step, px_apart(v, last, field));
            last = v;
        }
        EXPECT_LE(moved, 0.5f);
        EXPECT_LE(step, 0.5f);
        RecordProperty(std::string("resume_") + (scoped ? "scoped" : "unscoped") + "_px",
                       std::to_string(std::max(moved, step)));
    }
}

// The fire button held down fires on after each bolt, though the gun hides the button while
// the bolt runs; a finger lifted in the bolt and put down elsewhere does not.
TEST_F(AimLevel, HeldFireFiresOnAfterEachBolt) {
    look_at_the_sky();
    Gun* gun = holder->CurrentGun;
    const Vec2 fire = centre_of(game::ShootingBot::kFireButton);
    const int first = Gun::shots_fired;
    mouse().press(fire, 0);
    int bolts = 0, waited = 0, longest_wait = 0;
    for (int i = 0; i < 60 * 9; ++i) {
        const int state = gun->gunState;
        frames(1);
        if (state != Gun::kBolt && gun->gunState == Gun::kBolt) ++bolts;
        const bool ready = gun->gunState == Gun::kReady && gun->AmmoIn > 0 &&
                           world->time().time - gun->timefire > gun->FireRate;
        waited = ready ? waited + 1 : 0;
        longest_wait = std::max(longest_wait, waited);
    }
    mouse().release(fire, 0);
    frames(2);
    EXPECT_GE(bolts, 2);
    EXPECT_LE(longest_wait, 2) << "the gun sat ready while the button was held";
    EXPECT_GE(Gun::shots_fired - first, bolts);
    EXPECT_EQ(gui()->Mode, 0);

    // Lifted while the bolt runs, then down on the left half: the bolt ends without a shot.
    for (int i = 0; i < 60 * 6 && !(gun->gunState == Gun::kReady && gun->AmmoIn > 0); ++i)
        frames(1);
    ASSERT_EQ(gun->gunState, Gun::kReady);
    const int before = Gun::shots_fired;
    mouse().press(fire, 0);
    for (int i = 0; i < 60 * 4 && gun->gunState != Gun::kBolt; ++i)
        frames(1);
    ASSERT_EQ(gun->gunState, Gun::kBolt);
    mouse().release(fire, 0);
    frames(2);
    mouse().press({200, 300}, 0);
    frames(60 * 3);
    mouse().release({200, 300}, 0);
    frames(2);
    EXPECT_EQ(Gun::shots_fired, before + 1);
}

// The eyes bot's hand (one pointer at a person's speed, a frame between a press and what
// follows, a drag of a few pixels done in a frame) turns the scope's aim by what each drag
// asked, whatever the drags before it did, and the hand going on to FIRE after a drag turns
// nothing. (The aim, not the drawn view, which the scope's sway moves a few pixels about it.)
TEST_F(AimLevel, TheEyesHandTurnsTheScopeByWhatEachDragAsked) {
    look_at_the_sky();
    game::eyes::Hand hand(7);
    engine::ScriptedInput& in = mouse();
    const float h = static_cast<float>(engine::Screen::height);
    const float w = static_cast<float>(engine::Screen::width);
    auto flip = [&](Vec2 p) { return Vec2{p.x, h - p.y}; };  // picture pixels, y down
    auto run_hand = [&] {
        for (int i = 0; i < 600 && hand.busy(); ++i) {
            hand.step(world->time().unscaled_time, 1.0f / 60, static_cast<int>(h), in);
            frames(1);
        }
        frames(30);
    };
    // The scope up as the bot brings it: ZOOM, then the dial taken round by the finger.
    hand.tap(flip(centre_of(game::ShootingBot::kZoomButton)));
    run_hand();
    ASSERT_TRUE(holder->CurrentGun->zoom_temp_bool);
    engine::UiFrame f;
    ASSERT_TRUE(engine::compute_ui_frame(*world->find(game::ShootingBot::kZoomSlider), f));
    const Vec2 c = flip(f.screen_center());
    const float r = 0.4f * f.screen_bounds().w;
    Vec2 path[6];
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * 165.0f / 5 * 0.01745329f;
        path[i] = {c.x + r * std::sin(a), c.y - r * std::cos(a)};
    }
    hand.drag_through(path, 6);
    run_hand();
    ASSERT_NEAR(fov(), 15, 0.5);
    auto* look = world->find_with_tag("Player")->get_component<game::MouseLook>();
    ASSERT_NE(look, nullptr);
    // The view down from the sky's limit, so no drag below meets a limit of the look.
    hand.drag({0.3f * w, 0.3f * h}, {0.3f * w, 0.6f * h});
    run_hand();
    const Vec2 fire = flip(centre_of(game::ShootingBot::kFireButton));
    const float px = px_per_degree(fov());
    const float per_px = fov() / 600 * engine::Prefs::instance().get_float("sen_value", 0.5f) * px;
    const struct {
        float dx, dy;
    } drags[] = {{10, 0}, {-10, 0}, {0, 12}, {180, 0}, {-6, 4}, {-180, -40}, {3, 0}, {60, 30}};
    for (const auto& d : drags) {
        SCOPED_TRACE(testing::Message() << "drag " << d.dx << "," << d.dy);
        const float yaw = look->rotationXtemp, pitch = look->rotationYtemp;
        const Vec2 from{0.45f * w, 0.65f * h};  // the bot's corner of the look half
        hand.drag(from, {from.x + d.dx, from.y + d.dy});
        const Vec2 err = hand.last_error();
        hand.glide(fire);
        run_hand();
        EXPECT_NEAR((look->rotationXtemp - yaw) * px, (d.dx + err.x) * per_px, 0.1f);
        EXPECT_NEAR(-(look->rotationYtemp - pitch) * px, (d.dy + err.y) * per_px, 0.1f);
    }
}

}  // namespace
}  // namespace gametest
