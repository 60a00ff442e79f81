/*
 * Plays named clips on one object and blends them by weight. The clip references become
 * AnimationState entries on first use, each tied to a slot in the shared mixer. The play, fade and
 * stop calls only edit those entries; step then moves fades and times forward, and write_pose
 * feeds the enabled clips to the mixer. pose_dirty_ links the two halves, so a change made while
 * time stands still is still shown at the next step.
 */
#include "platform/anim/animation.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/clip_library.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace engine {

void Animation::reflect(Reflect<Animation>& r) {
    r.field("clips", &Animation::clips);
    r.field("clip", &Animation::clip);
    r.field("play_automatically", &Animation::play_automatically);
}

void Animation::start() {
    ensure_built();
    // A clip another component started first (in its awake or start) is left playing.
    if (play_automatically && !is_playing()) play();
}

void Animation::late_update() {
    step(world().time().delta_time);
}

void Animation::ensure_built() const {
    // The clip list is read on first use, so code may fill it right after add_component.
    if (!built_) const_cast<Animation*>(this)->build();
}

void Animation::build() {
    // Set before the loop because add_state calls find, which calls ensure_built; with the flag
    // still false that would start build again without end.
    built_ = true;
    for (const std::string& ref : clips) {
        // A reference the library cannot supply gets no state, so later calls by its name are
        // treated as missing.
        if (auto c = ClipLibrary::instance().clip(ref)) {
            add_state(std::string(ClipLibrary::clip_part(ref)), std::move(c));
        }
    }
}

void Animation::add_state(std::string name, std::shared_ptr<const Clip> c) {
    // The first clip under a name wins, and a later one is dropped with a warning.
    if (find(name)) {
        Log::warning("Animation on " + game_object().path() + ": clip \"" + name +
                     "\" is listed twice");
        return;
    }
    // Each state has its own heap allocation, so pointers and references handed out by find and
    // state stay valid when states_ grows.
    auto s = std::make_unique<AnimationState>();
    s->name_ = std::move(name);
    s->wrap = c->wrap;
    // The slot links this state to its clip inside the mixer. It must be taken before c is moved
    // from on the next line.
    s->slot_ = mixer_.add_clip(c);
    s->clip_ = std::move(c);
    states_.push_back(std::move(s));
}

void Animation::add_clip(std::string ref) {
    // Before the first use the reference is only queued, and build resolves it with the rest.
    if (!built_) {
        clips.push_back(std::move(ref));
        return;
    }
    if (auto c = ClipLibrary::instance().clip(ref)) {
        add_state(std::string(ClipLibrary::clip_part(ref)), std::move(c));
    }
    clips.push_back(std::move(ref));
}

void Animation::add_clip(std::shared_ptr<const Clip> c) {
    if (!c) return;
    // The listed clips are built first, so they keep their names against this one, and the first
    // of them stays the default.
    ensure_built();
    add_state(c->name, c);
}

std::size_t Animation::clip_count() const {
    ensure_built();
    return states_.size();
}

const AnimationState* Animation::find(std::string_view name) const {
    ensure_built();
    for (const auto& s : states_) {
        if (s->name_ == name) return s.get();
    }
    return nullptr;
}

AnimationState* Animation::find(std::string_view name) {
    return const_cast<AnimationState*>(std::as_const(*this).find(name));
}

AnimationState* Animation::lookup(std::string_view name, const char* action) {
    if (AnimationState* s = find(name)) return s;
    // One list serves all actions: a name reported by play is not reported again by stop or
    // rewind.
    if (std::find(reported_.begin(), reported_.end(), name) == reported_.end()) {
        reported_.emplace_back(name);
        Log::error("Animation on " + game_object().path() + ": no clip \"" + std::string(name) +
                   "\" to " + action);
    }
    return nullptr;
}

AnimationState& Animation::state(std::string_view name) {
    if (AnimationState* s = lookup(name, "use")) return *s;
    missing_ = AnimationState();
    return missing_;
}

bool Animation::play() {
    ensure_built();
    // A default clip that is named but absent makes this return false; it does not fall back to
    // the first state.
    if (!clip.empty()) return play(clip);
    if (states_.empty()) return false;
    return play(states_.front()->name_);
}

// Speed and wrap stay as the caller set them, for the next play. No pose is requested, so the
// parts stay where the clip left them.
void Animation::stop_state(AnimationState& s) {
    s.enabled = false;
    s.weight = 0;
    s.time = 0;
    s.target_weight_ = 0;
    s.fade_rate_ = 0;
    s.stop_when_faded_ = false;
    s.at_end_ = false;
}

bool Animation::play(std::string_view name) {
    AnimationState* s = lookup(name, "play");
    if (!s) return false;
    for (auto& o : states_) {
        if (o.get() != s && o->enabled) stop_state(*o);
    }
    // Time is left alone: a running clip goes on, and a stopped one starts from 0 or from a time
    // the caller has set since.
    s->enabled = true;
    s->weight = 1;
    s->target_weight_ = 1;
    s->fade_rate_ = 0;
    s->stop_when_faded_ = false;
    pose_dirty_ = true;
    return true;
}

