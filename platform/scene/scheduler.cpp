/*
 * Runs delayed calls and coroutine sequences against one Time, keeping both in vector slots that
 * are reused once freed. A handle carries its slot's generation, which goes up when the entry
 * ends, so an old handle matches nothing. run_due resumes sequences whose wait is over, then pops
 * due calls off a heap. While a sequence runs, the globals lead its awaiters to its wait slot. The
 * code run from here may grow the vectors, so entries are looked up again afterwards.
 */
#include "platform/scene/scheduler.h"

#include <algorithm>

#include "platform/scene/component.h"
#include "platform/scene/time.h"

namespace engine {
namespace {

// The sequence being resumed: its scheduler and slot. A slot, not a pointer, because a
// sequence that starts another may move the entries.
Scheduler* g_sched = nullptr;
std::int64_t g_slot = -1;
const Time* g_time = nullptr;

// The std heap functions put the greatest element in front, so ordering by "later" brings the
// earliest there. Equal times go by seq: two calls due at 2.0 run in the order they were pushed.
bool later(const auto& a, const auto& b) {
    return a.time > b.time || (a.time == b.time && a.seq > b.seq);
}

}  // namespace

namespace detail {
WaitState* current_wait() {
    static WaitState stray;  // a wait outside any running sequence goes nowhere
    // This points into coroutines_, so it holds only until another sequence is added; awaiters
    // fill it in at once.
    WaitState* w = g_sched && g_slot >= 0 ? Scheduler::wait_of(*g_sched, g_slot) : nullptr;
    return w ? w : &stray;
}
double game_time_now() {
    return g_time ? g_time->time : 0;
}
double real_time_now() {
    return g_time ? g_time->unscaled_time : 0;
}
std::uint64_t frame_now() {
    return g_time ? g_time->frame_count : 0;
}
}  // namespace detail

Scheduler::Scheduler(const Time& time) : time_(time) {
    g_time = &time_;
}

Scheduler::~Scheduler() {
    for (auto& e : coroutines_) {
        if (e.live && e.root) e.root.destroy();
    }
    if (g_time == &time_) g_time = nullptr;
}

InvokeHandle Scheduler::invoke(Component* owner, std::function<void()> fn, double delay,
                               double repeat) {
    std::uint32_t slot;
    if (!free_calls_.empty()) {
        slot = free_calls_.back();
        free_calls_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(calls_.size());
        calls_.emplace_back();
    }
    CallEntry& c = calls_[slot];
    c.owner = owner;
    // Counts the owner's calls and sequences together; a zero lets cancel_all and stop_all skip
    // their scan.
    if (owner) ++owner->scheduled_;
    c.fn = std::move(fn);
    c.repeat = repeat;
    c.live = true;
    push_due(time_.time + std::max(0.0, delay), slot);
    return {slot, c.generation};
}

void Scheduler::push_due(double time, std::uint32_t slot) {
    heap_.push_back({time, next_seq_++, slot, calls_[slot].generation});
    std::push_heap(heap_.begin(), heap_.end(), [](auto& a, auto& b) { return later(a, b); });
}

void Scheduler::cancel(InvokeHandle h) {
    if (h.slot >= calls_.size()) return;
    CallEntry& c = calls_[h.slot];
    if (!c.live || c.generation != h.generation) return;
    c.live = false;
    c.fn = nullptr;
    if (c.owner) --c.owner->scheduled_;
    c.owner = nullptr;
    // The heap entry stays behind, but its generation no longer matches, so run_due drops it when
    // it comes up.
    ++c.generation;
    free_calls_.push_back(h.slot);
}

void Scheduler::cancel_all(const Component* owner) {
    if (owner && owner->scheduled_ == 0) return;
    for (std::uint32_t i = 0; i < calls_.size(); ++i) {
        if (calls_[i].live && calls_[i].owner == owner) cancel({i, calls_[i].generation});
    }
}

bool Scheduler::is_pending(InvokeHandle h) const {
    return h.slot < calls_.size() && calls_[h.slot].live &&
           calls_[h.slot].generation == h.generation;
}

std::size_t Scheduler::pending_invokes(const Component* owner) const {
    if (owner && owner->scheduled_ == 0) return 0;
    return static_cast<std::size_t>(std::count_if(
        calls_.begin(), calls_.end(), [&](auto& c) { return c.live && c.owner == owner; }));
}

CoroutineHandle Scheduler::start(Component* owner, Task task) {
    if (!task.valid() || task.done()) return {};
    std::uint32_t slot;
    if (!free_coroutines_.empty()) {
        slot = free_coroutines_.back();
        free_coroutines_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(coroutines_.size());
        coroutines_.emplace_back();
    }
    CoEntry& e = coroutines_[slot];
    e.owner = owner;
    if (owner) ++owner->scheduled_;
    e.root = task.release();
    e.wait = WaitState{};
    e.wait.resume = e.root;
    e.live = true;
    e.stop_requested = false;
    ++live_coroutines_;
    // Made before the first run, because a sequence that ends in it bumps the generation; the
    // caller then holds a handle that is already over.
    CoroutineHandle h{slot, e.generation};
    resume(slot);
    return h;
}

WaitState* Scheduler::wait_of(Scheduler& s, std::int64_t slot) {
    return static_cast<std::size_t>(slot) < s.coroutines_.size() ? &s.coroutines_[slot].wait
                                                                 : nullptr;
}

void Scheduler::resume(std::uint32_t slot) {
    // Saved and put back because a running sequence may start another, which nests a second resume
    // inside this one.
    Scheduler* saved_sched = g_sched;
    std::int64_t saved_slot = g_slot;
    // This is the innermost frame, not the root; when it ends, its final awaiter carries on into
    // the parent within the same call.
    std::coroutine_handle<> h = coroutines_[slot].wait.resume;
    coroutines_[slot].wait.kind = WaitKind::None;
    coroutines_[slot].running = true;
    g_sched = this;
    g_slot = slot;
    h.resume();
    g_sched = saved_sched;
    g_slot = saved_slot;
    CoEntry& e = coroutines_[slot];
    e.running = false;
    // A kind still at None means it suspended without filling in a wait, so nothing could wake it
    // again.
    if (e.stop_requested || e.root.done() || e.wait.kind == WaitKind::None) finish(slot);
}

void Scheduler::finish(std::uint32_t slot) {
    CoEntry& e = coroutines_[slot];
    if (!e.live) return;
    // The entry is cleared and freed before the frame is destroyed, since destructors of the
    // sequence's locals may call the scheduler; e is not touched after that.
    Task::Handle root = e.root;
    e.root = {};
    e.live = false;
    if (e.owner) --e.owner->scheduled_;
    e.owner = nullptr;
    e.wait = WaitState{};
    ++e.generation;
    --live_coroutines_;
    free_coroutines_.push_back(slot);
    if (root) root.destroy();
}

void Scheduler::stop(CoroutineHandle h) {
    if (h.slot >= coroutines_.size()) return;
    CoEntry& e = coroutines_[h.slot];
    if (!e.live || e.generation != h.generation) return;
    if (e.running) {
        e.stop_requested = true;  // ended once it yields back to us
    } else {
        finish(h.slot);
    }
}

void Scheduler::stop_all(const Component* owner) {
    if (owner && owner->scheduled_ == 0) return;
    for (std::uint32_t i = 0; i < coroutines_.size(); ++i) {
        if (coroutines_[i].live && coroutines_[i].owner == owner) {
            stop({i, coroutines_[i].generation});
        }
    }
}

bool Scheduler::is_running(CoroutineHandle h) const {
    return h.slot < coroutines_.size() && coroutines_[h.slot].live &&
           coroutines_[h.slot].generation == h.generation;
}

bool Scheduler::wait_over(const WaitState& w) const {
    // Tested first, so a condition is not polled in the frame its wait began. wait_frames(3) in
    // frame 10 resumes in frame 13.
    if (time_.frame_count < w.frame) return false;
    switch (w.kind) {
        case WaitKind::GameSeconds:
            return time_.time >= w.until;
        case WaitKind::RealSeconds:
            return time_.unscaled_time >= w.until;
        case WaitKind::Frames:
            return true;
        case WaitKind::Condition:
            return w.pred(w.pred_ctx);
        case WaitKind::None:
            return false;
    }
    return false;
}

void Scheduler::run_due() {
    // Sequences: only those present when the pass began; new ones already ran to a wait.
    const std::size_t n = coroutines_.size();
    for (std::uint32_t i = 0; i < n; ++i) {
        if (i >= coroutines_.size()) break;
        CoEntry& e = coroutines_[i];
        if (!e.live || e.running || e.stop_requested) continue;
        if (wait_over(e.wait)) resume(i);
    }
    // Delayed calls due by now, but not ones scheduled during this pass.
    const std::uint64_t seq_limit = next_seq_;
    auto cmp = [](auto& a, auto& b) { return later(a, b); };
    while (!heap_.empty() && heap_.front().time <= time_.time && heap_.front().seq < seq_limit) {
        std::pop_heap(heap_.begin(), heap_.end(), cmp);
        Due d = heap_.back();
        heap_.pop_back();
        if (d.slot >= calls_.size()) continue;
        CallEntry& c = calls_[d.slot];
        if (!c.live || c.generation != d.generation) continue;
        if (c.repeat > 0) {
            // Run it out of its slot: the call may cancel itself or schedule others.
            std::function<void()> fn = std::move(c.fn);
            const std::uint32_t gen = c.generation;
            // Counted from the due time, not from now, so a late frame does not shift the rhythm.
            // Due at 1.0 with repeat 0.5 and the clock at 2.2, it goes back in at 1.5 with a seq
            // past the limit: one run this pass, the next in the following pass.
            push_due(d.time + c.repeat, d.slot);
            fn();
            CallEntry& again = calls_[d.slot];
            // Put back only if the call is still the same one; had it cancelled itself, the slot
            // might already hold another function.
            if (again.live && again.generation == gen) again.fn = std::move(fn);
        } else {
            std::function<void()> fn = std::move(c.fn);
            // Freed before the run, so inside fn the handle is no longer pending and the slot can
            // be reused.
            cancel({d.slot, c.generation});
            fn();
        }
    }
}

}  // namespace engine
