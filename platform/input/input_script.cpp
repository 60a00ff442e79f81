/*
 * Reads a JSON list of timed input steps and plays them into Input while a world runs. Parsing is
 * strict and all or nothing: one bad step rejects the script with its number and the reason. At
 * play time after_frame() releases the keys of its previous call, fires the steps that are due and
 * then pumps the touches. The key events it queues are seen by the game at the next
 * Input::begin_frame(). finish() warns once about steps the run never reached.
 */
#include "platform/input/input_script.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/scene/log.h"
#include "platform/scene/world.h"

namespace engine {

namespace {

using nlohmann::json;

struct KeyName {
    std::string_view name;
    Key key;
};

// Names are matched exactly, including case. Single letters and digits are not listed, as
// key_from_name() computes them.
constexpr std::array<KeyName, 15> kNamedKeys{{
    {"Escape", Key::Escape},
    {"Space", Key::Space},
    {"Enter", Key::Enter},
    {"Tab", Key::Tab},
    {"Backspace", Key::Backspace},
    {"Left", Key::Left},
    {"Right", Key::Right},
    {"Up", Key::Up},
    {"Down", Key::Down},
    {"F1", Key::F1},
    {"F2", Key::F2},
    {"F3", Key::F3},
    {"F4", Key::F4},
    {"F11", Key::F11},
    {"Back", Key::Escape},  // Android's back button
}};

std::string step_name(std::size_t i) {
    return "step " + std::to_string(i + 1);
}

// Accepts points on the edges as well as inside, and leaves `out` alone on failure.
bool read_point(const json& j, Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    const double x = j[0].get<double>(), y = j[1].get<double>();
    if (!(x >= 0 && x <= kScriptWidth && y >= 0 && y <= kScriptHeight)) return false;
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

// Takes whole numbers only: 3.0 is stored as a floating value and is refused. `hi` must not be
// negative, since it is compared as unsigned.
bool read_int(const json& j, long long lo, long long hi, long long& out) {
    if (j.is_number_unsigned() || j.is_number_integer()) {
        // Tested before the conversion, because a value such as 18446744073709551615 would turn
        // into -1 as a long long.
        if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(hi))
            return false;
        out = j.get<long long>();
        return out >= lo && out <= hi;
    }
    return false;
}

// One step; `error` says what is wrong with it.
bool read_step(const json& j, ScriptStep& s, std::string& error) {
    if (!j.is_object()) return error = "not an object", false;
    // Count the fields that say when the step fires and what it does; each must end at exactly
    // one.
    int when = 0, what = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        long long n = 0;
        if (k == "frame") {
            ++when;
            if (!read_int(v, 0, 1LL << 40, n))
                return error = "\"frame\" wants a frame count", false;
            s.frame = static_cast<std::uint64_t>(n);
        } else if (k == "time") {
            ++when;
            if (!v.is_number() || !(v.get<double>() >= 0) || !std::isfinite(v.get<double>()))
                return error = "\"time\" wants game seconds", false;
            s.at_time = true;
            s.seconds = v.get<double>();
        } else if (k == "tap") {
            ++what;
            // The type of the value picks the kind: a string is looked up in the scene when the
            // step fires, an array is a fixed point.
            if (v.is_string()) {
                s.kind = ScriptStep::Kind::TapObject;
                s.path = v.get<std::string>();
                if (s.path.empty())
                    return error = "\"tap\" wants a scene path, not an empty one", false;
            } else {
                s.kind = ScriptStep::Kind::Tap;
                if (!read_point(v, s.from))
                    return error = "\"tap\" wants a scene path or [x, y] inside 1280x800", false;
                s.to = s.from;
            }
        } else if (k == "drag") {
            ++what;
            s.kind = ScriptStep::Kind::Drag;
            if (!v.is_array() || v.size() != 2 || !read_point(v[0], s.from) ||
                !read_point(v[1], s.to))
                return error = "\"drag\" wants [[x, y], [x, y]] inside 1280x800", false;
        } else if (k == "key") {
            ++what;
            s.kind = ScriptStep::Kind::Key;
            // A value that is not a string and an unknown name both become Unknown, so one test
            // rejects them.
            s.key = v.is_string() ? key_from_name(v.get<std::string>()) : Key::Unknown;
            if (s.key == Key::Unknown) return error = "\"key\" wants a key name", false;
        } else if (k == "frames") {
            if (!read_int(v, 1, kScriptMaxDragFrames, n))
                return error = "\"frames\" wants 1 to " + std::to_string(kScriptMaxDragFrames),
                       false;
            s.frames = static_cast<int>(n);
        } else if (k == "finger") {
            if (!read_int(v, 0, kScriptMaxFinger, n))
                return error = "\"finger\" wants 0 to " + std::to_string(kScriptMaxFinger), false;
            s.finger = static_cast<int>(n);
        } else {
            return error = "unknown field \"" + k + "\"", false;
        }
    }
    if (when != 1) return error = "wants one of \"frame\" and \"time\"", false;
    if (what != 1) return error = "wants one of \"tap\", \"drag\" and \"key\"", false;
    // Checked after the loop because the kind may not be known when the field is met: the fields
    // come in sorted order, so "frames" is seen before "tap". The test asks the JSON, since
    // s.frames alone cannot tell a given value from the default.
    if (j.contains("frames") && s.kind != ScriptStep::Kind::Drag)
        return error = "\"frames\" belongs to a drag", false;
    if (j.contains("finger") && s.kind == ScriptStep::Kind::Key)
        return error = "a key has no finger", false;
    return true;
}

}  // namespace