void Animation::cross_fade(std::string_view name, float fade_seconds) {
    // A fade of no length would divide by zero below, so it becomes a plain play.
    if (fade_seconds <= 0) {
        play(name);
        return;
    }
    AnimationState* s = lookup(name, "cross-fade to");
    if (!s) return;
    if (!s->enabled) {
        stop_state(*s);
        s->enabled = true;
    }
    // Already on its way to full weight (or there): the running fade goes on unchanged.
    const bool heading_in = s->target_weight_ == 1 && (s->fade_rate_ > 0 || s->weight >= 1);
    if (!heading_in) {
        s->target_weight_ = 1;
        s->stop_when_faded_ = false;
        // The rate covers just the weight still missing: from 0.25 over 0.3 s it is 0.75 / 0.3 =
        // 2.5 a second.
        s->fade_rate_ = std::max(0.0f, 1 - s->weight) / fade_seconds;
        if (s->fade_rate_ == 0) s->weight = 1;
    }
    for (auto& o : states_) {
        if (o.get() == s || !o->enabled || o->stop_when_faded_) continue;
        // A clip with no weight would get rate 0, which step reads as no fade, and so would never
        // be stopped; it is stopped here instead.
        if (o->weight <= 0) {
            stop_state(*o);
            continue;
        }
        o->target_weight_ = 0;
        o->stop_when_faded_ = true;
        o->fade_rate_ = o->weight / fade_seconds;
    }
    pose_dirty_ = true;
}

void Animation::stop() {
    ensure_built();
    for (auto& s : states_)
        stop_state(*s);
}

void Animation::stop(std::string_view name) {
    if (AnimationState* s = lookup(name, "stop")) stop_state(*s);
}

void Animation::rewind(std::string_view name) {
    if (AnimationState* s = lookup(name, "rewind")) {
        s->time = 0;
        s->at_end_ = false;
        // Rewinding a stopped clip asks for no new pose, but must not cancel a request already
        // pending.
        pose_dirty_ = s->enabled || pose_dirty_;
    }
}

bool Animation::is_playing() const {
    ensure_built();
    for (const auto& s : states_) {
        if (s->enabled) return true;
    }
    return false;
}

bool Animation::is_playing(std::string_view name) const {
    const AnimationState* s = find(name);
    return s && s->enabled;
}

void Animation::step(float dt) {
    ensure_built();
    if (dt > 0) {
        for (auto& sp : states_) {
            AnimationState& s = *sp;
            if (!s.enabled) continue;
            if (s.at_end_) {  // its end frame was shown last frame
                stop_state(s);
                continue;
            }
            if (s.fade_rate_ > 0) {
                const float d = s.fade_rate_ * dt;
                s.weight = s.weight < s.target_weight_ ? std::min(s.weight + d, s.target_weight_)
                                                       : std::max(s.weight - d, s.target_weight_);
                // Frame times summed in floats land a hair off the goal; a fade ends on time.
                if (std::fabs(s.weight - s.target_weight_) < 1e-5f) {
                    s.weight = s.target_weight_;
                    s.fade_rate_ = 0;
                    if (s.stop_when_faded_) {
                        stop_state(s);
                        // The stopped clip's time was just reset to 0, and advancing it below
                        // would spoil that.
                        continue;
                    }
                }
            }
            s.time += dt * s.speed;
            // Only Once clips are clamped. With length 1, time 0.95 and a 0.1 s frame, 1.05
            // becomes 1 and at_end_ is set; the next step stops the clip. Played backwards the end
            // is time 0, so a caller must first set time past 0 or the clip ends on its first
            // step.
            if (s.wrap == WrapMode::Once) {
                const float len = s.clip_->length;
                if (s.speed >= 0 && s.time >= len) {
                    s.time = len;
                    s.at_end_ = true;
                } else if (s.speed < 0 && s.time <= 0) {
                    s.time = 0;
                    s.at_end_ = true;
                }
            }
        }
        pose_dirty_ = true;
    }
    if (pose_dirty_) write_pose();
}

void Animation::write_pose() {
    pose_dirty_ = false;
    mixer_.begin();
    bool any = false;
    for (const auto& s : states_) {
        if (!s->enabled || s->weight <= 0) continue;
        // The growing time is turned into a position within the clip only here, so the state's own
        // time keeps counting passes.
        mixer_.add(s->slot_, s->clip_->local_time(s->time, s->wrap == WrapMode::Loop), s->weight);
        any = true;
    }
    // With nothing playing the mixer is not applied, which is what keeps the last pose after a
    // stop.
    if (any) mixer_.apply(game_object());
}

}  // namespace engine
