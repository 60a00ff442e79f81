#pragma once
// Input played from a script, for tests and the headless runner: presses, moves and
// releases at screen points, each on a chosen frame. Points are touch coordinates (pixels,
// bottom-left origin), the same the game reads back from Input::touch().
//
// Frames count the pumps: a step queued `frames_ahead` = 0 reaches the input on the next
// frame. tap() presses on that frame and releases on the one after, as a quick finger does.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/scene/math.h"

namespace engine {

class GameObject;
class Input;

class ScriptedInput {
  public:
    explicit ScriptedInput(Input* input = nullptr);  // nullptr: Input::instance()

    void press(Vec2 p, int finger = 0, int frames_ahead = 0);
    void move(Vec2 p, int finger = 0, int frames_ahead = 0);
    void release(Vec2 p, int finger = 0, int frames_ahead = 0);
    void cancel(int finger = 0, int frames_ahead = 0);
    // Press, then release at the same point one frame later.
    void tap(Vec2 p, int finger = 0, int frames_ahead = 0);
    // Press at `from`, then `steps` moves one a frame ending at `to`, then release there.
    void drag(Vec2 from, Vec2 to, int steps, int finger = 0, int frames_ahead = 0);
    // Taps the centre of the widget on the active object at `path` ("Canvas/Panel/Start").
    // False, with a logged error, when there is no such object or it has no screen
    // rectangle.
    bool tap_object(std::string_view path, int finger = 0, int frames_ahead = 0);

    // Hands the steps due this frame to the input. InputSystem calls it before
    // Input::begin_frame; a test without the system calls both itself.
    void pump();
    bool idle() const { return next_ == steps_.size(); }
    std::uint64_t frame() const { return frame_; }
    void clear();

    // Finds a widget's screen centre (touch coordinates); the UI module installs it.
    using WidgetLocator = bool (*)(const GameObject& obj, Vec2& centre);
    static void set_widget_locator(WidgetLocator fn);
    static WidgetLocator widget_locator();

  private:
    enum class Kind { Press, Move, Release, Cancel };
    struct Step {
        std::uint64_t frame;
        Kind kind;
        int finger;
        Vec2 p;
    };
    void add(Kind kind, Vec2 p, int finger, int frames_ahead);

    Input* input_;
    std::vector<Step> steps_;  // sorted by frame, stable
    std::size_t next_ = 0;
    std::uint64_t frame_ = 0;
};

}  // namespace engine
