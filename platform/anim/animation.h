#pragma once
// The clip player (the legacy Animation component): plays named clips on its object's parts,
// cross-fades between them, and lets callers read and set each clip's speed, time, weight
// and normalised time.
//
// Scene-file fields:
//   "clips": ["rifle:Idle", "rifle:Shoot", "Bolt"]   clip references (clip_library.h); each
//            plays under its clip name ("Idle", "Shoot", "Bolt")
//   "clip": "Idle"                 the default clip (the first of "clips" when empty)
//   "play_automatically": true     play the default clip at start
//
// Time: each playing clip advances by the frame's scaled time (so time scale 0 freezes it)
// times its own speed, in late_update. Normalised time is time / length and keeps growing
// past 1 for looping and clamped ("hold") clips: 1.5 is half way through the second pass.
// A "once" clip that reaches its end reads normalised time 1 (still playing) for the frame it
// arrives and stops on the next, rewound to 0, its last pose kept: a caller checking
// "passed 0.9" each frame never misses the end.
//
// play(name) starts the clip at full weight and stops every other one at once (a clip that
// is already playing goes on from where it is). cross_fade(name, seconds) fades the clip in
// from its present weight and every other playing clip out, each reaching its goal weight
// in exactly `seconds`; faded-out clips stop. Calling cross_fade again with the same target
// while its fade runs changes nothing, so it may be called every frame.
// A clip that is not in the list is logged as an error once per name and the call ignored.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/clip.h"
#include "platform/anim/pose_mixer.h"
#include "platform/scene/component.h"

namespace engine {

class Animation;

class AnimationState {
  public:
    float speed = 1;
    float weight = 0;
    float time = 0;  // seconds played (grows past length for looping clips)
    bool enabled = false;
    WrapMode wrap = WrapMode::Once;

    const std::string& name() const { return name_; }
    float length() const { return clip_ ? clip_->length : 0.0f; }
    float normalized_time() const { return clip_ ? time / clip_->safe_length() : 0.0f; }
    void set_normalized_time(float t) {
        if (clip_) time = t * clip_->length;
    }
    const Clip* clip() const { return clip_.get(); }

  private:
    friend class Animation;
    std::string name_;
    std::shared_ptr<const Clip> clip_;
    int slot_ = -1;
    float target_weight_ = 0;
    float fade_rate_ = 0;  // weight per second; 0: no fade
    bool stop_when_faded_ = false;
    bool at_end_ = false;  // a once clip showing its end frame
};

class Animation : public Component {
  public:
    std::vector<std::string> clips;
    std::string clip;
    bool play_automatically = true;

    static void reflect(Reflect<Animation>& r);
    void start() override;
    void late_update() override;

    // Plays the default clip; false when there is none.
    bool play();
    bool play(std::string_view name);
    void cross_fade(std::string_view name, float fade_seconds = 0.3f);
    void stop();
    void stop(std::string_view name);
    // Back to the clip's start (it keeps playing if it was).
    void rewind(std::string_view name);
    bool is_playing() const;
    bool is_playing(std::string_view name) const;

    // A clip's state, or nullptr when the list has no such clip.
    AnimationState* find(std::string_view name);
    const AnimationState* find(std::string_view name) const;
    // A clip's state; a missing clip is logged once and a detached stand-in (reset on every
    // call) is returned, so callers may read and write it safely.
    AnimationState& state(std::string_view name);
    AnimationState& operator[](std::string_view name) { return state(name); }
    std::size_t clip_count() const;

    // Adds a clip by reference, or one made in code under its own name.
    void add_clip(std::string ref);
    void add_clip(std::shared_ptr<const Clip> clip);

    // Advances `dt` scaled seconds and writes the pose (late_update does this each frame).
    void step(float dt);

  private:
    void ensure_built() const;
    void build();
    void add_state(std::string name, std::shared_ptr<const Clip> c);
    AnimationState* lookup(std::string_view name, const char* action);
    void stop_state(AnimationState& s);
    void write_pose();

    std::vector<std::unique_ptr<AnimationState>> states_;
    PoseMixer mixer_;
    AnimationState missing_;
    std::vector<std::string> reported_;
    bool built_ = false;
    bool pose_dirty_ = false;
};

}  // namespace engine
