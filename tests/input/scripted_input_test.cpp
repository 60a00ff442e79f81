// Scripted input and the input system in the frame.

#include "platform/input/scripted_input.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/input/input_script.h"
#include "platform/input/input_system.h"
#include "platform/scene/log.h"

namespace engine {
namespace {

// Feeds made-up input through the same path as real input and checks the touches and keys a game
// would read. ScriptedInput queues taps and drags and hands them on as events when pumped; Input
// then turns those into the frame's touches. ScriptPlayer sits on top: it takes steps parsed from
// JSON text and fires each at its frame or game second. It takes its turn after the world has
// stepped, so what it fires is seen on the following frame. The Input instance, the log and the
// widget locator are shared by all tests, so the fixture resets them.
constexpr float kStep = 1.0f / 60.0f;

class Scripted : public ::testing::Test {
  protected:
    void SetUp() override {
        Screen::width = 1280;
        Screen::height = 800;
        // Input is a single shared instance, so a touch or key left over from an earlier test
        // would show up in this one.
        Input::instance().reset();
        Log::clear();
        Log::set_echo(false);
    }
    void TearDown() override {
        Log::set_echo(true);
        // The locator is static and would outlive the test that set it; the tap_object test relies
        // on starting without one.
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
    // The script is idle only once the release has been delivered too, not just the press.
    EXPECT_TRUE(sys.script().idle());
}

TEST_F(Scripted, DragMovesInEvenStepsAndCanStartLater) {
    ScriptedInput script(&in);
    // Three moves with finger 0 after a delay of two frames. Frames 0 and 1 are empty, frame 2
    // presses at (100, 100), frames 3 to 5 move by (20, 10) each, frame 6 releases and frame 7 is
    // empty again.
    script.drag({100, 100}, {160, 130}, 3, 0, 2);
    std::vector<TouchPhase> phases;
    std::vector<Vec2> points;
    for (int frame = 0; frame < 8; ++frame) {
        // No world runs here, so the test does the frame's work itself. Pump has to come first,
        // because begin_frame builds the touches from the events that have arrived by then.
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
    // An inactive object is refused just as a missing one is.
    EXPECT_FALSE(sys.script().tap_object("Hidden"));
    // Without a UI to find widgets, an existing object has no place on screen.
    EXPECT_FALSE(sys.script().tap_object("Canvas"));
    EXPECT_TRUE(Log::contains("has no widget on screen"));

    // Stands in for the UI: it puts every object at one point and returns true to say that a
    // widget was found.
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

// ---- replay scripts ----

TEST_F(Scripted, AScriptThatIsNotAListOfWellFormedStepsIsRefusedWithItsReason) {
    struct Case {
        const char* text;
        // Only a part of the expected message; it is searched for inside the error text.
        const char* reason;
    };
    for (const Case c : {
             Case{"", "not JSON"},
             {"[{\"frame\": 1,", "not JSON"},
             {"\xff\xfe", "not JSON"},
             {"{\"frame\": 1, \"tap\": [1, 1]}", "not a list"},
             {"[3]", "step 1: not an object"},
             {"[{\"tap\": [1, 1]}]", "step 1: wants one of \"frame\" and \"time\""},
             {"[{\"frame\": 1, \"time\": 1, \"tap\": [1, 1]}]", "one of \"frame\" and \"time\""},
             {"[{\"frame\": 1}]", "wants one of \"tap\", \"drag\" and \"key\""},
             {"[{\"frame\": 1, \"tap\": [1, 1], \"key\": \"A\"}]", "one of \"tap\""},
             {"[{\"frame\": -1, \"tap\": [1, 1]}]", "\"frame\" wants"},
             {"[{\"frame\": 1.5, \"tap\": [1, 1]}]", "\"frame\" wants"},
             {"[{\"frame\": 18446744073709551615, \"tap\": [1, 1]}]", "\"frame\" wants"},
             {"[{\"time\": -0.5, \"tap\": [1, 1]}]", "\"time\" wants"},
             {"[{\"time\": \"2\", \"tap\": [1, 1]}]", "\"time\" wants"},
             {"[{\"frame\": 1, \"tap\": \"\"}]", "scene path"},
             {"[{\"frame\": 1, \"tap\": [1281, 5]}]", "inside 1280x800"},
             {"[{\"frame\": 1, \"tap\": [5, -1]}]", "inside 1280x800"},
             {"[{\"frame\": 1, \"tap\": [5]}]", "inside 1280x800"},
             {"[{\"frame\": 1, \"drag\": [[0, 0]]}]", "\"drag\" wants"},
             {"[{\"frame\": 1, \"drag\": [[0, 0], [0, 0]], \"frames\": 0}]", "\"frames\" wants"},
             {"[{\"frame\": 1, \"tap\": [1, 1], \"frames\": 3}]", "belongs to a drag"},
             {"[{\"frame\": 1, \"tap\": [1, 1], \"finger\": 10}]", "\"finger\" wants"},
             {"[{\"frame\": 1, \"key\": \"Esc\"}]", "\"key\" wants a key name"},
             {"[{\"frame\": 1, \"key\": \"A\", \"finger\": 1}]", "a key has no finger"},
             {"[{\"frame\": 1, \"tap\": [1, 1]}, {\"frame\": 2, \"tapp\": [1, 1]}]",
              "step 2: unknown field \"tapp\""},
         }) {
        SCOPED_TRACE(c.text);
        // Starts with one step in it, so the check for an empty list proves that a refused script
        // clears the output and does not leave old steps behind.
        std::vector<ScriptStep> steps(1);
        std::string error;
        EXPECT_FALSE(parse_input_script(c.text, steps, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(steps.empty());
    }
}

// Names are matched by exact case, so "a" is unknown while "A" is a key; the empty name is unknown
// too.
TEST_F(Scripted, KeysAreNamedAsTheyAreWritten) {
    EXPECT_EQ(key_from_name("Escape"), Key::Escape);
    EXPECT_EQ(key_from_name("A"), Key::A);
    EXPECT_EQ(key_from_name("Z"), Key::Z);
    EXPECT_EQ(key_from_name("7"), Key::Num7);
    EXPECT_EQ(key_from_name("F11"), Key::F11);
    EXPECT_EQ(key_from_name("a"), Key::Unknown);
    EXPECT_EQ(key_from_name(""), Key::Unknown);
}

class ScriptRun : public Scripted {
  protected:
    std::vector<ScriptStep> parse(const char* text) {
        std::vector<ScriptStep> steps;
        std::string error;
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns one.
        EXPECT_TRUE(parse_input_script(text, steps, error)) << error;
        return steps;
    }
    // One frame as the app runs it: the world steps, then the script takes its turn.
    void frame(World& w, ScriptPlayer& p) {
        w.step(kStep);
        p.after_frame(w);
    }
    // Looks at the last 50 log lines only, and a line counts once however often it holds the text.
    int log_lines_with(const std::string& s) {
        int n = 0;
        for (const std::string& l : Log::last(50))
            n += l.find(s) != std::string::npos;
        return n;
    }
};

TEST_F(ScriptRun, StepsFireAtTheirFrameOrGameSecondInReferenceSpaceScaledToTheWindow) {
    Screen::width = 2560;
    Screen::height = 1600;
    World w;
    w.make_current();
    InputSystem sys(w);
    // The list need not be in firing order: the key at frame 2 goes before the tap at 0.1 s, which
    // is about frame 6.
    ScriptPlayer p(parse(R"([{"time": 0.1, "tap": [100, 200], "finger": 1},
                             {"frame": 2, "key": "Space"},
                             {"frame": 10, "drag": [[0, 800], [1280, 0]], "frames": 2}])"));
    frame(w, p);  // frame 1
    EXPECT_EQ(in.touch_count(), 0);
    frame(w, p);  // frame 2: the key goes down for frame 3
    frame(w, p);
    EXPECT_TRUE(in.key_pressed(Key::Space));
    frame(w, p);
    EXPECT_FALSE(in.key_held(Key::Space));  // one frame only
    // The loop ends with the frame on which the tap fires; one more frame is needed before the
    // touch can be read. The small margin absorbs rounding in the summed time.
    while (w.time().time < 0.1 - 1e-9)
        frame(w, p);
    frame(w, p);
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).finger_id, 1);
    // x from the left, y from the top, doubled for a window twice the size.
    EXPECT_EQ(in.touch(0).position, Vec2(200, 1200));
    while (w.time().frame_count < 11)
        frame(w, p);
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.touch(0).position, Vec2(0, 0));
    frame(w, p);
    frame(w, p);
    EXPECT_EQ(in.touch(0).position, Vec2(2560, 1600));
    // Counts steps not yet fired, so it is already 0 although the drag's release is still to come.
    EXPECT_EQ(p.remaining(), 0u);
}

TEST_F(ScriptRun, AMissingObjectIsOneLineAndTheScriptGoesOn) {
    World w;
    w.make_current();
    InputSystem sys(w);
    ScriptedInput::set_widget_locator([](const GameObject&, Vec2& c) {
        c = {50, 60};
        return true;
    });
    w.create("Canvas");
    ScriptPlayer p(parse(R"([{"frame": 1, "tap": "Canvas/Gone"},
                             {"frame": 1, "tap": "Canvas"}])"));
    frame(w, p);
    EXPECT_EQ(log_lines_with("script step 1: no active object at \"Canvas/Gone\""), 1);
    // The log was cleared in SetUp, so one line in all means that the second step succeeded
    // without a word.
    EXPECT_EQ(Log::last(5).size(), 1u);
    frame(w, p);
    ASSERT_EQ(in.touch_count(), 1);  // step 2 still tapped its object
    EXPECT_EQ(in.touch(0).position, Vec2(50, 60));
}

TEST_F(ScriptRun, StepsPastTheEndOfTheRunAreLoggedOnce) {
    World w;
    w.make_current();
    ScriptPlayer p(parse(R"([{"frame": 1, "tap": [1, 1]},
                             {"frame": 500, "tap": [1, 1]},
                             {"time": 100, "key": "A"}])"));
    // Five frames are about 0.083 s, so neither frame 500 nor second 100 is reached.
    for (int i = 0; i < 5; ++i)
        frame(w, p);
    p.finish();
    // The second call must add nothing, as the count of 1 below shows.
    p.finish();
    EXPECT_EQ(log_lines_with("script: 2 step(s) past the end of the run, from step 2 at frame 500"),
              1);

    // The world is already past frame 0, and the step still fires on the player's first turn: a
    // step is due from its frame on, not only on it.
    ScriptPlayer all_ran(parse(R"([{"frame": 0, "tap": [1, 1]}])"));
    Log::clear();
    frame(w, all_ran);
    all_ran.finish();
    EXPECT_EQ(log_lines_with("script"), 0);
}

}  // namespace
}  // namespace engine
