#pragma once
// Delayed calls and running sequences, both on game time and owned by a component.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/scene/task.h"

namespace engine {

class Component;
struct Time;

// Names one delayed call; cancelling a call that already ran does nothing.
struct InvokeHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    bool empty() const { return generation == 0; }
};

// Names one running sequence.
struct CoroutineHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    bool empty() const { return generation == 0; }
};

class Scheduler {
  public:
    explicit Scheduler(const Time& time);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Calls `fn` once `delay` game seconds from now (then every `repeat` seconds if > 0).
    InvokeHandle invoke(Component* owner, std::function<void()> fn, double delay,
                        double repeat = 0);
    void cancel(InvokeHandle h);
    void cancel_all(const Component* owner);
    bool is_pending(InvokeHandle h) const;
    std::size_t pending_invokes(const Component* owner) const;

    // Runs the task to its first wait now and keeps it until it ends.
    CoroutineHandle start(Component* owner, Task task);
    void stop(CoroutineHandle h);
    void stop_all(const Component* owner);
    bool is_running(CoroutineHandle h) const;
    std::size_t running_count() const { return live_coroutines_; }

    // Resumes sequences whose waits are over, then runs due delayed calls.
    void run_due();

    static WaitState* wait_of(Scheduler& s, std::int64_t slot);

  private:
    struct CoEntry {
        Component* owner = nullptr;
        Task::Handle root;
        WaitState wait;
        std::uint32_t generation = 1;
        bool live = false;
        bool running = false;
        bool stop_requested = false;
    };
    struct CallEntry {
        Component* owner = nullptr;
        std::function<void()> fn;
        double repeat = 0;
        std::uint32_t generation = 1;
        bool live = false;
    };
    struct Due {
        double time;
        std::uint64_t seq;
        std::uint32_t slot;
        std::uint32_t generation;
    };

    void resume(std::uint32_t slot);
    void finish(std::uint32_t slot);
    bool wait_over(const WaitState& w) const;
    void push_due(double time, std::uint32_t slot);

    const Time& time_;
    std::vector<CoEntry> coroutines_;
    std::vector<std::uint32_t> free_coroutines_;
    std::size_t live_coroutines_ = 0;
    std::vector<CallEntry> calls_;
    std::vector<std::uint32_t> free_calls_;
    std::vector<Due> heap_;  // min-heap on (time, seq)
    std::uint64_t next_seq_ = 1;
};

}  // namespace engine
