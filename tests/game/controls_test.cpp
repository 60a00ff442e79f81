// The touch look, its limits and reserved zoom finger, the sensitivity slider and the
// round counter.

#include "game/core/array_start_pos.h"
#include "platform/input/input_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "shooting_fixture.h"

namespace gametest {
namespace {

using game::MouseLook;

// Drives the touch look with scripted fingers and checks the yaw it aims for (rotationXtemp) apart
// from the eased yaw the view has reached (rotationX). SetUp puts the level's limits on the object
// tagged "env" before the look is added, then runs the opening pan out so that each look test
// starts at yaw 0 with those limits in force. The tests further down use the plain ShootTest
// fixture for the sensitivity setting, the round counter and the radial zoom slider, which shares
// fingers with the look.
class LookTest : public ShootTest {
  protected:
    void SetUp() override {
        ShootTest::SetUp();
        engine::GameObject& env = world->create("Env");
        env.set_tag("env");
        auto* limits = env.add_component<game::array_start_pos>();
        // The first component is the maximum and the second the minimum, so yaw runs from -70 to
        // 70 and pitch from -35 to 25.
        limits->rot_x_limits = {70, -70, 0};
        limits->rot_y_limits = {25, -35, 0};
        make_player(Kind::BoltAction);
        look = player->add_component<MouseLook>();
        // The rig turns a pivot, so the look alone turns the player.
        rig->FPSmain = world->create("Pivot", player).ref();
        frames(3);  // the opening pan to yaw 0 ends at once
    }
    engine::ScriptedInput& script() { return systems->input().script(); }
    MouseLook* look = nullptr;
};

TEST_F(LookTest, OpeningPanEndsWithTheLevelsLimits) {
    EXPECT_TRUE(look->is_flag_ignore_limit);
    EXPECT_EQ(look->minimumX, -70);
    EXPECT_EQ(look->maximumX, 70);
    EXPECT_EQ(look->minimumY, -35);
    EXPECT_EQ(look->maximumY, 25);
}

TEST_F(LookTest, TargetYawIsClampedToTheLevelsLimitAndTheViewEasesToIt) {
    // At a field of view of 60 these 1100 px would ask for 110 degrees, so the target stops at 70.
    script().drag({100, 400}, {1200, 400}, 60);
    frames(70);
    EXPECT_EQ(look->rotationXtemp, 70);
    EXPECT_NEAR(look->rotationX, 70, 0.5);
    const engine::Vec3 f = player->transform().forward();
    EXPECT_GT(f.x, 0.5f);  // turned right
}

// The side is decided by where the finger goes down: this drag ends at x 300, on the left, and
// still turns nothing.
TEST_F(LookTest, ADragThatStartsOnTheRightHalfDoesNotTurn) {
    script().drag({700, 400}, {300, 300}, 30);
    frames(40);
    EXPECT_EQ(look->rotationXtemp, 0);
    EXPECT_EQ(look->rotationYtemp, 0);
}

TEST_F(LookTest, TheZoomSlidersFingerNeverTurnsTheView) {
    // Reserves finger 0, the one the scripted drag uses; now_move() gives it back, and the same
    // drag then turns the view.
    look->do_not_move(0);
    script().drag({100, 400}, {300, 400}, 20);
    frames(30);
    EXPECT_EQ(look->rotationXtemp, 0);
    look->now_move();
    script().drag({100, 400}, {300, 400}, 20);
    frames(30);
    EXPECT_GT(look->rotationXtemp, 5);
}

TEST_F(LookTest, TurnRateFollowsTheFieldOfView) {
    camera->field_of_view = 15;
    gun->fovTemp = 15;
    script().drag({100, 400}, {200, 400}, 10);
    frames(15);
    // Degrees per pixel are the field of view over 600: 100 px give 2.5 degrees at 15 and 10
    // degrees at 60. Yaw accumulates, so the second drag is measured from the yaw before it.
    EXPECT_NEAR(look->rotationXtemp, 100 * 15.0f / 600, 0.05);
    camera->field_of_view = 60;
    gun->fovTemp = 60;
    const float before = look->rotationXtemp;
    script().drag({100, 400}, {200, 400}, 10);
    frames(15);
    EXPECT_NEAR(look->rotationXtemp - before, 100 * 60.0f / 600, 0.05);
}

// The view keeps easing after the finger stops or lifts: a quick flick lands where the
// finger put it, and a small correction back is not swallowed.
TEST_F(LookTest, TheViewSettlesWhereTheFingerPutItWithinASecond) {
    const float per_px = camera->field_of_view / 600;
    struct Case {
        const char* what;
        std::vector<float> strokes;  // px, each a 3-frame drag, then the finger lifts
    };
    for (const Case& c : {Case{"quick flick", {120}}, Case{"flick and reversal", {120, -25}},
                          Case{"small corrections", {25, -25, 25, -25, 25, -25, 25}}}) {
        SCOPED_TRACE(c.what);
        // The yaw carries over from case to case, so each one measures from where the last ended.
        // At a field of view of 60 the strokes add 12, 9.5 and 2.5 degrees, 24 in all, which stays
        // clear of the 70-degree limit that would spoil the sums.
        const float start = look->rotationXtemp;
        float want = start;
        for (float px : c.strokes) {
            script().drag({200, 400}, {200 + px, 400}, 3);
            frames(5);
            want += px * per_px;
        }
        // No finger now; within a second the view has followed.
        frames(60);
        EXPECT_NEAR(look->rotationXtemp, want, 0.3);
        EXPECT_NEAR(look->rotationX, look->rotationXtemp, 0.05);
        const engine::Vec3 f = player->transform().forward();
        const engine::Vec3 expect =
            engine::Quat::euler(0, look->rotationX, 0) * engine::Vec3::forward();
        // A dot product above 0.9999 means the player's real heading is within about 0.8 degrees
        // of rotationX.
        EXPECT_GT(engine::dot(f, expect), 0.9999f);
    }
}

TEST_F(ShootTest, SensitivitySliderShowsHalfTheStoredValueAndStoresWithinLimits) {
    engine::GameObject& s = world->create("SenSlider");
    auto* slider = s.add_component<engine::Slider>();
    engine::GameObject& o = world->create("Settings");
    // Kept inactive until the stored value is written, so that the component starts up with 2 in
    // the preferences and not with the first-use default.
    o.set_active(false);
    auto* sen = o.add_component<game::sensitivity_value>();
    sen->sen_slider = s.ref();

    prefs().set_float("sen_value", 2.0f);
    o.set_active(true);
    frames(1);
    EXPECT_FLOAT_EQ(slider->value(), 1);
    EXPECT_FLOAT_EQ(MouseLook::sensitivity, 2);

    // The slider is set silently and the handler called by hand. Position 0 would store 0, which
    // is raised to the lower limit of 0.1.
    slider->set_value_without_notify(0);
    sen->on_slider_change();
    EXPECT_FLOAT_EQ(prefs().get_float("sen_value"), 0.1f);
    EXPECT_FLOAT_EQ(MouseLook::sensitivity, 0.1f);
}

// No slider is assigned here, so the default has to be written without one.
TEST_F(ShootTest, SensitivityIsWrittenAsOneOnFirstUse) {
    engine::GameObject& o = world->create("Settings");
    o.add_component<game::sensitivity_value>();
    frames(1);
    EXPECT_FLOAT_EQ(prefs().get_float("sen_value"), 1);
    EXPECT_FLOAT_EQ(MouseLook::sensitivity, 1);
}

TEST_F(ShootTest, RoundCounterShowsReadyRoundsAndPlaysTheSpentRound) {
    game::game_data::Instance()->ist_clip_size = 3;
    engine::GameObject& panel = world->create("ClipPanel");
    auto* counter = panel.add_component<game::clip_size_manager>();
    // Slot 0 is an empty placeholder: icons count from 1, so bullets[i] is the i-th round.
    counter->bullets.push_back({});
    std::vector<engine::GameObject*> icons;
    for (int i = 1; i <= 3; ++i) {
        icons.push_back(&world->create("Round", &panel));
        counter->bullets.push_back(icons.back()->ref());
    }
    engine::GameObject& spent = world->create("Spent", &panel);
    spent.set_active(false);
    counter->fired_bullet_anim = spent.ref();
    frames(1);
    // With 2 of 3 rounds ready, icons 1 and 2 stay on, the third goes off and the spent-round
    // object is switched on.
    panel.send_message("set_bullet_active", 2);
    EXPECT_TRUE(icons[0]->active_self());
    EXPECT_TRUE(icons[1]->active_self());
    EXPECT_FALSE(icons[2]->active_self());
    EXPECT_TRUE(spent.active_self());
    panel.send_message("set_bullet_active", 0);
    for (auto* icon : icons)
        EXPECT_FALSE(icon->active_self());
}

// The dial on a canvas of its own: a finger pressed on it is kept from the look until it
// lifts, every gun hears the value its angle gives, and the value stays after the finger.
TEST_F(ShootTest, RadialSliderReservesItsFingerAndZoomsEveryGun) {
    make_player(Kind::BoltAction);
    auto* look = player->add_component<MouseLook>();
    engine::GameObject& spare = world->create("SpareGun");
    spare.set_tag("gun");
    auto* other = spare.add_component<game::Gun>();
    engine::GameObject& canvas = world->create("Canvas");
    canvas.add_component<engine::UiCanvas>();
    engine::GameObject& s = world->create("RadialZoom", &canvas);
    auto* rt = s.add_component<engine::RectTransform>();
    rt->anchored_position = {300, 100};  // (940, 500) on the 1280x800 screen
    rt->size = {200, 200};
    s.add_component<engine::Image>()->color = {0, 0, 0, 0};
    auto* radial = s.add_component<game::radial_slider_zoom>();
    frames(2);
    const float r = 60;
    auto& script = systems->input().script();
    // A quarter turn clockwise from the top: straight right of the centre.
    script.press({940, 500 + r}, 1);
    script.move({940 + r * 0.7071f, 500 + r * 0.7071f}, 1, 1);
    script.move({940 + r, 500}, 1, 2);
    frames(4);
    const float quarter = 90 / game::radial_slider_zoom::kArcDegrees * 100;
    EXPECT_EQ(look->slider_finger_id_not_move, 1);
    EXPECT_NEAR(gun->value_radial_slider, quarter, 0.01f);
    EXPECT_NEAR(other->value_radial_slider, quarter, 0.01f);
    script.release({940 + r, 500}, 1);
    frames(2);
    EXPECT_EQ(look->slider_finger_id_not_move, -1);
    EXPECT_NEAR(gun->value_radial_slider, quarter, 0.01f);
    EXPECT_NEAR(radial->_value, quarter, 0.01f);
    // A touch elsewhere is not the dial's.
    script.tap({300, 300}, 2);
    frames(3);
    EXPECT_NEAR(gun->value_radial_slider, quarter, 0.01f);
}

}  // namespace
}  // namespace gametest
