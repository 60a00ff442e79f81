// The frame's touches, keys and text as the game reads them from the raw events.

#include "platform/input/input.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class InputFrames : public ::testing::Test {
  protected:
    void SetUp() override {
        Screen::width = 1280;
        Screen::height = 800;
    }
    const Touch& only_touch() {
        EXPECT_EQ(in.touch_count(), 1);
        return in.touch(0);
    }
    Input in;
};

TEST_F(InputFrames, AFingerGoesThroughItsPhasesWithBottomLeftPositions) {
    in.pointer_down(3, 100, 700);  // window pixels, top-left origin
    in.begin_frame();
    EXPECT_EQ(only_touch().finger_id, 3);
    EXPECT_EQ(only_touch().phase, TouchPhase::Began);
    EXPECT_EQ(only_touch().position, Vec2(100, 100));
    EXPECT_EQ(only_touch().delta_position, Vec2(0, 0));

    in.pointer_move(3, 110, 690);
    in.pointer_move(3, 130, 680);
    in.begin_frame();
    EXPECT_EQ(only_touch().phase, TouchPhase::Moved);
    EXPECT_EQ(only_touch().position, Vec2(130, 120));
    EXPECT_EQ(only_touch().delta_position, Vec2(30, 20));  // both moves of the frame

    in.begin_frame();
    EXPECT_EQ(only_touch().phase, TouchPhase::Stationary);
    EXPECT_EQ(only_touch().delta_position, Vec2(0, 0));

    in.pointer_up(3, 140, 680);
    in.begin_frame();
    EXPECT_EQ(only_touch().phase, TouchPhase::Ended);
    EXPECT_EQ(only_touch().delta_position, Vec2(10, 0));

    in.begin_frame();
    EXPECT_EQ(in.touch_count(), 0);
    EXPECT_EQ(in.find_touch(3), nullptr);
}

TEST_F(InputFrames, CancelEndsTheTouchAsCancelled) {
    in.pointer_down(0, 10, 10);
    in.begin_frame();
    in.pointer_cancel(0);
    in.begin_frame();
    EXPECT_EQ(only_touch().phase, TouchPhase::Cancelled);
    in.begin_frame();
    EXPECT_EQ(in.touch_count(), 0);
}

TEST_F(InputFrames, EventsOfOneFrameThatChangePhaseTwiceSpreadOverFrames) {
    // A quick tap between two frames: began, then ended on the next frame, never lost.
    in.pointer_down(0, 50, 50);
    in.pointer_up(0, 50, 50);
    in.begin_frame();
    EXPECT_EQ(only_touch().phase, TouchPhase::Began);
    in.begin_frame();
    EXPECT_EQ(only_touch().phase, TouchPhase::Ended);
    in.begin_frame();
    EXPECT_EQ(in.touch_count(), 0);

    // A press with a move in the same frame: the move shows on the next frame, in order
    // with the moves that arrive then.
    in.pointer_down(1, 0, 800);
    in.pointer_move(1, 10, 800);
    in.begin_frame();
    EXPECT_EQ(only_touch().position, Vec2(0, 0));
    in.pointer_move(1, 25, 800);
    in.begin_frame();
    EXPECT_EQ(only_touch().phase, TouchPhase::Moved);
    EXPECT_EQ(only_touch().position, Vec2(25, 0));
    EXPECT_EQ(only_touch().delta_position, Vec2(25, 0));

    // Up and down again between frames: ended on one frame, a new touch on the next.
    in.pointer_up(1, 25, 800);
    in.pointer_down(1, 40, 800);
    in.begin_frame();
    EXPECT_EQ(only_touch().phase, TouchPhase::Ended);
    in.begin_frame();
    EXPECT_EQ(only_touch().phase, TouchPhase::Began);
    EXPECT_EQ(only_touch().position, Vec2(40, 0));
}

TEST_F(InputFrames, FingersAreIndependentAndKeepTheirOrder) {
    in.pointer_down(0, 100, 400);
    in.begin_frame();
    in.pointer_down(5, 900, 400);
    in.pointer_move(0, 120, 400);
    in.begin_frame();
    ASSERT_EQ(in.touch_count(), 2);
    EXPECT_EQ(in.touch(0).finger_id, 0);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.touch(1).finger_id, 5);
    EXPECT_EQ(in.touch(1).phase, TouchPhase::Began);
    in.pointer_up(0, 120, 400);
    in.begin_frame();
    in.begin_frame();
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).finger_id, 5);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
}

TEST_F(InputFrames, StrayMovesAndReleasesOfUnknownFingersAreIgnored) {
    in.pointer_move(2, 10, 10);
    in.pointer_up(2, 10, 10);
    in.pointer_cancel(4);
    in.begin_frame();
    EXPECT_EQ(in.touch_count(), 0);
}

TEST_F(InputFrames, KeysAreHeldAndPressedOnceAndTextLastsOneFrame) {
    in.key_down(Key::Space);
    in.text_input("ab");
    in.text_input("\xD8\xB3");
    in.begin_frame();
    EXPECT_TRUE(in.key_held(Key::Space));
    EXPECT_TRUE(in.key_pressed(Key::Space));
    EXPECT_EQ(in.frame_text(), "ab\xD8\xB3");

    in.key_down(Key::Space);  // key repeat while held
    in.begin_frame();
    EXPECT_TRUE(in.key_held(Key::Space));
    EXPECT_FALSE(in.key_pressed(Key::Space));
    EXPECT_EQ(in.frame_text(), "");

    in.key_up(Key::Space);
    in.key_down(Key::Backspace);
    in.key_up(Key::Backspace);  // pressed and let go between two frames
    in.begin_frame();
    EXPECT_FALSE(in.key_held(Key::Space));
    EXPECT_TRUE(in.key_pressed(Key::Backspace));
    EXPECT_FALSE(in.key_held(Key::Backspace));
    EXPECT_FALSE(in.key_held(Key::Count));  // out of range reads as not held
}

TEST_F(InputFrames, ResetForgetsEverything) {
    in.pointer_down(0, 1, 1);
    in.key_down(Key::A);
    in.begin_frame();
    in.pointer_down(1, 1, 1);
    in.reset();
    in.begin_frame();
    EXPECT_EQ(in.touch_count(), 0);
    EXPECT_FALSE(in.key_held(Key::A));
    EXPECT_EQ(in.frame(), 1u);
}

}  // namespace
}  // namespace engine
