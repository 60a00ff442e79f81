/*
 * Blends several clips into one pose and writes it to the parts of an object. add_clip maps a
 * clip's tracks onto a shared list of targets, one for each path, so clips that move the same part
 * meet in the same accumulator. Each frame begin zeroes the weights, add accumulates samples and
 * apply writes the result. Slot numbers index slots_, so those handed out before a reset are no
 * longer valid.
 */
#include "platform/anim/pose_mixer.h"

#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"

namespace engine {

void PoseMixer::reset() {
    targets_.clear();
    slots_.clear();
    looked_up_ = false;
    any_missing_ = false;
    retry_in_ = 0;
}

// The clip must not be null, since its tracks are read here. track_target stays parallel to the
// clip's tracks: entry i is the target of track i.
int PoseMixer::add_clip(std::shared_ptr<const Clip> clip) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].clip == clip) return static_cast<int>(i);
    }
    Slot slot;
    slot.clip = std::move(clip);
    slot.track_target.reserve(slot.clip->tracks.size());
    for (const ClipTrack& track : slot.clip->tracks) {
        int found = -1;
        for (std::size_t i = 0; i < targets_.size(); ++i) {
            if (targets_[i].path == track.path) found = static_cast<int>(i);
        }
        if (found < 0) {
            found = static_cast<int>(targets_.size());
            targets_.push_back(Target{track.path, {}, false, {}, {}, 0, 0});
            // One new path makes the next apply look up every target again, including those
            // already bound.
            looked_up_ = false;
        }
        slot.track_target.push_back(found);
    }
    slots_.push_back(std::move(slot));
    return static_cast<int>(slots_.size() - 1);
}

void PoseMixer::begin() {
    for (Target& t : targets_) {
        t.position_weight = 0;
        t.rotation_weight = 0;
    }
}

void PoseMixer::add(int slot, float clip_time, float weight) {
    // An out-of-range slot or a negligible weight adds nothing, so a part given only such weights
    // keeps its pose.
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size() || weight <= 1e-6f) return;
    const Slot& s = slots_[static_cast<std::size_t>(slot)];
    const auto& tracks = s.clip->tracks;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        Target& t = targets_[static_cast<std::size_t>(s.track_target[i])];
        if (!tracks[i].position.empty()) {
            Vec3 p = tracks[i].position.sample(clip_time);
            // begin clears only the weights, so the first contribution must overwrite the sum left
            // from the last frame.
            if (t.position_weight == 0) {
                t.position = p * weight;
            } else {
                t.position += p * weight;
            }
            t.position_weight += weight;
        }
        if (!tracks[i].rotation.empty()) {
            Quat q = tracks[i].rotation.sample(clip_time);
            if (t.rotation_weight == 0) {
                t.rotation = q;
                t.rotation_weight = weight;
            } else {
                // Slerping each new rotation in by its share of the weight so far gives the
                // weighted blend exactly for two clips and closely for more.
                t.rotation_weight += weight;
                // With weights 0.2, 0.3 and 0.5 the second clip is slerped in by 0.3/0.5 = 0.6 and
                // the third by 0.5/1.0 = 0.5.
                t.rotation = slerp(t.rotation, q, weight / t.rotation_weight);
            }
        }
    }
}

void PoseMixer::look_up(GameObject& root, Target& t) {
    GameObject* part = t.path.empty() ? &root : root.find_child(t.path);
    t.ref = part ? part->ref() : ObjectRef();
    if (!part) {
        any_missing_ = true;
        if (!t.reported) {
            t.reported = true;
            Log::warning("animation of " + root.path() + ": no part \"" + t.path + "\"");
        }
    }
}

void PoseMixer::apply(GameObject& root) {
    // Resolved in the root's own world, which need not be the current one.
    const World& world = root.world();
    if (!looked_up_) {
        looked_up_ = true;
        any_missing_ = false;
        for (Target& t : targets_)
            look_up(root, t);
        // The countdown runs only in applies where something is missing.
        retry_in_ = kRetryFrames;
    } else if (any_missing_ && --retry_in_ <= 0) {
        any_missing_ = false;
        for (Target& t : targets_) {
            if (!world.resolve(t.ref)) look_up(root, t);
        }
        retry_in_ = kRetryFrames;
    }
    for (Target& t : targets_) {
        if (t.position_weight == 0 && t.rotation_weight == 0) continue;
        GameObject* part = world.resolve(t.ref);
        if (!part) {
            any_missing_ = true;
            continue;
        }
        Transform& tr = part->transform();
        // Weights need not add up to 1: clips at 0.3 and 0.1 are divided by 0.4 here.
        if (t.position_weight > 0) tr.set_local_position(t.position / t.position_weight);
        if (t.rotation_weight > 0) tr.set_local_rotation(t.rotation);
    }
}

}  // namespace engine