Key key_from_name(std::string_view name) {
    for (const KeyName& k : kNamedKeys)
        if (k.name == name) return k.key;
    if (name.size() == 1) {
        const char c = name[0];
        // Relies on A to Z, and Num0 to Num9 below, being consecutive in Key: 'C' gives Key::A +
        // 2, which is Key::C.
        if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
        if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
    }
    return Key::Unknown;
}

// On failure `out` is empty and `error` is set. An empty list is valid and gives no steps.
bool parse_input_script(std::string_view text, std::vector<ScriptStep>& out, std::string& error) {
    out.clear();
    // With exceptions turned off, bad text yields a discarded value instead of a throw.
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return error = "not JSON", false;
    if (!doc.is_array()) return error = "not a list of steps", false;
    out.reserve(doc.size());
    for (std::size_t i = 0; i < doc.size(); ++i) {
        ScriptStep s;
        std::string why;
        if (!read_step(doc[i], s, why)) {
            out.clear();
            return error = step_name(i) + ": " + why, false;
        }
        out.push_back(std::move(s));
    }
    return true;
}

// Sizes done_ from the member, as the parameter has been moved from by then. Members initialize in
// declaration order, so steps_ must be declared before done_, and input_ before touches_.
ScriptPlayer::ScriptPlayer(std::vector<ScriptStep> steps, Input* input)
    : steps_(std::move(steps)),
      done_(steps_.size(), false),
      input_(input ? input : &Input::instance()),
      touches_(input_) {
    held_.reserve(8);
}

// Scales from script space to the current window and flips y. In a 2560x1600 window the script
// point (640, 200) becomes (1280, 1200).
Vec2 ScriptPlayer::to_touch(Vec2 p) const {
    // Touch coordinates have their origin at the bottom-left.
    return {p.x * static_cast<float>(Screen::width) / kScriptWidth,
            (kScriptHeight - p.y) * static_cast<float>(Screen::height) / kScriptHeight};
}

// Performs one step; after_frame() has already marked it done, so a step that fails here is not
// tried again.
void ScriptPlayer::fire(std::size_t i) {
    const ScriptStep& s = steps_[i];
    switch (s.kind) {
        case ScriptStep::Kind::TapObject: {
            const World* w = World::current_or_null();
            GameObject* obj = w ? w->find(s.path) : nullptr;
            Vec2 centre;
            const auto locate = ScriptedInput::widget_locator();
            // The widget is located now and not at parse time, so the tap lands where it currently
            // is. A missing world, object, locator or position only costs this step.
            if (!obj || !locate || !locate(*obj, centre)) {
                Log::warning("script " + step_name(i) + ": " +
                             (obj ? "no widget on screen at \"" : "no active object at \"") +
                             s.path + "\"; going on");
                return;
            }
            // The located centre is passed on as it comes, without to_touch(), which is only for
            // script coordinates.
            touches_.tap(centre, s.finger);
            return;
        }
        case ScriptStep::Kind::Tap:
            touches_.tap(to_touch(s.from), s.finger);
            return;
        case ScriptStep::Kind::Drag:
            touches_.drag(to_touch(s.from), to_touch(s.to), s.frames, s.finger);
            return;
        case ScriptStep::Kind::Key:
            input_->key_down(s.key);
            // Remembered so that the next after_frame() releases it.
            held_.push_back(s.key);
            return;
    }
}

void ScriptPlayer::after_frame(const World& world) {
    // Must come before the steps fire, or a key pressed below would be released in the same call.
    // When the same key is pressed again now, its release is queued first and the new press still
    // registers.
    for (Key k : held_)
        input_->key_up(k);
    held_.clear();
    const auto frame = world.time().frame_count;
    const double now = world.time().time;
    for (std::size_t i = 0; i < steps_.size() && fired_ < steps_.size(); ++i) {
        if (done_[i]) continue;
        const ScriptStep& s = steps_[i];
        // A step fires at the first call at or past its moment, so one for frame 10 still fires if
        // the first call comes at frame 12. Steps due together fire in list order, and a later
        // step does not wait for an earlier one that is not due.
        if (s.at_time ? now < s.seconds : frame < s.frame) continue;
        done_[i] = true;
        ++fired_;
        fire(i);
    }
    // Comes after the steps, so taps and drags started in this call are included.
    touches_.pump();
}

void ScriptPlayer::finish() {
    if (finished_) return;
    finished_ = true;
    if (remaining() == 0) return;
    std::size_t first = 0;
    // The return above guarantees that an unfired step exists, which ends this search. It finds
    // the first in list order, which need not be the earliest due.
    while (done_[first])
        ++first;
    const ScriptStep& s = steps_[first];
    Log::warning(
        "script: " + std::to_string(remaining()) + " step(s) past the end of the run, from " +
        step_name(first) + " at " +
        (s.at_time ? std::to_string(s.seconds) + " s" : "frame " + std::to_string(s.frame)));
}

}  // namespace engine
