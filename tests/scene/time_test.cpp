// Game time, sequences and delayed calls under time scales; cancellation; ownership.

#include <gtest/gtest.h>

#include "test_components.h"

namespace coretest {
namespace {

// One sixtieth has no exact float value, so sums of steps land slightly beside whole seconds; the
// tests below allow for that.
constexpr float kStep = 1.0f / 60.0f;

// Adds nothing to Component; it serves as the owner that sequences and delayed calls are tied to.
class holder : public Component {};

// Frames until `done` turns true, or -1 within the limit.
template <class Pred>
int frames_until(World& w, Pred done, int limit = 400) {
    // Steps before asking, so the smallest result is 1 even if the condition already held on
    // entry.
    for (int f = 1; f <= limit; ++f) {
        w.step(kStep);
        if (done()) return f;
    }
    // The default limit of 400 steps is about 6.7 s of real time, well past the 120 frames of the
    // slowest wait expected to finish.
    return -1;
}

TEST(Sequences, WaitsUnderTimeScale) {
    struct Case {
        float scale;
        bool realtime;
        int frames;  // -1: never within the limit
    };
    // One second at 60 frames a second: the wait that starts before frame 1 ends on the
    // frame whose time reaches 1 s.
    const Case cases[] = {
        {1.0f, false, 60}, {0.5f, false, 120}, {0.0f, false, -1},
        {0.0f, true, 60},  {0.5f, true, 60},
    };
    for (const Case& c : cases) {
        World w;
        w.time().time_scale = c.scale;
        auto* h = w.create("o").add_component<holder>();
        bool done = false;
        // The lambda captures nothing and takes its state as parameters. Parameters are kept in
        // the coroutine frame, whereas captures would live in the temporary lambda, which is gone
        // after this statement while the sequence still waits.
        h->start_coroutine([](bool& flag, bool real) -> Task {
            if (real) {
                co_await wait_realtime(1.0);
            } else {
                co_await wait_seconds(1.0);
            }
            flag = true;
        }(done, c.realtime));
        int got = frames_until(w, [&] { return done; });
        if (c.frames < 0) {
            EXPECT_EQ(got, -1) << "scale " << c.scale;
        } else {
            // One frame of slack absorbs the rounding of the summed steps.
            EXPECT_NEAR(got, c.frames, 1) << "scale " << c.scale << " real " << c.realtime;
        }
    }
}

TEST(Sequences, FramesConditionsAndNestedTasksResumeInOrder) {
    World w;
    auto* h = w.create("o").add_component<holder>();
    std::vector<std::string> log;
    int flag = 0;
    auto inner = [](std::vector<std::string>& l) -> Task {
        l.push_back("inner start");
        co_await wait_frames(2);
        l.push_back("inner end");
    };
    // inner_fn is taken by value, so the coroutine frame holds its own copy to call after the
    // first wait.
    h->start_coroutine([](std::vector<std::string>& l, int& f, auto inner_fn) -> Task {
        l.push_back("begin");  // runs at once, before the first wait
        co_await next_frame();
        l.push_back("frame 1");
        co_await inner_fn(l);
        l.push_back("after inner");
        co_await wait_until([&f] { return f == 1; });
        l.push_back("condition");
    }(log, flag, inner));
    EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
    w.step(kStep);  // frame 1
    // The same step logs "frame 1" and goes straight on into the nested task, which runs up to its
    // own first wait.
    EXPECT_EQ(log.back(), "inner start");
    w.step(kStep);
    EXPECT_EQ(log.back(), "inner start");
    w.step(kStep);  // frame 3: two frames after the inner wait began
    // The end of the inner task resumes the outer one within the same step, so "inner end" is
    // already followed by "after inner".
    EXPECT_EQ(log.back(), "after inner");
    w.step(kStep);
    // With flag still 0 the condition fails and the sequence stays parked.
    EXPECT_EQ(log.back(), "after inner");
    flag = 1;
    w.step(kStep);
    EXPECT_EQ(log.back(), "condition");
    EXPECT_EQ(w.scheduler().running_count(), 0u);
}

TEST(Sequences, EndWithTheirComponentAndWhenTheObjectGoesInactive) {
    World w;
    GameObject& o = w.create("o");
    auto* h = o.add_component<holder>();
    int ticks = 0;
    // The loop has no exit, so it can end only from outside; the wait comes first, so nothing is
    // counted until the step after the start.
    auto forever = [](int& t) -> Task {
        while (true) {
            co_await next_frame();
            ++t;
        }
    };
    h->start_coroutine(forever(ticks));
    w.step(kStep);
    EXPECT_EQ(ticks, 1);
    // No step runs between off and on, so the sequence must end through the deactivation itself
    // and not through a later frame noticing it.
    o.set_active(false);
    o.set_active(true);
    w.step(kStep);
    EXPECT_EQ(ticks, 1);  // deactivation ended it
    h->start_coroutine(forever(ticks));
    w.destroy(o);
    w.step(kStep);
    w.step(kStep);
    EXPECT_EQ(w.scheduler().running_count(), 0u);
}

TEST(Sequences, StoppingItselfFromInsideIsSafe) {
    World w;
    auto* h = w.create("o").add_component<holder>();
    int after = 0;
    h->start_coroutine([](holder* self, int& a) -> Task {
        co_await next_frame();
        // The body is still executing when it asks to be stopped, so its frame has to stay valid
        // until the next wait. The increment after that wait shows whether it was resumed.
        self->stop_all_coroutines();
        co_await next_frame();
        ++a;
    }(h, after));
    // Two steps would bring a surviving sequence to the increment; four leave room to spare.
    for (int i = 0; i < 4; ++i) w.step(kStep);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(w.scheduler().running_count(), 0u);
}

TEST(DelayedCalls, RunOnGameTimeAndCancel) {
    World w;
    auto* h = w.create("o").add_component<holder>();
    int a = 0, b = 0, rep = 0;
    h->invoke([&] { ++a; }, 0.5);
    // Same delay as the first call, so cancellation is the one thing that can make a and b differ.
    InvokeHandle hb = h->invoke([&] { ++b; }, 0.5);
    InvokeHandle hr = h->invoke_repeating([&] { ++rep; }, 0.1, 0.1);
    h->cancel_invoke(hb);
    w.time().time_scale = 0;
    for (int i = 0; i < 60; ++i) w.step(kStep);
    EXPECT_EQ(a, 0);  // paused with the game
    w.time().time_scale = 1;
    // 31 steps are about 0.517 s, one step past 0.5, so rounding cannot decide the result. The
    // repeating call is due at 0.1, 0.2, 0.3, 0.4 and 0.5, which makes five; the next would be at
    // 0.6.
    for (int i = 0; i < 31; ++i) w.step(kStep);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(rep, 5);
    h->cancel_invoke(hr);
    h->cancel_invoke(hr);  // twice is harmless
    for (int i = 0; i < 30; ++i) w.step(kStep);
    EXPECT_EQ(rep, 5);
    // Nothing is pending: the first call has run and the other two were cancelled.
    EXPECT_FALSE(h->is_invoking());
}

TEST(DelayedCalls, EndWithTheirComponent) {
    World w;
    GameObject& o = w.create("o");
    int fired = 0;
    o.add_component<holder>()->invoke([&] { ++fired; }, 0.1);
    w.destroy(o);
    // Twenty steps are about 0.33 s, well past the 0.1 s delay.
    for (int i = 0; i < 20; ++i) w.step(kStep);
    EXPECT_EQ(fired, 0);
}

TEST(DelayedCalls, ACallThatSchedulesItselfAtZeroRunsOncePerFrame) {
    World w;
    auto* h = w.create("o").add_component<holder>();
    int n = 0;
    // A named std::function lets the lambda refer to itself; with auto its type would not yet be
    // known inside its own body.
    std::function<void()> again = [&] {
        ++n;
        h->invoke(again, 0.0);
    };
    h->invoke(again, 0.0);
    w.step(kStep);
    w.step(kStep);
    // A zero delay set during a frame waits for the next one. If it ran in the same pass, the call
    // would keep feeding itself and the step would not return.
    EXPECT_EQ(n, 2);
}

TEST(TimeAndRandom, ScaledAndUnscaledTimeAndRanges) {
    World w;
    w.time().time_scale = 0.5f;
    for (int i = 0; i < 60; ++i) w.step(kStep);
    // 60 steps of 1/60 s at scale 0.5 give 0.5 s of game time, while the unscaled clock reads 1 s.
    EXPECT_NEAR(w.time().time, 0.5, 1e-4);
    EXPECT_NEAR(w.time().unscaled_time, 1.0, 1e-4);
    EXPECT_EQ(w.time().frame_count, 60u);

    Random r(42);
    bool saw_low = false;
    for (int i = 0; i < 2000; ++i) {
        int v = r.range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);  // b is excluded
        saw_low |= v == 0;
        // Float arguments select the float overload, whose upper end is allowed here, unlike the
        // integer one.
        float f = r.range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(saw_low);
    // An empty range gives back its lower bound.
    EXPECT_EQ(r.range(5, 5), 5);
    // Equal seeds must give equal sequences, so runs can be repeated.
    Random x(7), y(7);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(x.range(0, 1000), y.range(0, 1000));
}

}  // namespace
}  // namespace coretest
