#pragma once
// Timed sequences written as C++20 coroutines. A Task is started by its component
// (Component::start_coroutine) and runs to its first wait at once; the world resumes it
// each frame after the updates, when its wait is over. Waits:
//   co_await wait_seconds(1.5);   game seconds (a time scale of 0 pauses them)
//   co_await wait_realtime(1);    real seconds
//   co_await next_frame();        the next frame; wait_frames(n) for n frames
//   co_await wait_until(pred);    checked once a frame
//   co_await other_task();        runs another sequence to its end
// A wait never ends in the frame it began. A sequence ends with its component, or when its
// object is deactivated.
// Write sequences as member functions (Task run();) or as lambdas without captures that take
// their state as parameters: a capturing lambda's captures die with the lambda object, long
// before the sequence ends.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

class Scheduler;

enum class WaitKind : std::uint8_t { None, GameSeconds, RealSeconds, Frames, Condition };

// What the running sequence waits for; filled in by the awaiters.
struct WaitState {
    WaitKind kind = WaitKind::None;
    double until = 0;         // game or real time
    std::uint64_t frame = 0;  // frames: the frame to resume in
    bool (*pred)(void*) = nullptr;
    void* pred_ctx = nullptr;
    std::coroutine_handle<> resume;  // innermost suspended sequence
};

namespace detail {
// The wait slot of the sequence being run right now (set by the scheduler).
WaitState* current_wait();
double game_time_now();
double real_time_now();
std::uint64_t frame_now();
}  // namespace detail

class Task {
  public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        Task get_return_object() {
            return Task(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto c = h.promise().continuation;
                return c ? c : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }  // the game's logic throws nothing
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : h_(h) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (h_) h_.destroy();
    }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    Handle release() { return std::exchange(h_, {}); }

    // Awaiting a task runs it inside the awaiting sequence.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
        h_.promise().continuation = parent;
        return h_;
    }
    void await_resume() noexcept {}

  private:
    Handle h_;
};

struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const noexcept {
        WaitState* w = detail::current_wait();
        w->kind = WaitKind::GameSeconds;
        w->until = detail::game_time_now() + seconds;
        w->frame = detail::frame_now() + 1;
        w->resume = h;
    }
    void await_resume() const noexcept {}
};

struct WaitRealtime {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const noexcept {
        WaitState* w = detail::current_wait();
        w->kind = WaitKind::RealSeconds;
        w->until = detail::real_time_now() + seconds;
        w->frame = detail::frame_now() + 1;
        w->resume = h;
    }
    void await_resume() const noexcept {}
};

struct WaitFrames {
    std::uint64_t frames;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const noexcept {
        WaitState* w = detail::current_wait();
        w->kind = WaitKind::Frames;
        w->frame = detail::frame_now() + (frames == 0 ? 1 : frames);
        w->resume = h;
    }
    void await_resume() const noexcept {}
};

template <class Pred>
struct WaitUntil {
    Pred pred;
    bool await_ready() { return pred(); }
    void await_suspend(std::coroutine_handle<> h) noexcept {
        WaitState* w = detail::current_wait();
        w->kind = WaitKind::Condition;
        w->frame = detail::frame_now() + 1;
        w->pred = [](void* self) { return static_cast<WaitUntil*>(self)->pred(); };
        w->pred_ctx = this;
        w->resume = h;
    }
    void await_resume() const noexcept {}
};

inline WaitSeconds wait_seconds(double s) {
    return {s};
}
inline WaitRealtime wait_realtime(double s) {
    return {s};
}
inline WaitFrames next_frame() {
    return {1};
}
inline WaitFrames wait_frames(std::uint64_t n) {
    return {n};
}
template <class Pred>
WaitUntil<Pred> wait_until(Pred p) {
    return {std::move(p)};
}

}  // namespace engine
