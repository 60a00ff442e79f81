// The animator: transitions on bools, float thresholds and exit times, any-state
// transitions, what the state queries read during and after a blend, broken controllers,
// time scale and speed, and scene files with the content's controller.

#include <string>

#include "anim_fixture.h"

namespace animtest {
namespace {

// "still" holds Arm at x 0 and Hand at 0 degrees, "moved" at x 2 and 90 degrees.
const char* kMachine = R"({
  "parameters": [ {"name": "go", "type": "bool"},
                  {"name": "pace", "type": "float", "default": 0},
                  {"name": "dead", "type": "bool"} ],
  "states": [ {"name": "idle", "tag": "calm", "clip": "still"},
              {"name": "walk", "tag": "moving", "clip": "moved"},
              {"name": "run", "tag": "moving", "clip": "moved", "speed": 2},
              {"name": "shoot", "tag": "firing", "clip": "fire"},
              {"name": "patrol", "tag": "calm", "clip": "still"},
              {"name": "death", "tag": "dead", "clip": "fire", "loop": false} ],
  "default_state": "idle",
  "transitions": [
    {"from": "idle", "to": "walk", "conditions": [{"param": "go", "is": true}]},
    {"from": "walk", "to": "run", "conditions": [{"param": "pace", "greater": 0.5}]},
    {"from": "run", "to": "walk", "conditions": [{"param": "pace", "less": 0.5}]},
    {"from": "walk", "to": "idle", "duration": 0.5, "conditions": [{"param": "go", "is": false}]},
    {"from": "shoot", "to": "idle", "exit_time": 1},
    {"from": "patrol", "to": "walk", "exit_time": 0.5,
     "conditions": [{"param": "go", "is": true}]} ],
  "any_state_transitions": [
    {"to": "death", "duration": 0.2, "conditions": [{"param": "dead", "is": true}]} ],
  "clips": [
    {"name": "still", "length": 1, "wrap": "loop",
     "tracks": [{"path": "Arm", "position": [[0, 0, 0, 0]]},
                {"path": "Arm/Hand", "rotation": [[0, 0, 0, 0]]}]},
    {"name": "moved", "length": 1, "wrap": "loop",
     "tracks": [{"path": "Arm", "position": [[0, 2, 0, 0]]},
                {"path": "Arm/Hand", "rotation": [[0, 0, 90, 0]]}]},
    {"name": "fire", "length": 0.5, "wrap": "once",
     "tracks": [{"path": "Arm", "position": [[0, 0, 0, 0], [0.5, 0, 1, 0]]}]} ]
})";

// Each test gets an animator on the root running the controller above, whose clips come from the
// same source text. Tests set parameters or call play(), step the world, then read the state back.
class StateMachine : public AnimTest {
  protected:
    // The base set-up clears the library and creates the root, so both the source and the animator
    // have to be added after it.
    void SetUp() override {
        AnimTest::SetUp();
        ClipLibrary::instance().add_source("machine", kMachine);
        anim = root->add_component<Animator>();
        anim->controller = "machine";  // read on first use
    }
    // Name of the current state. During a blend that is still the source; the target is read
    // through next_state_info().
    std::string state() const { return anim->current_state_info().name.str(); }
    Animator* anim = nullptr;
};

// No frame has run here: the first query is enough to read the controller, enter the default state
// and fill in the parameter defaults. "go" has no default in the text and reads false.
TEST_F(StateMachine, StartsInTheDefaultStateWithParameterDefaults) {
    EXPECT_TRUE(anim->has_controller());
    EXPECT_EQ(state(), "idle");
    EXPECT_TRUE(anim->current_state_info().is_tag("calm"));
    EXPECT_FALSE(anim->get_bool("go"));
    EXPECT_FLOAT_EQ(anim->get_float("pace"), 0.0f);
    EXPECT_FALSE(anim->is_in_transition());
    EXPECT_FALSE(anim->next_state_info().valid());
    EXPECT_FALSE(anim->current_state_info(1).valid());  // only layer 0 exists
}

