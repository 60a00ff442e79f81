#pragma once
// The animator: runs a state machine from a controller file (controller.h) on its object's
// parts. Parameters (bools and floats) are set by the game; transitions between states fire
// on them and on the states' normalised times; each state plays a clip.
//
// Scene-file fields:
//   "controller": "soldier"   content/animations/soldier.json
//   "speed": 1                playback rate of the whole machine (blends included)
//
// Each frame, in late_update (after the game's update has set parameters), the machine
// advances by the frame's scaled time times `speed` (time scale 0 or speed 0 freezes it:
// no time passes and no transition fires), then checks the transitions of the state it is
// in, then writes the pose. Only layer 0 exists; queries for another layer read empty.
//
// Normalised time is the state's time over its clip's length, growing past 1 as the state
// keeps playing (a looping state's whole part counts the loops; a non-looping state holds
// its last pose). During a cross-fade the current state stays the source state until the
// blend is over: current_state_info() is the source, its normalised time still advancing;
// next_state_info() is the target, whose normalised time starts at the transition's offset
// (0) when the fade begins. When the blend ends the target becomes the current state and
// its normalised time goes on from where it was, so it reads the fade's duration already
// played. No other transition is checked while a fade runs; play() cuts one short.
// A transition of duration 0 switches at once, the target starting in that frame.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/controller.h"
#include "platform/anim/pose_mixer.h"
#include "platform/scene/component.h"
#include "platform/scene/name_id.h"

namespace engine {

struct AnimatorStateInfo {
    NameId name;  // empty when there is no such state (no controller, no transition)
    NameId tag;
    float normalized_time = 0;
    float length = 0;  // seconds of one pass at this state's speed
    float speed = 1;
    bool loop = false;

    bool valid() const { return !name.empty(); }
    bool is_name(std::string_view n) const { return valid() && name.str() == n; }
    bool is_name(NameId n) const { return valid() && name == n; }
    bool is_tag(std::string_view t) const { return !tag.empty() && tag.str() == t; }
    bool is_tag(NameId t) const { return !tag.empty() && tag == t; }
};

class Animator : public Component {
  public:
    std::string controller;
    float speed = 1;

    static void reflect(Reflect<Animator>& r);
    void awake() override;
    void late_update() override;

    // Switches to another controller file; the machine restarts in its default state.
    void set_controller(std::string name);
    bool has_controller() const;

    // Unknown parameters, or ones of the other type, are logged once each and ignored.
    void set_bool(std::string_view name, bool value);
    bool get_bool(std::string_view name) const;
    void set_float(std::string_view name, float value);
    float get_float(std::string_view name) const;
    bool has_parameter(std::string_view name) const;

    AnimatorStateInfo current_state_info(int layer = 0) const;
    AnimatorStateInfo next_state_info(int layer = 0) const;
    bool is_in_transition(int layer = 0) const;
    // How far the running blend is, 0 to 1 (0 when none runs).
    float transition_progress(int layer = 0) const;
    bool has_state(std::string_view name) const;
    // Jumps to a state at a normalised time, ending any blend. An unknown state is logged
    // once and ignored.
    void play(std::string_view state_name, float normalized_time = 0);

    // Advances `dt` scaled seconds (late_update does this each frame).
    void step(float dt);

  private:
    struct Playing {
        int state = -1;
        float time = 0;  // the clip's seconds played
    };

    void ensure_loaded() const;
    void load();
    int param_index(std::string_view name, ParamType type, const char* action) const;
    void report_once(std::string_view name, const std::string& line) const;
    float normalized(const Playing& p) const;
    AnimatorStateInfo info(const Playing& p) const;
    void advance(Playing& p, float dt) const;
    const AnimTransition* pick_transition(float before, float after) const;
    bool conditions_hold(const AnimTransition& t) const;
    bool exit_time_reached(const AnimTransition& t, float before, float after) const;
    void begin_transition(const AnimTransition& t);
    void write_pose();

    std::shared_ptr<const AnimatorController> ctrl_;
    std::string loaded_;  // the controller name last loaded (or tried)
    bool tried_ = false;
    std::vector<float> values_;
    std::vector<int> state_slot_;
    PoseMixer mixer_;
    Playing current_;
    Playing next_;
    bool in_transition_ = false;
    float fade_elapsed_ = 0;
    float fade_duration_ = 0;
    bool pose_dirty_ = false;
    mutable std::vector<std::string> reported_;  // names already logged as unknown
};

}  // namespace engine
