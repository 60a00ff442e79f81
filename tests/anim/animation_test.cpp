// The clip player: default clip, wrap modes and normalised time, cross-fades, missing clips,
// time scale, parts that come and go, and scene files.

#include <cmath>

#include "anim_fixture.h"

namespace animtest {
namespace {

// Adds three one-second looping clips to the shared library on top of the base rig. The base
// fixture clears that library before and after each test, so clips added by one test do not reach
// the next.
class ClipPlayer : public AnimTest {
  protected:
    // The base set-up has to come first: it empties the library, which would wipe clips added
    // earlier, and creates the root that add_player attaches to.
    void SetUp() override {
        AnimTest::SetUp();
        // "still": Arm at x 0, Hand unturned; "moved": Arm at x 2, Hand turned 90 degrees.
        ClipLibrary::instance().add_clip("still", line_clip("still", 0, 0, 0, 0));
        // Both keys of "still" and of "moved" are equal, so their poses do not depend on time and
        // a blend of the two shows nothing but the weights.
        ClipLibrary::instance().add_clip("moved", line_clip("moved", 2, 2, 90, 90));
        // Arm x equals the fraction of the pass played and the yaw is 90 times it, so a pose can
        // be read back as a time: x 0.5 goes with 45 degrees.
        ClipLibrary::instance().add_clip("sweep", line_clip("sweep", 0, 1, 0, 90));
    }
    // The player sits on the root, so the clip paths "Arm" and "Arm/Hand" resolve below it. Its
    // fields are filled in before the first world step, which is when the default clip starts.
    Animation* add_player(std::vector<std::string> clips, bool automatic = true) {
        auto* a = root->add_component<Animation>();
        a->clips = std::move(clips);
        a->play_automatically = automatic;
        return a;
    }
};

// No `clip` is named for the first player, so the first entry of `clips` is the default. The step
// that starts a clip also advances it: 30 frames give x 0.5, not 29/60.
TEST_F(ClipPlayer, PlaysTheDefaultClipAtStartAndDrivesParts) {
    auto* a = add_player({"sweep", "still"});
    run_seconds(0.5f);
    EXPECT_TRUE(a->is_playing("sweep"));
    EXPECT_FALSE(a->is_playing("still"));
    EXPECT_NEAR(arm_pos().x, 0.5f, 1e-3f);
    EXPECT_NEAR(yaw_of(hand_rot()), 45.0f, 0.1f);

    // Without play_automatically nothing moves until asked; "clip" names the default.
    GameObject& r = world.create("Other");
    GameObject& arm2 = world.create("Arm", &r);
    arm2.transform().set_local_position({5, 0, 0});
    auto* b = r.add_component<Animation>();
    b->clips = {"sweep"};
    b->play_automatically = false;
    run_frames(10);
    EXPECT_FALSE(b->is_playing());
    EXPECT_EQ(arm2.transform().local_position(), Vec3(5, 0, 0));
    b->clip = "sweep";
    EXPECT_TRUE(b->play());
    world.step(kStep);
    EXPECT_NEAR(arm2.transform().local_position().x, kStep, 1e-4f);
}

// 90 frames of 1/60 s are 1.5 passes of a one-second clip. A looping state's normalised time keeps
// counting passes (1.5) while the pose uses only the fraction (0.5).
TEST_F(ClipPlayer, NormalisedTimeAndPoseByWrapMode) {
    struct Case {
        WrapMode wrap;
        float normalized;  // after 1.5 passes
        float arm_x;
        bool playing;
    };
    const Case cases[] = {
        {WrapMode::Loop, 1.5f, 0.5f, true},   // half way through the second pass
        {WrapMode::Clamp, 1.5f, 1.0f, true},  // holds the last pose, time runs on
        {WrapMode::Once, 0.0f, 1.0f, false},  // stopped, rewound, last pose kept
    };
    for (const Case& c : cases) {
        const char* name = wrap_mode_name(c.wrap);
        // The clip calls itself "x" but is stored under the wrap mode's name. The player's list
        // and state() go by the library key, not by the clip's own name.
        ClipLibrary::instance().add_clip(name, line_clip("x", 0, 1, 0, 90, c.wrap));
        GameObject& r = world.create(name);
        GameObject& a = world.create("Arm", &r);
        auto* anim = r.add_component<Animation>();
        anim->clips = {name};
        run_frames(90);
        EXPECT_NEAR(anim->state(name).normalized_time(), c.normalized, 1e-3f) << name;
        EXPECT_NEAR(a.transform().local_position().x, c.arm_x, 1e-3f) << name;
        EXPECT_EQ(anim->is_playing(), c.playing) << name;
        world.destroy_immediate(r);
    }
}

// A Once clip must show its final pose for one whole frame while still playing, so code polling
// normalized_time() can catch the end. The step after that stops and rewinds it but leaves the
// pose in place.
TEST_F(ClipPlayer, OnceClipShowsItsEndFrameBeforeStopping) {
    ClipLibrary::instance().add_clip("bolt", line_clip("bolt", 0, 1, 0, 0, WrapMode::Once, 0.5f));
    auto* a = add_player({"bolt"});
    a->state("bolt").speed = 2;  // a quarter of a second
    world.step(kStep);           // starts it
    bool saw_past_09 = false;
    int frames = 1;
    // The frame cap turns a clip that fails to stop into a failed expectation instead of an
    // endless loop.
    while (a->is_playing("bolt") && frames < 100) {
        world.step(kStep);
        ++frames;
        if (a->is_playing("bolt") && a->state("bolt").normalized_time() > 0.9f) saw_past_09 = true;
        // At speed 2 each step adds 2/60 s to a 0.5 s clip, a fifteenth of its length. The time is
        // held at exactly 1 on arrival, with no overshoot.
        if (a->state("bolt").normalized_time() >= 1.0f) {
            EXPECT_FLOAT_EQ(a->state("bolt").normalized_time(), 1.0f);
            EXPECT_TRUE(a->is_playing("bolt"));
            EXPECT_NEAR(arm_pos().x, 1.0f, 1e-5f);
        }
    }
    EXPECT_TRUE(saw_past_09);
    EXPECT_NEAR(frames, 16, 1);  // 15 frames to the end, one more to stop
    EXPECT_FLOAT_EQ(a->state("bolt").normalized_time(), 0.0f);
    EXPECT_NEAR(arm_pos().x, 1.0f, 1e-5f);

    // Played again it starts over; set_normalized_time jumps.
    a->play("bolt");
    a->state("bolt").set_normalized_time(0.5f);
    EXPECT_NEAR(a->state("bolt").time, 0.25f, 1e-6f);
    world.step(kStep);
    // The speed of 2 set earlier survives the stop and the new play, so one step adds 2 * kStep /
    // 0.5, about 0.067.
    EXPECT_NEAR(a->state("bolt").normalized_time(), 0.5f + 2 * kStep / 0.5f, 1e-4f);
}

// Weights ramp linearly and the pose is their weighted mix: 15 of 60 frames give "moved" a weight
// of 0.25, hence x 0.25 * 2 = 0.5 and yaw 0.25 * 90 = 22.5.
TEST_F(ClipPlayer, CrossFadeRampsWeightsAndBlendsThePose) {
    for (bool every_frame : {false, true}) {
        SCOPED_TRACE(every_frame ? "cross_fade called every frame" : "cross_fade called once");
        auto* a = add_player({"still", "moved"});
        world.step(kStep);
        ASSERT_TRUE(a->is_playing("still"));
        a->cross_fade("moved", 1.0f);
        struct Mark {
            int frames;  // since the fade began
            float still_weight, moved_weight, arm_x, yaw;
        };
        const Mark marks[] = {{15, 0.75f, 0.25f, 0.5f, 22.5f},
                              {30, 0.5f, 0.5f, 1.0f, 45.0f},
                              {60, 0.0f, 1.0f, 2.0f, 90.0f}};
        // Counts frames across all the marks, so the inner loop runs 15, then 15 more, then 30.
        int done = 0;
        for (const Mark& m : marks) {
            for (; done < m.frames; ++done) {
                // Repeating the call must not begin the fade anew. Restarted from the weights
                // reached, it would cover a sixtieth of the remaining way each frame and leave
                // "moved" near 0.64 after 60 frames instead of 1.
                if (every_frame) a->cross_fade("moved", 1.0f);
                world.step(kStep);
            }
            EXPECT_NEAR(a->state("still").weight, m.still_weight, 1e-3f) << m.frames;
            EXPECT_NEAR(a->state("moved").weight, m.moved_weight, 1e-3f) << m.frames;
            EXPECT_NEAR(arm_pos().x, m.arm_x, 2e-3f) << m.frames;
            EXPECT_NEAR(yaw_of(hand_rot()), m.yaw, 0.1f) << m.frames;
        }
        EXPECT_FALSE(a->is_playing("still"));  // faded out, so stopped
        EXPECT_TRUE(a->is_playing("moved"));
        EXPECT_FALSE(Log::contains("Animation"));
        // The second pass needs a rig without the first pass's player, which would drive the same
        // Arm. The fixture's three pointers are set again because the old objects are gone.
        world.destroy_immediate(*root);
        root = &world.create("Root");
        arm = &world.create("Arm", root);
        hand = &world.create("Hand", arm);
    }
}

TEST_F(ClipPlayer, CrossFadeBackMidwayStartsFromTheWeightsReached) {
    auto* a = add_player({"still", "moved"});
    world.step(kStep);
    a->cross_fade("moved", 1.0f);
    run_frames(30);  // 0.5 / 0.5
    // The duration covers whatever distance is left, not a full 0 to 1 ramp. From 0.5 to 1 in 0.5
    // s, "still" reaches 0.75 after 15 frames; a fixed rate of 1 per 0.5 s would already have it
    // at 1.
    a->cross_fade("still", 0.5f);
    run_frames(15);  // half of the new fade: each weight moved half way to its goal
    EXPECT_NEAR(a->state("still").weight, 0.75f, 1e-3f);
    EXPECT_NEAR(a->state("moved").weight, 0.25f, 1e-3f);
    run_frames(15);
    EXPECT_FALSE(a->is_playing("moved"));
    EXPECT_NEAR(arm_pos().x, 0.0f, 1e-4f);
}

TEST_F(ClipPlayer, PlayStopsOthersAndKeepsAPlayingClipWhereItIs) {
    auto* a = add_player({"sweep", "moved"});
    run_frames(30);
    // play() acts at once, without waiting for a step: the other clip is stopped and its time goes
    // back to 0.
    a->play("moved");
    EXPECT_FALSE(a->is_playing("sweep"));
    EXPECT_FLOAT_EQ(a->state("sweep").time, 0.0f);
    run_frames(12);
    const float t = a->state("moved").time;
    a->play("moved");  // already playing: goes on
    EXPECT_FLOAT_EQ(a->state("moved").time, t);
    a->rewind("moved");
    EXPECT_FLOAT_EQ(a->state("moved").time, 0.0f);
    EXPECT_TRUE(a->is_playing("moved"));
    a->stop();
    EXPECT_FALSE(a->is_playing());
}

TEST_F(ClipPlayer, MissingClipsAreLoggedOnceAndIgnored) {
    // The missing clip stands first on purpose: it is left out of clip_count(), and the default
    // moves on to "sweep".
    auto* a = add_player({"no_such_clip", "sweep"});
    run_frames(3);
    EXPECT_EQ(Log::count("no_such_clip"), 1u);  // the library's line, at set-up
    EXPECT_EQ(a->clip_count(), 1u);
    EXPECT_TRUE(a->is_playing("sweep"));

    // Three rounds with a frame between them show that the warning is given once per name, not
    // once per call or frame. The cross-fade to a missing clip must also leave "sweep" playing.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(a->play("ghost"));
        a->cross_fade("ghost", 0.2f);
        a->state("ghost").speed = 5;  // a stand-in: harmless
        EXPECT_FALSE(a->is_playing("ghost"));
        run_frames(1);
    }
    EXPECT_EQ(Log::count("\"ghost\""), 1u);
    EXPECT_TRUE(a->is_playing("sweep"));
    // The speed of 5 written above did not stick: asking again gives a state with the default
    // speed.
    EXPECT_FLOAT_EQ(a->state("ghost").speed, 1.0f);
}

TEST_F(ClipPlayer, TimeScaleZeroFreezesClipsAndFades) {
    auto* a = add_player({"sweep", "moved"});
    run_frames(12);
    a->cross_fade("moved", 1.0f);
    run_frames(6);
    const float t = a->state("sweep").normalized_time();
    const float w = a->state("moved").weight;
    const Vec3 pos = arm_pos();
    world.time().time_scale = 0;
    run_frames(60);
    EXPECT_FLOAT_EQ(a->state("sweep").normalized_time(), t);
    EXPECT_FLOAT_EQ(a->state("moved").weight, w);
    EXPECT_EQ(arm_pos(), pos);
    world.time().time_scale = 0.5f;
    // Two frames at half speed add up to one full kStep of clip time.
    run_frames(2);
    EXPECT_NEAR(a->state("sweep").normalized_time(), t + kStep, 1e-5f);
}

TEST_F(ClipPlayer, PartsThatAreMissingOrDestroyedAreFoundLater) {
    Clip c("deep", 1, WrapMode::Loop);
    c.position_key("Arm/Hand/Finger", 0, {0, 3, 0});
    c.position_key("Arm", 0, {1, 0, 0});
    ClipLibrary::instance().add_clip("deep", std::move(c));
    add_player({"deep"});
    run_frames(2);
    EXPECT_EQ(Log::count("no part \"Arm/Hand/Finger\""), 1u);
    EXPECT_EQ(arm_pos(), Vec3(1, 0, 0));  // the parts that exist still move

    GameObject& finger = world.create("Finger", hand);
    // A missing part is not looked up on every frame, so a new object may wait up to kRetryFrames
    // before the clip drives it.
    run_frames(PoseMixer::kRetryFrames + 1);
    EXPECT_EQ(finger.transform().local_position(), Vec3(0, 3, 0));

    world.destroy(finger);
    run_frames(2);
    GameObject& again = world.create("Finger", hand);
    run_frames(PoseMixer::kRetryFrames + 1);
    EXPECT_EQ(again.transform().local_position(), Vec3(0, 3, 0));
    // The count covers the whole test: losing the part a second time adds no further line.
    EXPECT_EQ(Log::count("no part"), 1u);
}

TEST_F(ClipPlayer, SceneFileAttachesAClipPlayerWithContentClips) {
    // Clips are listed as "file:clip", but the default and the calls below use only the part after
    // the colon.
    world.scenes().add_scene_source("range", R"({"objects": [
        {"name": "Rifle", "components": [{"type": "Animation",
            "clips": ["test_rifle:Idle", "test_rifle:Shoot", "test_rifle:Bolt"],
            "clip": "Idle", "play_automatically": true}],
         "children": [{"name": "Body", "children": [{"name": "Lever"}]}]}]})");
    ASSERT_TRUE(world.scenes().load_now("range"));
    GameObject* rifle = world.find("Rifle");
    ASSERT_NE(rifle, nullptr);
    auto* a = rifle->get_component<Animation>();
    ASSERT_NE(a, nullptr);
    run_frames(2);
    EXPECT_TRUE(a->is_playing("Idle"));
    EXPECT_EQ(a->clip_count(), 3u);
    a->cross_fade("Bolt", 0.5f);
    // These 30 frames are also the length of the fade, so "Idle" has stopped and the lever shows
    // the "Bolt" pose alone, half way through the clip.
    run_seconds(0.5f);
    EXPECT_TRUE(a->is_playing("Bolt"));
    EXPECT_FALSE(a->is_playing("Idle"));
    EXPECT_NEAR(a->state("Bolt").normalized_time(), 0.5f, 0.02f);
    GameObject* lever = rifle->find_child("Body/Lever");
    EXPECT_NEAR(lever->transform().local_position().z, -0.08f, 1e-4f);
    EXPECT_FALSE(Log::contains("error"));
}

}  // namespace
}  // namespace animtest