// The idle to walk transition has no duration, so it is a cut: state and pose both change within
// one step, with no blend in between.
TEST_F(StateMachine, BoolTransitionCutsOnTheNextFrame) {
    run_frames(3);
    anim->set_bool("go", true);
    EXPECT_EQ(state(), "idle");  // parameters act when the machine steps
    world.step(kStep);
    EXPECT_EQ(state(), "walk");
    EXPECT_TRUE(anim->current_state_info().is_tag("moving"));
    EXPECT_FALSE(anim->is_in_transition());
    // The frame that makes the cut gives the new state no time of its own. It begins at exactly 0
    // and reaches kStep one frame later.
    EXPECT_FLOAT_EQ(anim->current_state_info().normalized_time, 0.0f);
    EXPECT_NEAR(arm_pos().x, 2.0f, 1e-5f);
    world.step(kStep);
    EXPECT_NEAR(anim->current_state_info().normalized_time, kStep, 1e-6f);
}

TEST_F(StateMachine, FloatThresholdsAreStrict) {
    anim->set_bool("go", true);
    world.step(kStep);
    ASSERT_EQ(state(), "walk");
    struct Case {
        float pace;
        const char* expect;
    };
    // "run" above 0.5, back to "walk" below it: 0.5 itself keeps either.
    const Case cases[] = {{0.4f, "walk"}, {0.5f, "walk"},  {0.51f, "run"},
                          {0.5f, "run"},  {0.49f, "walk"}, {0.6f, "run"}};
    // The order of the cases matters, as each starts in the state the previous one left. That is
    // how 0.5 gets tested from both sides: first from "walk", then from "run". The value is exact
    // in binary, so the comparison really meets equality.
    for (const Case& c : cases) {
        anim->set_float("pace", c.pace);
        run_frames(2);
        EXPECT_EQ(state(), c.expect) << "pace " << c.pace;
    }
}

// "fire" lasts 0.5 s, so a frame adds 1/30 to the normalised time and the exit at 1 comes after
// about 30 frames. The transition has no conditions: the exit time alone opens it.
TEST_F(StateMachine, ExitTimeLeavesAOnceStateAtItsEnd) {
    anim->play("shoot");
    float before = 0;
    int frames = 0;
    while (state() == "shoot" && frames < 100) {
        // Read ahead of each step, so after the loop it holds the last time seen while still in
        // "shoot". One more frame must carry that value to 1.
        before = anim->current_state_info().normalized_time;
        world.step(kStep);
        ++frames;
    }
    EXPECT_EQ(state(), "idle");
    EXPECT_LT(before, 1.0f);  // left in the frame it reached 1
    EXPECT_GE(before + kStep / 0.5f, 1.0f - 1e-4f);
    EXPECT_NEAR(frames, 30, 1);
}

// An exit time below 1 on a looping state is a moment in each pass, not a threshold that stays
// open once crossed. With "go" set at 0.7, after this pass's 0.5, the machine has to wait until
// 1.5.
TEST_F(StateMachine, ExitTimeBelowOneOnALoopOpensOncePerLoop) {
    anim->play("patrol");
    run_frames(42);  // normalised 0.7: past this loop's exit point
    anim->set_bool("go", true);
    float before = 0;
    int frames = 0;
    while (state() == "patrol" && frames < 200) {
        before = anim->current_state_info().normalized_time;
        world.step(kStep);
        ++frames;
    }
    ASSERT_EQ(state(), "walk");
    // Together the two bounds place the exit in the frame that crosses 1.5: the last time seen in
    // "patrol" lies between 1.5 - kStep and 1.5.
    EXPECT_LT(before, 1.5f);  // waited for the next loop's 0.5
    EXPECT_GE(before + kStep, 1.5f - 1e-4f);
}

