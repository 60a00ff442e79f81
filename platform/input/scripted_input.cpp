/*
 * Keeps a queue of pointer steps sorted by frame and plays the due ones into an Input at each
 * pump. Presses, taps and drags all reduce to add(), which stamps a step with the current pump
 * count plus its delay. pump() walks on from next_, and steps already played stay in the vector
 * until the queue runs dry.
 */
#include "platform/input/scripted_input.h"

#include <algorithm>
#include <string>

#include "platform/input/input.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"

namespace engine {
namespace {
// Shared by all instances. While it is null, tap_object() fails for every widget.
ScriptedInput::WidgetLocator g_locator = nullptr;
}

ScriptedInput::ScriptedInput(Input* input) : input_(input ? input : &Input::instance()) {
    steps_.reserve(32);
}

void ScriptedInput::set_widget_locator(WidgetLocator fn) {
    g_locator = fn;
}
ScriptedInput::WidgetLocator ScriptedInput::widget_locator() {
    return g_locator;
}

void ScriptedInput::add(Kind kind, Vec2 p, int finger, int frames_ahead) {
    // A negative delay counts as 0, so no step is stamped in the past.
    Step s{frame_ + static_cast<std::uint64_t>(std::max(frames_ahead, 0)), kind, finger, p};
    // After every step of the same frame, so steps keep the order they were queued in.
    auto at = std::upper_bound(steps_.begin() + static_cast<std::ptrdiff_t>(next_), steps_.end(),
                               s.frame, [](std::uint64_t f, const Step& x) { return f < x.frame; });
    steps_.insert(at, s);
}

void ScriptedInput::press(Vec2 p, int finger, int frames_ahead) {
    add(Kind::Press, p, finger, frames_ahead);
}
void ScriptedInput::move(Vec2 p, int finger, int frames_ahead) {
    add(Kind::Move, p, finger, frames_ahead);
}
void ScriptedInput::release(Vec2 p, int finger, int frames_ahead) {
    add(Kind::Release, p, finger, frames_ahead);
}
void ScriptedInput::cancel(int finger, int frames_ahead) {
    add(Kind::Cancel, {}, finger, frames_ahead);
}

void ScriptedInput::tap(Vec2 p, int finger, int frames_ahead) {
    press(p, finger, frames_ahead);
    release(p, finger, frames_ahead + 1);
}

// With steps = 4 and no delay, the press is due at once, the moves 1 to 4 frames later at t =
// 0.25, 0.5, 0.75 and 1, and the release after 5.
void ScriptedInput::drag(Vec2 from, Vec2 to, int steps, int finger, int frames_ahead) {
    steps = std::max(steps, 1);
    press(from, finger, frames_ahead);
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        move(from + (to - from) * t, finger, frames_ahead + i);
    }
    release(to, finger, frames_ahead + steps + 1);
}

// The centre is looked up now, not when the tap falls due, so a delayed tap misses a widget that
// moves meanwhile.
bool ScriptedInput::tap_object(std::string_view path, int finger, int frames_ahead) {
    World* w = World::current_or_null();
    GameObject* obj = w ? w->find(path) : nullptr;
    if (!obj) {
        Log::error("scripted tap: no active object at \"" + std::string(path) + "\"");
        return false;
    }
    Vec2 centre;
    if (!g_locator || !g_locator(*obj, centre)) {
        Log::error("scripted tap: \"" + std::string(path) + "\" has no widget on screen");
        return false;
    }
    tap(centre, finger, frames_ahead);
    return true;
}

void ScriptedInput::pump() {
    // Flips y from bottom-left to top-left origin: at height 800, y = 200 becomes 600.
    const float h = static_cast<float>(Screen::height);
    while (next_ < steps_.size() && steps_[next_].frame <= frame_) {
        const Step& s = steps_[next_++];
        // The input takes window coordinates (top-left origin).
        switch (s.kind) {
            case Kind::Press:
                input_->pointer_down(s.finger, s.p.x, h - s.p.y);
                break;
            case Kind::Move:
                input_->pointer_move(s.finger, s.p.x, h - s.p.y);
                break;
            case Kind::Release:
                input_->pointer_up(s.finger, s.p.x, h - s.p.y);
                break;
            case Kind::Cancel:
                input_->pointer_cancel(s.finger);
                break;
        }
    }
    if (next_ == steps_.size()) {
        steps_.clear();
        next_ = 0;
    }
    ++frame_;
}

// frame_ keeps counting, so delays given later are still relative to the present.
void ScriptedInput::clear() {
    steps_.clear();
    next_ = 0;
}

}  // namespace engine
