#pragma once
// A replay script: input steps read from a JSON list, each at a frame or a game second,
// played into the input as a player would give it (the game's --script option).
//
//   [ {"frame": 30, "tap": "Canvas/LevelSelection/BackButton"},   a widget by scene path
//     {"time": 2.5, "tap": [640, 400]},                            a point
//     {"frame": 90, "drag": [[640, 600], [640, 200]], "frames": 12},
//     {"time": 4, "key": "Escape"} ]
//
// Points are in the 1280x800 reference screen, x from the left and y from the top as a
// screenshot reads, scaled to the window. "frame": N fires once N frames have run, so the
// game sees it on frame N + 1; "time": S once S game seconds have passed (they stand still
// while the game is paused). A drag moves over "frames" frames (default 10); "finger"
// (default 0) picks the finger of a tap or drag. A key is pressed for one frame. Anything
// else in a step is refused, so a misspelt field is not quietly ignored.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/scene/math.h"

namespace engine {

class World;

struct ScriptStep {
    enum class Kind { TapObject, Tap, Drag, Key };
    Kind kind = Kind::Tap;
    bool at_time = false;     // "time" rather than "frame"
    std::uint64_t frame = 0;  // when not at_time
    double seconds = 0;       // when at_time
    std::string path;         // TapObject
    Vec2 from, to;            // reference-screen points (top-left origin)
    int frames = 10;          // Drag
    int finger = 0;
    Key key = Key::Unknown;
};

inline constexpr float kScriptWidth = 1280, kScriptHeight = 800;
inline constexpr int kScriptMaxDragFrames = 3600;
inline constexpr int kScriptMaxFinger = 9;

// Reads a script. False with a one-line reason (naming the step) for a text that is not
// JSON or a step that is not one of the above.
bool parse_input_script(std::string_view text, std::vector<ScriptStep>& out, std::string& error);
// The key of a name as the script spells it ("Escape", "Space", "A", "7", "F11"), or Unknown.
Key key_from_name(std::string_view name);

// Plays a script: after_frame() after every frame fires the steps that are due and hands
// the input its events; finish() at the end of the run logs, once, the steps it never ran.
class ScriptPlayer {
  public:
    explicit ScriptPlayer(std::vector<ScriptStep> steps, Input* input = nullptr);

    void after_frame(const World& world);
    void finish();
    std::size_t remaining() const { return steps_.size() - fired_; }

  private:
    void fire(std::size_t i);
    Vec2 to_touch(Vec2 p) const;

    std::vector<ScriptStep> steps_;
    std::vector<bool> done_;
    std::size_t fired_ = 0;
    Input* input_;
    ScriptedInput touches_;
    std::vector<Key> held_;  // pressed last frame, let go this one
    bool finished_ = false;
};

}  // namespace engine