// Follows one walk to idle blend of 0.5 s, which is 30 frames. Until the last of them the source
// stays the current state and the target is the next one; then the target takes over and there is
// no next state.
TEST_F(StateMachine, StateInfoDuringAndAfterACrossFade) {
    anim->set_bool("go", true);
    world.step(kStep);
    run_frames(30);
    ASSERT_EQ(state(), "walk");
    const float walk_before = anim->current_state_info().normalized_time;
    anim->set_bool("go", false);
    world.step(kStep);  // the 0.5 s blend to idle begins in this frame
    ASSERT_TRUE(anim->is_in_transition());
    run_frames(15);  // 0.25 s into the blend

    AnimatorStateInfo cur = anim->current_state_info();
    AnimatorStateInfo next = anim->next_state_info();
    EXPECT_TRUE(cur.is_name("walk"));  // still the source
    EXPECT_TRUE(cur.is_tag("moving"));
    EXPECT_FALSE(cur.is_tag("calm"));
    // Sixteen steps, not fifteen: the source also advances in the frame that begins the blend. The
    // target enters at 0 in that frame, so it has only 15 steps, or 0.25, behind it.
    EXPECT_NEAR(cur.normalized_time, walk_before + 16 * kStep, 1e-4f);  // keeps advancing
    EXPECT_TRUE(next.is_name("idle"));
    EXPECT_TRUE(next.is_tag("calm"));
    EXPECT_NEAR(next.normalized_time, 0.25f, 1e-4f);
    // 0.25 s of a 0.5 s blend. The pose follows the same share: half of x 2 and x 0 is 1, half of
    // 90 and 0 degrees is 45.
    EXPECT_NEAR(anim->transition_progress(), 0.5f, 1e-3f);
    EXPECT_NEAR(arm_pos().x, 1.0f, 1e-3f);  // half of each pose
    EXPECT_NEAR(yaw_of(hand_rot()), 45.0f, 0.1f);

    run_frames(15);  // the blend ends
    cur = anim->current_state_info();
    EXPECT_TRUE(cur.is_name("idle"));
    EXPECT_TRUE(cur.is_tag("calm"));
    // The target is not restarted when it becomes current. It keeps the 30 frames it ran as the
    // next state, and six more take it to 0.6.
    EXPECT_NEAR(cur.normalized_time, 0.5f, 1e-4f);  // the blend's time counts
    EXPECT_FALSE(anim->is_in_transition());
    EXPECT_FALSE(anim->next_state_info().valid());
    EXPECT_NEAR(arm_pos().x, 0.0f, 1e-4f);
    run_frames(6);
    EXPECT_NEAR(anim->current_state_info().normalized_time, 0.6f, 1e-4f);
}

TEST_F(StateMachine, AnyStateTransitionsLeaveEveryStateButNotTheirTarget) {
    struct Case {
        const char* from;
        bool go;
        float pace;  // parameters that keep the state where it is
    };
    // Each row keeps the ordinary transitions out of that state shut: "walk" needs "go" true,
    // "run" needs a pace that is not below 0.5, and "idle" and "patrol" need "go" false. Only
    // "dead" can then move the machine.
    const Case cases[] = {{"idle", false, 0},
                          {"walk", true, 0},
                          {"run", true, 1},
                          {"shoot", false, 0},
                          {"patrol", false, 0}};
    for (const Case& c : cases) {
        // "dead" is still true from the previous row. Left set, it would pull the machine out of
        // the new state in the step before the ASSERT.
        anim->set_bool("dead", false);
        anim->set_bool("go", c.go);
        anim->set_float("pace", c.pace);
        // The previous row ended in "death", which has no transition out of it, so only play() can
        // bring the machine back.
        anim->play(c.from);
        world.step(kStep);
        ASSERT_TRUE(anim->current_state_info().is_name(c.from));
        anim->set_bool("dead", true);
        world.step(kStep);
        EXPECT_TRUE(anim->is_in_transition()) << c.from;
        EXPECT_TRUE(anim->next_state_info().is_tag("dead")) << c.from;
        // The blend into "death" takes 0.2 s, exactly 12 frames, after which the target is the
        // current state.
        run_frames(12);
        EXPECT_TRUE(anim->current_state_info().is_name("death")) << c.from;
    }
    // Once there it is not restarted by its own any-state transition.
    run_frames(30);
    EXPECT_FALSE(anim->is_in_transition());
    // "dead" is still true, yet "death" has run 12 + 30 frames, 0.7 s of a 0.5 s clip, so its time
    // is about 1.4. A restart would have put it back to 0; since it does not loop, it holds the
    // last pose.
    EXPECT_GT(anim->current_state_info().normalized_time, 1.0f);  // and holds past its end
}

