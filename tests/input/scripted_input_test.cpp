// Scripted input and the input system in the frame.

#include "platform/input/scripted_input.h"

#include <gtest/gtest.h>

#include "platform/input/input_system.h"
#include "platform/scene/log.h"

namespace engine {
namespace {

constexpr float kStep = 1.0f / 60.0f;

class Scripted : public ::testing::Test {
  protected:
    void SetUp() override {
        Screen::width = 1280;
        Screen::height = 800;
        Input::instance().reset();
        Log::clear();
        Log::set_echo(false);
    }
    void TearDown() override {
        Log::set_echo(true);
        ScriptedInput::set_widget_locator(nullptr);
    }
    Input& in = Input::instance();
};

TEST_F(Scripted, TapPressesOnOneFrameAndReleasesOnTheNextAtTheSamePoint) {
    World w;
    InputSystem sys(w);
    sys.script().tap({200, 300}, 2);
    w.step(kStep);
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).finger_id, 2);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.touch(0).position, Vec2(200, 300));  // the same coordinates the game reads
    w.step(kStep);
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    w.step(kStep);
    EXPECT_EQ(in.touch_count(), 0);
    EXPECT_TRUE(sys.script().idle());
}

TEST_F(Scripted, DragMovesInEvenStepsAndCanStartLater) {
    ScriptedInput script(&in);
    script.drag({100, 100}, {160, 130}, 3, 0, 2);
    std::vector<TouchPhase> phases;
    std::vector<Vec2> points;
    for (int frame = 0; frame < 8; ++frame) {
        script.pump();
        in.begin_frame();
        if (in.touch_count() == 1) {
            phases.push_back(in.touch(0).phase);
            points.push_back(in.touch(0).position);
        } else {
            EXPECT_TRUE(frame < 2 || frame > 6) << frame;
        }
    }
    ASSERT_EQ(phases.size(), 5u);
    EXPECT_EQ(phases.front(), TouchPhase::Began);
    EXPECT_EQ(phases[1], TouchPhase::Moved);
    EXPECT_EQ(phases.back(), TouchPhase::Ended);
    EXPECT_EQ(points[0], Vec2(100, 100));
    EXPECT_EQ(points[1], Vec2(120, 110));
    EXPECT_EQ(points[3], Vec2(160, 130));
}

TEST_F(Scripted, TapObjectUsesTheLocatorAndRefusesWhatIsNotThere) {
    World w;
    InputSystem sys(w);
    w.create("Canvas");
    GameObject& hidden = w.create("Hidden");
    hidden.set_active(false);

    EXPECT_FALSE(sys.script().tap_object("Nowhere/Button"));
    EXPECT_TRUE(Log::contains("no active object at \"Nowhere/Button\""));
    EXPECT_FALSE(sys.script().tap_object("Hidden"));
    // Without a UI to find widgets, an existing object has no place on screen.
    EXPECT_FALSE(sys.script().tap_object("Canvas"));
    EXPECT_TRUE(Log::contains("has no widget on screen"));

    ScriptedInput::set_widget_locator([](const GameObject&, Vec2& c) {
        c = {640, 50};
        return true;
    });
    EXPECT_TRUE(sys.script().tap_object("Canvas", 1));
    w.step(kStep);
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).position, Vec2(640, 50));
    EXPECT_EQ(in.touch(0).finger_id, 1);
}

}  // namespace
}  // namespace engine
