/*
 * Runs a controller's state machine and poses the object from it. Callers set parameters; each
 * step moves the current state's time on, looks for a transition whose exit time and conditions
 * are met, and either switches or starts a fade. During a fade current_ and next_ both advance,
 * and no other transition is considered until next_ takes over. The controller's definitions are
 * only read here, while parameter values, mixer slots and playing times belong to this component
 * and are rebuilt by load.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/clip_library.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace engine {

void Animator::reflect(Reflect<Animator>& r) {
    // A controller file that does not read refuses the scene or template naming it.
    r.field("controller", &Animator::controller, [](const std::string& name, std::string& err) {
        return name.empty() || ClipLibrary::instance().controller(name, err) != nullptr;
    });
    r.field("speed", &Animator::speed);
}

void Animator::awake() {
    if (!controller.empty()) ensure_loaded();
}

void Animator::late_update() {
    step(world().time().delta_time);
}

// Comparing names means that assigning the controller field directly also reloads at the next use.
// tried_ tells a first use from a load that failed, so a bad controller is not read again on each
// call.
void Animator::ensure_loaded() const {
    // The controller is read on first use, so code may name it right after add_component.
    if (!tried_ || loaded_ != controller) const_cast<Animator*>(this)->load();
}

// Loads even when the name is unchanged, so it also puts the parameters and state back to their
// defaults.
void Animator::set_controller(std::string name) {
    controller = std::move(name);
    load();
}

void Animator::load() {
    tried_ = true;
    loaded_ = controller;
    ctrl_ = controller.empty() ? nullptr : ClipLibrary::instance().controller(controller);
    // Everything below is indexed by the old controller's parameters and states, so it is all
    // dropped before the new one is looked at.
    values_.clear();
    state_slot_.clear();
    mixer_.reset();
    current_ = {};
    next_ = {};
    in_transition_ = false;
    reported_.clear();
    if (!ctrl_) return;
    for (const AnimParam& p : ctrl_->params)
        values_.push_back(p.default_value);
    for (const AnimStateDef& s : ctrl_->states) {
        // A state without a clip still takes an entry, -1, to keep state_slot_ in step with the
        // controller's state indexes.
        state_slot_.push_back(s.clip ? mixer_.add_clip(s.clip) : -1);
    }
    current_.state = ctrl_->default_state;
    pose_dirty_ = true;
}

bool Animator::has_controller() const {
    ensure_loaded();
    return ctrl_ != nullptr;
}

// Parameter and state names share the one list. ctrl_ is used without a check, so callers must
// have found it set.
void Animator::report_once(std::string_view name, const std::string& line) const {
    for (const std::string& r : reported_) {
        if (r == name) return;
    }
    reported_.emplace_back(name);
    Log::error("Animator on " + game_object().path() + " (" + ctrl_->name + "): " + line);
}

int Animator::param_index(std::string_view name, ParamType type, const char* action) const {
    ensure_loaded();
    if (!ctrl_) return -1;  // the controller's own fault is logged already
    int i = ctrl_->find_param(name);
    // A parameter of the other type counts as missing: setting a float parameter through set_bool
    // changes nothing and is reported once.
    if (i >= 0 && ctrl_->params[static_cast<std::size_t>(i)].type == type) return i;
    // Asked every frame by a soldier whose machine lacks the name: only the first time
    // builds the message.
    for (const std::string& r : reported_) {
        if (r == name) return -1;
    }
    report_once(name, std::string("cannot ") + action + " \"" + std::string(name) + "\": no " +
                          (type == ParamType::Bool ? "bool" : "float") + " parameter of that name");
    return -1;
}

void Animator::set_bool(std::string_view name, bool value) {
    int i = param_index(name, ParamType::Bool, "set");
    // Both types share one float array; a bool is stored as 1 or 0 and read back as not zero.
    if (i >= 0) values_[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
}

bool Animator::get_bool(std::string_view name) const {
    int i = param_index(name, ParamType::Bool, "read");
    return i >= 0 && values_[static_cast<std::size_t>(i)] != 0;
}

void Animator::set_float(std::string_view name, float value) {
    int i = param_index(name, ParamType::Float, "set");
    if (i >= 0) values_[static_cast<std::size_t>(i)] = value;
}

float Animator::get_float(std::string_view name) const {
    int i = param_index(name, ParamType::Float, "read");
    return i >= 0 ? values_[static_cast<std::size_t>(i)] : 0.0f;
}

bool Animator::has_parameter(std::string_view name) const {
    ensure_loaded();
    // Logs nothing and ignores the type, so it suits asking before a set or get.
    return ctrl_ && ctrl_->find_param(name) >= 0;
}

float Animator::normalized(const Playing& p) const {
    // The result grows past 1 and is not wrapped: 2.5 s into a state of length 2 gives 1.25.
    return p.time / ctrl_->states[static_cast<std::size_t>(p.state)].length;
}

AnimatorStateInfo Animator::info(const Playing& p) const {
    AnimatorStateInfo out;
    if (!ctrl_ || p.state < 0) return out;
    const AnimStateDef& s = ctrl_->states[static_cast<std::size_t>(p.state)];
    out.name = s.name;
    out.tag = s.tag;
    out.normalized_time = normalized(p);
    // This is the time one pass takes at the state's speed: length 2 at speed 0.5 reports 4. fabs
    // keeps it positive for backward play, and speed 0 reports the plain length. The component's
    // own speed is not counted.
    out.length = s.speed != 0 ? s.length / std::fabs(s.speed) : s.length;
    out.speed = s.speed;
    out.loop = s.loop;
    return out;
}

AnimatorStateInfo Animator::current_state_info(int layer) const {
    ensure_loaded();
    // Only layer 0 exists; any other index gets an empty info.
    return layer == 0 ? info(current_) : AnimatorStateInfo{};
}

AnimatorStateInfo Animator::next_state_info(int layer) const {
    ensure_loaded();
    return layer == 0 && in_transition_ ? info(next_) : AnimatorStateInfo{};
}

bool Animator::is_in_transition(int layer) const {
    ensure_loaded();
    return layer == 0 && in_transition_;
}

float Animator::transition_progress(int layer) const {
    ensure_loaded();
    if (layer != 0 || !in_transition_) return 0;
    return std::min(1.0f, fade_elapsed_ / fade_duration_);
}

bool Animator::has_state(std::string_view name) const {
    ensure_loaded();
    return ctrl_ && ctrl_->find_state(name) >= 0;
}

void Animator::play(std::string_view state_name, float normalized_time) {
    ensure_loaded();
    if (!ctrl_) return;
    int i = ctrl_->find_state(state_name);
    if (i < 0) {
        report_once(state_name, "no state \"" + std::string(state_name) + "\" to play");
        return;
    }
    current_.state = i;
    // The start point is a fraction of the state's length, so 0.5 in a 2 s state starts at 1 s.
    // Naming the current state restarts it, and a fade under way is dropped.
    current_.time = normalized_time * ctrl_->states[static_cast<std::size_t>(i)].length;
    next_ = {};
    in_transition_ = false;
    pose_dirty_ = true;
}

void Animator::advance(Playing& p, float dt) const {
    p.time += dt * ctrl_->states[static_cast<std::size_t>(p.state)].speed;
}

// All conditions must hold, and an empty list holds at once. Greater and Less are strict, so a
// value equal to the threshold meets neither.
bool Animator::conditions_hold(const AnimTransition& t) const {
    for (const AnimCondition& c : t.conditions) {
        const float v = values_[static_cast<std::size_t>(c.param)];
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::IsTrue:
                ok = v != 0;
                break;
            case ConditionMode::IsFalse:
                ok = v == 0;
                break;
            case ConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case ConditionMode::Less:
                ok = v < c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::exit_time_reached(const AnimTransition& t, float before, float after) const {
    if (!t.has_exit_time) return true;
    const AnimStateDef& s = ctrl_->states[static_cast<std::size_t>(current_.state)];
    // With exit time 0.75, moving from 2.7 to 2.8 gives floor(2.05) = 2 against floor(1.95) = 1,
    // so it opens; from 2.8 to 2.9 both give 2 and it is shut. Conditions must hold in that very
    // frame, or the transition waits for the next loop.
    if (s.loop && t.exit_time < 1) {
        // Opens in the frame the loop passes that point, once each loop.
        return after > before && std::floor(after - t.exit_time) > std::floor(before - t.exit_time);
    }
    // Here the transition stays open once the point is passed, so its conditions may come true
    // later.
    return after >= t.exit_time;
}

const AnimTransition* Animator::pick_transition(float before, float after) const {
    // Transitions from any state come before the current state's own, and within each list the
    // first match wins, so list order is priority.
    for (const AnimTransition& t : ctrl_->any_transitions) {
        // Without this test, a condition that stays true would restart the state it leads to at
        // every check.
        if (t.to == current_.state && !t.to_self) continue;
        if (exit_time_reached(t, before, after) && conditions_hold(t)) return &t;
    }
    for (int i : ctrl_->by_state[static_cast<std::size_t>(current_.state)]) {
        const AnimTransition& t = ctrl_->transitions[static_cast<std::size_t>(i)];
        if (exit_time_reached(t, before, after) && conditions_hold(t)) return &t;
    }
    return nullptr;
}

void Animator::begin_transition(const AnimTransition& t) {
    // The offset is a fraction of the target's length: 0.25 into a 2 s state starts at 0.5 s.
    Playing target{t.to, t.offset * ctrl_->states[static_cast<std::size_t>(t.to)].length};
    // An instant switch sets up no fade, so fade_duration_ is above 0 whenever in_transition_ is
    // set, and the divisions by it rely on that.
    if (t.duration <= 0) {
        current_ = target;
        in_transition_ = false;
        return;
    }
    next_ = target;
    in_transition_ = true;
    fade_elapsed_ = 0;
    fade_duration_ = t.duration;
}

void Animator::step(float dt) {
    ensure_loaded();
    if (!ctrl_) return;
    const float d = dt * speed;
    // With time frozen or speed 0 no state moves and no transition is looked for, so parameters
    // set meanwhile wait; a pending pose is still written below.
    if (d != 0 && dt > 0) {
        if (in_transition_) {
            advance(current_, d);
            advance(next_, d);
            // Fades run on the component's speed: at speed 2, a 0.5 s fade takes 0.25 s. fabs lets
            // it finish in backward play too.
            fade_elapsed_ += std::fabs(d);
            if (fade_elapsed_ >= fade_duration_) {
                // next_ has been advancing during the fade, so it carries on from its present
                // time. Transitions out of it are first looked for in the next step.
                current_ = next_;
                next_ = {};
                in_transition_ = false;
            }
        } else {
            const float before = normalized(current_);
            advance(current_, d);
            // At most one transition is taken per step, so a chain of instant ones needs a step
            // for each.
            if (const AnimTransition* t = pick_transition(before, normalized(current_))) {
                begin_transition(*t);
            }
        }
        pose_dirty_ = true;
    }
    if (pose_dirty_) write_pose();
}

void Animator::write_pose() {
    pose_dirty_ = false;
    auto add = [this](const Playing& p, float weight) {
        const AnimStateDef& s = ctrl_->states[static_cast<std::size_t>(p.state)];
        if (s.clip)
            mixer_.add(state_slot_[static_cast<std::size_t>(p.state)],
                       s.clip->local_time(p.time, s.loop), weight);
    };
    mixer_.begin();
    if (in_transition_) {
        // The two weights sum to 1: 0.1 s into a 0.4 s fade, the target has 0.25 and the state
        // being left 0.75. A state without a clip adds nothing for its share.
        const float w = std::min(1.0f, fade_elapsed_ / fade_duration_);
        add(current_, 1 - w);
        add(next_, w);
    } else {
        add(current_, 1);
    }
    mixer_.apply(game_object());
}

}  // namespace engine