// A running blend cannot be interrupted, not even by an any-state transition whose condition
// already holds. The parameter stays set, so the transition is taken as soon as the blend is over.
TEST_F(StateMachine, ABlendRunsToItsEndBeforeTheNextTransition) {
    anim->set_bool("go", true);
    run_frames(3);
    anim->set_bool("go", false);
    world.step(kStep);  // walk to idle, 0.5 s
    anim->set_bool("dead", true);
    // One frame short of the 30 that the 0.5 s blend needs.
    run_frames(29);
    EXPECT_TRUE(anim->next_state_info().is_name("idle"));
    run_frames(2);  // the blend is over; the any-state transition starts from idle
    EXPECT_TRUE(anim->current_state_info().is_name("idle"));
    EXPECT_TRUE(anim->next_state_info().is_name("death"));
}

// With "to_self" the any-state transition may fire from its own target, so while "hit" holds, each
// step cuts to "flinch" again and the time stays at 0. Once "hit" is cleared, the time adds up:
// ten frames give 10/60.
TEST_F(StateMachine, AnyStateToSelfRestartsWhileItsConditionHolds) {
    ClipLibrary::instance().add_source("twitch", R"({
      "parameters": [{"name": "hit", "type": "bool"}],
      "states": [{"name": "a", "length": 1}, {"name": "flinch", "length": 1}],
      "any_state_transitions": [{"to": "flinch", "to_self": true,
                                 "conditions": [{"param": "hit", "is": true}]}]})");
    // Replaces the fixture's controller; "hit" and the two states exist only in this one. The
    // states have no clip, just a length for the time to be measured against.
    anim->set_controller("twitch");
    anim->set_bool("hit", true);
    run_frames(10);
    EXPECT_TRUE(anim->current_state_info().is_name("flinch"));
    EXPECT_FLOAT_EQ(anim->current_state_info().normalized_time, 0.0f);
    anim->set_bool("hit", false);
    run_frames(10);
    EXPECT_NEAR(anim->current_state_info().normalized_time, 10 * kStep, 1e-5f);
}

TEST_F(StateMachine, PlayJumpsAndEndsABlend) {
    anim->set_bool("go", true);
    run_frames(5);
    anim->set_bool("go", false);
    world.step(kStep);
    ASSERT_TRUE(anim->is_in_transition());
    // Takes effect without a step: the blend is dropped and the state begins at the normalised
    // time given as the second argument.
    anim->play("run", 0.25f);
    EXPECT_FALSE(anim->is_in_transition());
    EXPECT_TRUE(anim->current_state_info().is_name("run"));
    EXPECT_NEAR(anim->current_state_info().normalized_time, 0.25f, 1e-6f);
    // The reported length takes the state's speed into account: a one-second clip at speed 2 lasts
    // 0.5 s, so a frame adds 2 * kStep to the normalised time.
    EXPECT_NEAR(anim->current_state_info().length, 0.5f, 1e-6f);  // speed 2
    anim->set_bool("go", true);
    // Pace is 0 by default, which would send "run" back to "walk" on the next step.
    anim->set_float("pace", 1);
    world.step(kStep);
    EXPECT_NEAR(anim->current_state_info().normalized_time, 0.25f + 2 * kStep, 1e-5f);

    // An unknown state name changes nothing and is logged once, however often it is asked for.
    anim->play("nowhere");
    anim->play("nowhere");
    EXPECT_EQ(Log::count("no state \"nowhere\""), 1u);
    EXPECT_TRUE(anim->current_state_info().is_name("run"));
}

