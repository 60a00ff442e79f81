#pragma once
// Binds the tracks of a component's clips to the parts of the animated object and writes
// their blended pose. Parts are found by name path once; a part that is missing (or was
// destroyed) is looked up again every kRetryFrames applies, so a missing part costs nothing
// in between. Setting up (add_clip) allocates; begin/add/apply do not.
//
// Blending: each part takes the weighted mean of the clips that animate it (positions
// averaged, rotations slerped in turn), normalised by the weights of those clips alone. A
// part no playing clip animates keeps whatever pose it has.

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/clip.h"
#include "platform/scene/object_ref.h"

namespace engine {

class GameObject;

class PoseMixer {
  public:
    static constexpr int kRetryFrames = 30;

    // Forgets every clip and part.
    void reset();
    // A slot for the clip's tracks (the same clip twice gives the same slot).
    int add_clip(std::shared_ptr<const Clip> clip);
    std::size_t part_count() const { return targets_.size(); }

    // One frame's blend: begin, then add each playing clip at its clip time, then apply.
    void begin();
    void add(int slot, float clip_time, float weight);
    void apply(GameObject& root);

  private:
    struct Target {
        std::string path;
        ObjectRef ref;
        bool reported = false;
        Vec3 position;
        Quat rotation;
        float position_weight = 0;
        float rotation_weight = 0;
    };
    struct Slot {
        std::shared_ptr<const Clip> clip;
        std::vector<int> track_target;  // by track index
    };

    void look_up(GameObject& root, Target& t);

    std::vector<Target> targets_;
    std::vector<Slot> slots_;
    bool looked_up_ = false;
    bool any_missing_ = false;
    int retry_in_ = 0;
};

}  // namespace engine
