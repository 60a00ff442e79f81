#pragma once
// Touch and pointer input. The mouse acts as finger 0, so the game plays on a desktop.
// The window (or scripted input in tests and headless runs) feeds raw events; the frame's
// touches are read through touch_count()/touch(i), as a phone reports them:
//   began on the frame the finger went down, moved/stationary while it stays,
//   ended/cancelled on the frame it went up (then it is gone the next frame).
// A finger changes phase at most once a frame: a press and release that arrive between
// two frames show as began on one frame and ended on the next, so no tap is lost.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int finger_id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;        // pixels, origin at the bottom-left as phones report them
    Vec2 delta_position;  // since the last frame
    // Counts the presses: a finger lifted and put down again is a new press with a new
    // number, though its finger id is the same (the mouse is always finger 0).
    std::uint64_t press = 0;
};

// Window size in pixels; the widgets scale from the reference 1280x800.
struct Screen {
    static inline int width = 1280;
    static inline int height = 800;
    static inline bool sleep_allowed = true;
    // The pointer held to the window and hidden (relative motion only); off unless asked for.
    static inline bool pointer_locked = false;
    // The window has the keyboard and mouse (on a phone: the app is in front).
    static inline bool focused = true;
    // Frames a second a window is held to (its frames evenly spaced); 0: as the display
    // shows them.
    static inline int target_frame_rate = 0;
    // The display's density in dots an inch as the system tells it (SDL_GetDisplayDPI); 0
    // when it does not (most desktops), and the widgets then follow the window's size alone.
    static inline float dpi = 0;
};

// clang-format off
enum class Key : std::uint16_t {
    Unknown, Escape, Space, Enter, Tab, Backspace, Left, Right, Up, Down,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9, F1, F2, F3, F4, F11, Count
};
// clang-format on

class Input {
  public:
    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    static Input& instance();

    // Raw events (window or script); positions in pixels with a top-left origin as windows
    // report them. They take effect in the next begin_frame().
    void pointer_down(int finger, float x, float y);
    void pointer_move(int finger, float x, float y);
    void pointer_up(int finger, float x, float y);
    void pointer_cancel(int finger);
    void key_down(Key k);
    void key_up(Key k);
    void text_input(const std::string& utf8);

    // Called once a frame before anything reads input.
    void begin_frame();

    int touch_count() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int i) const { return touches_[static_cast<std::size_t>(i)]; }
    // This frame's touch of `finger`, or nullptr.
    const Touch* find_touch(int finger) const;
    bool key_held(Key k) const;
    bool key_pressed(Key k) const;  // went down this frame
    // Takes this frame's press of `k`: true once, and key_pressed(k) reads false after it, so
    // a key that closes one thing a press (the back key) closes one thing only.
    bool take_key_press(Key k);
    const std::string& frame_text() const { return frame_text_; }
    // Number of begin_frame calls since the start (or the last reset).
    std::uint64_t frame() const { return frame_; }
    void reset();

  private:
    struct State;
    std::vector<Touch> touches_;
    std::string frame_text_;
    std::uint64_t frame_ = 0;
    std::uint64_t presses_ = 0;  // never reset, so an old press number is never reused
    std::unique_ptr<State> state_;
};

}  // namespace engine
