/*
 * Turns raw pointer, key and text events into the state that readers see until the next
 * begin_frame. The feeding methods only append to a queue or to the pending text; begin_frame
 * works through the events held back earlier, then the new ones, and updates the touches and the
 * held and pressed keys. A finger's event that would change its phase too soon goes into the carry
 * list for the next frame. Keys and text are never held back.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <bitset>

namespace engine {

struct Input::State {
    enum class Type { Down, Move, Up, Cancel, KeyDown, KeyUp };
    struct Event {
        Type type;
        int finger;
        float x, y;  // window pixels, top-left origin
        Key key;
    };
    std::vector<Event> queue;  // arrived since the last frame
    std::vector<Event> carry;  // held back to a later frame (one phase change a frame)
    std::vector<Event> work;
    std::vector<int> deferred;  // fingers whose later events wait for the next frame
    std::string pending_text;
    std::bitset<static_cast<std::size_t>(Key::Count)> held;
    // Set when a key goes from up to down and cleared by the next begin_frame, or sooner by
    // take_key_press.
    std::bitset<static_cast<std::size_t>(Key::Count)> pressed;

    State() {
        queue.reserve(64);
        carry.reserve(16);
        work.reserve(64);
        deferred.reserve(16);
        pending_text.reserve(64);
    }
};

namespace {
// A value past the end of the enum shares slot 0 with Key::Unknown, so the bitsets are never
// indexed out of range.
std::size_t key_index(Key k) {
    auto i = static_cast<std::size_t>(k);
    return i < static_cast<std::size_t>(Key::Count) ? i : 0;
}
bool finished(TouchPhase p) {
    return p == TouchPhase::Ended || p == TouchPhase::Cancelled;
}
}  // namespace

Input::Input() : state_(std::make_unique<State>()) {
    touches_.reserve(16);
    frame_text_.reserve(64);
}

Input::~Input() = default;

Input& Input::instance() {
    static Input input;
    return input;
}

void Input::pointer_down(int finger, float x, float y) {
    state_->queue.push_back({State::Type::Down, finger, x, y, Key::Unknown});
}
void Input::pointer_move(int finger, float x, float y) {
    state_->queue.push_back({State::Type::Move, finger, x, y, Key::Unknown});
}
void Input::pointer_up(int finger, float x, float y) {
    state_->queue.push_back({State::Type::Up, finger, x, y, Key::Unknown});
}
void Input::pointer_cancel(int finger) {
    // A cancel carries no position; begin_frame leaves the touch where it last was.
    state_->queue.push_back({State::Type::Cancel, finger, 0, 0, Key::Unknown});
}
void Input::key_down(Key k) {
    state_->queue.push_back({State::Type::KeyDown, 0, 0, 0, k});
}
void Input::key_up(Key k) {
    state_->queue.push_back({State::Type::KeyUp, 0, 0, 0, k});
}
void Input::text_input(const std::string& utf8) {
    state_->pending_text += utf8;
}

const Touch* Input::find_touch(int finger) const {
    for (const Touch& t : touches_) {
        if (t.finger_id == finger) return &t;
    }
    return nullptr;
}

bool Input::key_held(Key k) const {
    return state_->held.test(key_index(k));
}
bool Input::key_pressed(Key k) const {
    return state_->pressed.test(key_index(k));
}
bool Input::take_key_press(Key k) {
    if (!key_pressed(k)) return false;
    state_->pressed.reset(key_index(k));
    return true;
}

void Input::begin_frame() {
    State& s = *state_;
    ++frame_;

    // Fingers that went up last frame are gone; the others stand still until an event.
    std::erase_if(touches_, [](const Touch& t) { return finished(t.phase); });
    // The finished touches had to go first: this loop overwrites the phase that marks them.
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.delta_position = {};
    }

    s.work.clear();
    // Carried events came before the queued ones, so they must run first, or a finger's new press
    // could be handled ahead of its old release.
    s.work.insert(s.work.end(), s.carry.begin(), s.carry.end());
    s.work.insert(s.work.end(), s.queue.begin(), s.queue.end());
    s.carry.clear();
    s.queue.clear();
    s.deferred.clear();
    s.pressed.reset();

    const float h = static_cast<float>(Screen::height);
    for (const State::Event& e : s.work) {
        if (e.type == State::Type::KeyDown) {
            std::size_t i = key_index(e.key);
            // A repeated key down from a key still held is no new press. A key that goes down and
            // up within one frame ends with pressed set and held clear, so the tap is still seen.
            if (!s.held.test(i)) s.pressed.set(i);
            s.held.set(i);
            continue;
        }
        if (e.type == State::Type::KeyUp) {
            s.held.reset(key_index(e.key));
            continue;
        }
        // When down, move and up of one finger arrive together, frame 1 starts the touch and
        // defers the move, and the up follows it here; frame 2 handles both and shows Ended; frame
        // 3 drops the touch.
        if (std::find(s.deferred.begin(), s.deferred.end(), e.finger) != s.deferred.end()) {
            s.carry.push_back(e);
            continue;
        }
        Touch* t = nullptr;
        for (Touch& c : touches_) {
            if (c.finger_id == e.finger) t = &c;
        }
        // A finger that began or finished this frame takes its next event next frame, and
        // every later event of that finger with it, so the order stays as it came.
        auto defer = [&] {
            s.deferred.push_back(e.finger);
            s.carry.push_back(e);
        };
        // Flips y to a bottom-left origin: in a window 800 high, a y of 100 from the top becomes
        // 700.
        const Vec2 p{e.x, h - e.y};
        switch (e.type) {
            case State::Type::Down:
                if (!t) {
                    touches_.push_back({e.finger, TouchPhase::Began, p, {}, ++presses_});
                } else if (t->phase == TouchPhase::Began || finished(t->phase)) {
                    defer();
                } else if (!(p == t->position)) {
                    // A press of a finger already down: its release was lost; keep one touch.
                    t->delta_position += p - t->position;
                    t->position = p;
                    t->phase = TouchPhase::Moved;
                }
                break;
            case State::Type::Move:
                if (!t) break;  // hover without a press
                if (t->phase == TouchPhase::Began || finished(t->phase)) {
                    defer();
                } else if (!(p == t->position)) {
                    // Several moves in one frame add up: x going from 10 to 13 to 17 gives a delta
                    // of 7.
                    t->delta_position += p - t->position;
                    t->position = p;
                    t->phase = TouchPhase::Moved;
                }
                break;
            case State::Type::Up:
            case State::Type::Cancel:
                // A release without a touch, such as one arriving after reset(), is dropped.
                if (!t) break;
                if (t->phase == TouchPhase::Began || finished(t->phase)) {
                    defer();
                    break;
                }
                if (e.type == State::Type::Up) {
                    t->delta_position += p - t->position;
                    t->position = p;
                    t->phase = TouchPhase::Ended;
                } else {
                    t->phase = TouchPhase::Cancelled;
                }
                break;
            default:
                break;
        }
    }

    // The text gathered since the last frame is handed over whole, with no order kept between it
    // and the key events.
    frame_text_.assign(s.pending_text);
    s.pending_text.clear();
}

void Input::reset() {
    State& s = *state_;
    touches_.clear();
    frame_text_.clear();
    frame_ = 0;
    s.queue.clear();
    s.carry.clear();
    s.work.clear();
    s.deferred.clear();
    s.pending_text.clear();
    s.held.reset();
    s.pressed.reset();
}

}  // namespace engine