// A frozen machine takes no transitions, even one without an exit time whose condition holds. The
// parameter set meanwhile is kept and acts on the first step after time moves again.
TEST_F(StateMachine, TimeScaleZeroAndSpeedZeroFreezeTheMachine) {
    for (bool by_time_scale : {true, false}) {
        SCOPED_TRACE(by_time_scale ? "time scale 0" : "speed 0");
        // The first pass ends in "walk" with "go" true, so both have to be put back before the
        // second.
        anim->play("idle");
        anim->set_bool("go", false);
        run_frames(6);
        const float t = anim->current_state_info().normalized_time;
        if (by_time_scale) {
            world.time().time_scale = 0;
        } else {
            anim->speed = 0;
        }
        anim->set_bool("go", true);
        run_frames(30);
        EXPECT_TRUE(anim->current_state_info().is_name("idle"));
        EXPECT_FLOAT_EQ(anim->current_state_info().normalized_time, t);
        world.time().time_scale = 1;
        anim->speed = 1;
        world.step(kStep);
        EXPECT_TRUE(anim->current_state_info().is_name("walk"));
    }
    // The machine cut to "walk" at time 0 in the last step of the loop, so 15 frames at double
    // speed read 2 * 15/60 = 0.5.
    anim->speed = 2;
    run_frames(15);
    EXPECT_NEAR(anim->current_state_info().normalized_time, 0.5f, 1e-4f);
}

// Covers a name the controller lacks and a setter of the wrong type. Neither changes a parameter:
// "go" stays false after set_float, so the machine stays in "idle". Each name is logged once over
// the three rounds.
TEST_F(StateMachine, UnknownParametersAreLoggedOnceAndIgnored) {
    for (int i = 0; i < 3; ++i) {
        anim->set_bool("jump", true);
        anim->set_float("go", 2.0f);  // a bool, not a float
        EXPECT_FALSE(anim->get_bool("jump"));
        run_frames(1);
    }
    EXPECT_EQ(Log::count("\"jump\""), 1u);
    EXPECT_EQ(Log::count("\"go\""), 1u);
    EXPECT_FALSE(anim->get_bool("go"));
    EXPECT_TRUE(anim->current_state_info().is_name("idle"));
}

TEST_F(StateMachine, BrokenControllersAreLoggedAndLeaveAnInertAnimator) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: no such file
        const char* fault;
    };
    // `fault` is a fragment the log line must contain. The number rows differ in where they fail:
    // 1e400 is beyond a double and already refused as JSON, while 1e39 parses as a double but is
    // above the largest float, about 3.4e38.
    const Case cases[] = {
        {"nofile", nullptr, "cannot open"},
        {"notjson", "{ \"states\": [", "not JSON"},
        {"nostates", R"({"states": []})", "at least one state"},
        {"badparam", R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a",
            "conditions": [{"param": "ghost", "is": true}]}]})",
         "unknown parameter \"ghost\""},
        {"badstate", R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "b",
            "exit_time": 1}]})",
         "unknown state \"b\""},
        {"bare", R"({"states": [{"name": "a"}, {"name": "b"}],
            "transitions": [{"from": "a", "to": "b"}]})",
         "needs conditions or an exit time"},
        {"wrongtest", R"({"parameters": [{"name": "f", "type": "bool"}], "states": [{"name": "a"}],
            "any_state_transitions": [{"to": "a", "conditions": [{"param": "f", "less": 1}]}]})",
         "\"f\" is a bool"},
        {"twice", R"({"states": [{"name": "a"}, {"name": "a"}]})", "given twice"},
        {"typo", R"({"states": [{"name": "a", "lenght": 2}]})", "unknown field \"lenght\""},
        {"badtype", R"({"parameters": [{"name": "n", "type": "int"}], "states": [{"name": "a"}]})",
         "\"bool\" or \"float\""},
        {"clipfile", R"({"name": "x", "length": 1})", "not a controller"},
        {"overflow", R"({"states": [{"name": "a", "speed": 1e400}]})", "not JSON"},
        {"floatrange", R"({"states": [{"name": "a", "speed": 1e39}]})", "number out of range"},
        {"keyrange", R"({"states": [{"name": "a", "clip": "c"}], "clips": [{"name": "c",
            "tracks": [{"path": "Arm", "position": [[0, 0, 1e39, 0]]}]}]})",
         "number out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a line from an earlier row could satisfy the checks of a later one.
        Log::clear();
        const std::string file = std::string("broken_") + c.name;
        // A row without text registers no source, so the lookup falls through to a file that
        // cannot be opened.
        if (c.text) ClipLibrary::instance().add_source(file, c.text);
        anim->set_controller(file);
        EXPECT_TRUE(Log::contains(c.fault)) << last_line();
        EXPECT_TRUE(Log::contains(file)) << last_line();
        // A failed read does not keep the controller that worked before. "idle" and "go" are valid
        // names in the fixture's machine, so the empty answers below show that it is gone and that
        // calls on an animator without a controller do nothing.
        EXPECT_FALSE(anim->has_controller());
        anim->set_bool("go", true);
        anim->play("idle");
        run_frames(3);
        EXPECT_FALSE(anim->current_state_info().valid());
        EXPECT_FALSE(anim->is_in_transition());
        EXPECT_FALSE(anim->get_bool("go"));
    }
    // Each fault is reported once however many animators use the file.
    Log::clear();
    for (int i = 0; i < 3; ++i) {
        auto* other = world.create("extra").add_component<Animator>();
        other->set_controller("broken_bare");
    }
    run_frames(1);
    // The count is 0, not 1: the table already had this file's fault reported, and the failure is
    // remembered for later animators even though the log was cleared.
    EXPECT_EQ(Log::count("broken_bare"), 0u);
}

// The missing clip is logged when the controller is set but does not make it invalid. State "a"
// runs on its own length of 0.5 s and leaves at its end after about 30 frames; the 31st allows for
// rounding.
TEST_F(StateMachine, AStateWhoseClipIsMissingStillRuns) {
    ClipLibrary::instance().add_source("gappy", R"({
      "states": [{"name": "a", "clip": "absent_clip", "length": 0.5},
                 {"name": "b", "length": 2}],
      "transitions": [{"from": "a", "to": "b", "exit_time": 1}]})");
    anim->set_controller("gappy");
    EXPECT_TRUE(Log::contains("absent_clip"));
    EXPECT_TRUE(anim->has_controller());
    run_frames(31);
    EXPECT_TRUE(anim->current_state_info().is_name("b"));  // the state kept its own length
}

// A controller that does not read refuses the scene or template naming it when the file is
// read, with one line naming the file, the field and the controller's fault.
TEST_F(StateMachine, AFileNamingABrokenControllerIsRefusedAtLoad) {
    // One source for each way a controller can fail to read: broken JSON, a wrong field, and a
    // clip file in a controller's place. The fourth case below has no source at all.
    ClipLibrary::instance().add_source("bad_json", "{\"states\": [");
    ClipLibrary::instance().add_source("bad_field", R"({"states": [{"name": "a", "lenght": 1}]})");
    ClipLibrary::instance().add_source("a_clip", R"({"name": "x", "length": 1})");
    struct Case {
        const char* controller;
        const char* fault;
    };
    const Case cases[] = {
        {"bad_json", "animations/bad_json.json: not JSON"},
        {"bad_field", "animations/bad_field.json: state 0: unknown field \"lenght\""},
        {"a_clip", "animations/a_clip.json is a clip file, not a controller"},
        {"no_such_machine", "no_such_machine.json: cannot open"},
    };
    for (const Case& c : cases) {
        for (bool as_template : {false, true}) {
            SCOPED_TRACE(std::string(c.controller) + (as_template ? " (template)" : ""));
            // The object's text is built around the controller's name: the first raw string ends
            // just after the opening quote of the "controller" value, and the last one begins with
            // its closing quote.
            const std::string object = R"({"name": "Rig", "components": [{"type": "Animator",
                "controller": ")" + std::string(c.controller) +
                                       R"("}]})";
            // Cleared for each attempt, since exactly one line is expected from each. The second
            // attempt with the same controller has to report the fault again, so a refused load
            // always gives its reason.
            Log::clear();
            if (as_template) {
                world.scenes().add_template_source("rig", object);
                EXPECT_EQ(world.scenes().instantiate("rig", {}, Quat::identity()), nullptr);
            } else {
                world.scenes().add_scene_source("rigged", R"({"objects": [)" + object + "]}");
                EXPECT_FALSE(world.scenes().load_now("rigged"));
            }
            // Up to ten lines are fetched so that surplus ones show up in the size check. That
            // check is an ASSERT because lines[0] is read right after it.
            auto lines = Log::last(10);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("field \"Animator.controller\": "), std::string::npos)
                << lines[0];
            EXPECT_NE(lines[0].find(c.fault), std::string::npos) << lines[0];
            // The refusal comes before anything is built, so no half-made "Rig" is left in the
            // world.
            EXPECT_EQ(world.find("Rig"), nullptr);
        }
    }
}

// Walks the soldier from the content directory through idle, walk, run and dead, setting the
// parameters its controller asks for. Each wait leaves time for the blend into the next state to
// finish before the current state is read.
TEST_F(StateMachine, SceneFileAttachesTheContentSoldier) {
    world.scenes().add_scene_source("yard", R"({"objects": [
        {"name": "Soldier", "tag": "enemy_soldier",
         "components": [{"type": "Animator", "controller": "test_soldier", "speed": 1}],
         "children": [{"name": "Hips", "position": [0, 1, 0], "children": [
             {"name": "Spine", "children": [{"name": "Arm_R"}]},
             {"name": "Leg_L"}, {"name": "Leg_R"}]}]}]})");
    ASSERT_TRUE(world.scenes().load_now("yard"));
    auto* a = world.find_with_tag("enemy_soldier")->get_component<Animator>();
    ASSERT_NE(a, nullptr);
    GameObject* leg = world.find("Soldier/Hips/Leg_L");
    ASSERT_NE(leg, nullptr);
    run_frames(2);
    EXPECT_TRUE(a->current_state_info().is_tag("idle_tag"));
    a->set_bool("running", true);
    run_seconds(0.3f);
    EXPECT_TRUE(a->current_state_info().is_name("walk_state"));
    // Shows that the walk clip reaches a nested part: the scene gives the leg no rotation, so a
    // turn of more than one degree has to come from the animator.
    EXPECT_GT(std::abs(wrap_angle(leg->transform().local_euler_angles().x)), 1.0f);
    a->set_float("mover_speed", 0.2f);
    run_seconds(0.2f);
    EXPECT_TRUE(a->current_state_info().is_name("run_state"));
    a->set_bool("dead", true);
    run_seconds(1.5f);
    EXPECT_TRUE(a->current_state_info().is_tag("dead_tag"));
    GameObject* hips = world.find("Soldier/Hips");
    // The scene puts the hips at y 1, so 0.2 comes from the dead state's pose, which must have
    // settled within the 1.5 s.
    EXPECT_NEAR(hips->transform().local_position().y, 0.2f, 1e-3f);
    // No complaint about the animator or about the controller file may have been logged during the
    // whole run.
    EXPECT_FALSE(Log::contains("Animator on"));
    EXPECT_FALSE(Log::contains("animations/"));
}

}  // namespace
}  // namespace animtest
