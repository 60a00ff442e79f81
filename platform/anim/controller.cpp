/*
 * Builds an AnimatorController from JSON and links its states to their clips. parse_controller
 * reads parameters, then states, then transitions, because transitions and conditions store the
 * indices of entries read before them; those lists must not be reordered afterwards. resolve_clips
 * is a separate, later step that needs the parsed states and the file's own clips. The readers
 * share one error text: the innermost writes the fault and each caller puts its own place in
 * front, giving "transition 2: condition 0: ...".
 */
#include "platform/anim/controller.h"

#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "platform/scene/log.h"
#include "platform/scene/reflect.h"

namespace engine {

// The index is what transitions store in from and to; -1 means no such state.
int AnimatorController::find_state(std::string_view state_name) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name.str() == state_name) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::find_param(std::string_view param_name) const {
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (params[i].name == param_name) return static_cast<int>(i);
    }
    return -1;
}

// Tries the controller's own clips first and `resolve` second. References that neither can answer
// are appended to `missing`, once per state, and those states keep the length and loop they were
// parsed with.
void AnimatorController::resolve_clips(
    const std::function<std::shared_ptr<const Clip>(std::string_view ref)>& resolve,
    std::vector<std::string>& missing) {
    for (AnimStateDef& s : states) {
        if (s.clip_ref.empty()) continue;
        // "walk" or "THIS_FILE:walk" may name one of the file's own clips.
        std::string_view own = s.clip_ref;
        if (auto colon = own.find(':'); colon != std::string_view::npos) {
            // In a controller named "soldier", "soldier:walk" becomes "walk", while "rifle:walk"
            // becomes an empty view. Clips from parse_clip have a name, so the empty view matches
            // none of them and the reference goes to `resolve`.
            own = own.substr(0, colon) == name ? own.substr(colon + 1) : std::string_view{};
        }
        std::shared_ptr<const Clip> found;
        for (const auto& c : clips) {
            // The search runs to the end, so of two own clips with one name the later is used.
            if (c->name == own) found = c;
        }
        if (!found) found = resolve(s.clip_ref);
        if (!found) {
            missing.push_back(s.clip_ref);
            continue;
        }
        s.clip = found;
        // The clip's length replaces a "length" from the file, which therefore counts just for
        // states without a clip. The state's speed is not applied here.
        s.length = found->safe_length();
        // A "loop" written in the file wins over the clip's wrap mode, also when it is false.
        if (!s.loop_given) s.loop = found->loops();
    }
}

// The presence of "states" alone tells a controller from a clip file.
bool is_controller_doc(const json& j) {
    return j.is_object() && j.contains("states");
}

namespace {

// Refusing unknown keys turns a misspelt field into an error instead of a silent default.
bool only_fields(const json& j, std::initializer_list<const char*> allowed, std::string& error) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* a : allowed)
            known = known || it.key() == a;
        if (!known) {
            error = "unknown field " + quote_for_log(it.key());
            return false;
        }
    }
    return true;
}

// An absent key succeeds and leaves `out` as it was, so the caller sets the default beforehand.
// The same holds for get_number and get_bool.
bool get_text(const json& j, const char* key, std::string& out, std::string& error) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) return error = std::string("\"") + key + "\": expected a text", false;
    out = j[key].get<std::string>();
    return true;
}

bool get_number(const json& j, const char* key, float& out, std::string& error) {
    if (!j.contains(key)) return true;
    // read_number puts its reason in `error`, and the line below wraps that reason with the key.
    if (!read_number(j[key], out, error))
        return error = std::string("\"") + key + "\": " + error, false;
    return true;
}

bool get_bool(const json& j, const char* key, bool& out, std::string& error) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean())
        return error = std::string("\"") + key + "\": expected true or false", false;
    out = j[key].get<bool>();
    return true;
}

// The type is read before "default" because it decides how the default is parsed. A bool is stored
// as 1 or 0, so both types fit one float field; without "type" a parameter is a bool.
bool read_param(const json& j, AnimParam& p, std::string& error) {
    if (!j.is_object()) return error = "expected an object", false;
    if (!only_fields(j, {"name", "type", "default"}, error)) return false;
    std::string type = "bool";
    if (!get_text(j, "name", p.name, error) || !get_text(j, "type", type, error)) return false;
    if (p.name.empty()) return error = "a parameter needs a \"name\"", false;
    if (type == "bool") {
        p.type = ParamType::Bool;
        bool v = false;
        if (!get_bool(j, "default", v, error)) return false;
        p.default_value = v ? 1.0f : 0.0f;
    } else if (type == "float") {
        p.type = ParamType::Float;
        if (!get_number(j, "default", p.default_value, error)) return false;
    } else {
        return error = "\"type\" must be \"bool\" or \"float\"", false;
    }
    return true;
}

// Name and tag pass through plain strings first, so the empty name can be refused before the ids
// are made.
bool read_state(const json& j, AnimStateDef& s, std::string& error) {
    if (!j.is_object()) return error = "expected an object", false;
    if (!only_fields(j, {"name", "tag", "clip", "speed", "loop", "length"}, error)) return false;
    std::string name, tag;
    if (!get_text(j, "name", name, error) || !get_text(j, "tag", tag, error) ||
        !get_text(j, "clip", s.clip_ref, error) || !get_number(j, "speed", s.speed, error) ||
        !get_bool(j, "loop", s.loop, error) || !get_number(j, "length", s.length, error)) {
        return false;
    }
    if (name.empty()) return error = "a state needs a \"name\"", false;
    if (s.length <= 0) return error = "\"length\" must be above 0", false;
    s.name = NameId(name);
    s.tag = NameId(tag);
    // Remembers that the file spoke about looping, since s.loop alone cannot show whether it was
    // set; resolve_clips reads this.
    s.loop_given = j.contains("loop");
    return true;
}

// Stores the parameter's index, so the parameters must already be in `c`. The test has to suit the
// type: "is" for a bool, "greater" or "less" for a float.
bool read_condition(const json& j, const AnimatorController& c, AnimCondition& out,
                    std::string& error) {
    if (!j.is_object()) return error = "expected an object", false;
    if (!only_fields(j, {"param", "is", "greater", "less"}, error)) return false;
    std::string param;
    if (!get_text(j, "param", param, error)) return false;
    out.param = c.find_param(param);
    if (out.param < 0) return error = "unknown parameter " + quote_for_log(param), false;
    const bool is_bool = c.params[static_cast<std::size_t>(out.param)].type == ParamType::Bool;
    const int tests = static_cast<int>(j.contains("is")) + static_cast<int>(j.contains("greater")) +
                      static_cast<int>(j.contains("less"));
    // One condition holds one test. A range such as 0.1 to 0.5 takes two conditions on the same
    // parameter, one "greater" and one "less".
    if (tests != 1) return error = "give exactly one of \"is\", \"greater\" or \"less\"", false;
    if (j.contains("is")) {
        if (!is_bool)
            return error = quote_for_log(param) + " is a float: use \"greater\" or \"less\"", false;
        bool v = true;
        if (!get_bool(j, "is", v, error)) return false;
        out.mode = v ? ConditionMode::IsTrue : ConditionMode::IsFalse;
        return true;
    }
    if (is_bool) return error = quote_for_log(param) + " is a bool: use \"is\"", false;
    out.mode = j.contains("greater") ? ConditionMode::Greater : ConditionMode::Less;
    return get_number(j, out.mode == ConditionMode::Greater ? "greater" : "less", out.threshold,
                      error);
}

// `any` selects the allowed fields: an any-state transition has no "from" but may have "to_self",
// and the reverse holds for an ordinary one. Its t.from keeps the initial value.
bool read_transition(const json& j, const AnimatorController& c, bool any, AnimTransition& t,
                     std::string& error) {
    if (!j.is_object()) return error = "expected an object", false;
    bool fields_ok = any ? only_fields(j,
                                       {"to", "conditions", "has_exit_time", "exit_time",
                                        "duration", "offset", "to_self"},
                                       error)
                         : only_fields(j,
                                       {"from", "to", "conditions", "has_exit_time", "exit_time",
                                        "duration", "offset"},
                                       error);
    if (!fields_ok) return false;
    std::string from, to;
    if (!get_text(j, "from", from, error) || !get_text(j, "to", to, error)) return false;
    if (!any) {
        t.from = c.find_state(from);
        if (t.from < 0) return error = "\"from\": unknown state " + quote_for_log(from), false;
    }
    t.to = c.find_state(to);
    if (t.to < 0) return error = "\"to\": unknown state " + quote_for_log(to), false;
    // Writing "exit_time" switches the exit time on by itself; an explicit "has_exit_time" read
    // next overrides that. So 0.9 alone gives true, and 0.9 with "has_exit_time": false gives
    // false.
    t.has_exit_time = j.contains("exit_time");
    if (!get_bool(j, "has_exit_time", t.has_exit_time, error) ||
        !get_number(j, "exit_time", t.exit_time, error) ||
        !get_number(j, "duration", t.duration, error) ||
        !get_number(j, "offset", t.offset, error) || !get_bool(j, "to_self", t.to_self, error)) {
        return false;
    }
    if (t.exit_time < 0 || t.duration < 0) {
        return error = "\"exit_time\" and \"duration\" must not be negative", false;
    }
    if (j.contains("conditions")) {
        const json& conds = j["conditions"];
        if (!conds.is_array()) return error = "\"conditions\": expected a list", false;
        for (std::size_t i = 0; i < conds.size(); ++i) {
            AnimCondition cond;
            if (!read_condition(conds[i], c, cond, error)) {
                error = "condition " + std::to_string(i) + ": " + error;
                return false;
            }
            t.conditions.push_back(cond);
        }
    }
    // With neither, nothing would say when the transition fires. A switched-off exit time does not
    // count, even if its number is given.
    if (t.conditions.empty() && !t.has_exit_time) {
        return error = "needs conditions or an exit time", false;
    }
    return true;
}

// Treats an absent list as empty and stops at the first item `fn` refuses; `fn` has to fill in
// `error` itself.
template <class Fn>
bool each_item(const json& doc, const char* key, std::string& error, Fn&& fn) {
    if (!doc.contains(key)) return true;
    const json& list = doc[key];
    if (!list.is_array()) return error = std::string("\"") + key + "\": expected a list", false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!fn(list[i], i)) return false;
    }
    return true;
}

}  // namespace

// `out` is reset first and is partly filled on failure. Success does not mean the states have
// their clips: resolve_clips must still run.
bool parse_controller(const json& j, std::string_view name, AnimatorController& out,
                      std::string& error) {
    out = AnimatorController();
    out.name = std::string(name);
    if (!is_controller_doc(j)) return error = "a controller needs \"states\"", false;
    if (!only_fields(j,
                     {"parameters", "states", "default_state", "transitions",
                      "any_state_transitions", "clips"},
                     error)) {
        return false;
    }
    bool ok = each_item(j, "parameters", error, [&](const json& item, std::size_t i) {
        AnimParam p;
        if (!read_param(item, p, error)) {
            error = "parameter " + std::to_string(i) + ": " + error;
            return false;
        }
        // Lookups by name return the first match, so a second parameter of the same name could not
        // be reached. The states below follow the same rule.
        if (out.find_param(p.name) >= 0) {
            error = "parameter " + quote_for_log(p.name) + " is given twice";
            return false;
        }
        out.params.push_back(std::move(p));
        return true;
    });
    // Chaining with `ok &&` skips the later lists after a failure, which keeps the first error
    // text.
    ok = ok && each_item(j, "states", error, [&](const json& item, std::size_t i) {
             AnimStateDef s;
             if (!read_state(item, s, error)) {
                 error = "state " + std::to_string(i) + ": " + error;
                 return false;
             }
             if (out.find_state(s.name.str()) >= 0) {
                 error = "state " + quote_for_log(s.name.str()) + " is given twice";
                 return false;
             }
             out.states.push_back(std::move(s));
             return true;
         });
    if (!ok) return false;
    if (out.states.empty()) return error = "a controller needs at least one state", false;
    std::string default_state;
    if (!get_text(j, "default_state", default_state, error)) return false;
    // Without the field, or with an empty text, the default_state set by the reset above stays.
    if (!default_state.empty()) {
        out.default_state = out.find_state(default_state);
        if (out.default_state < 0) {
            return error = "\"default_state\": unknown state " + quote_for_log(default_state),
                   false;
        }
    }
    // Sized once the states are complete, so that t.from is a valid index in the loop below.
    out.by_state.resize(out.states.size());
    ok = each_item(j, "transitions", error, [&](const json& item, std::size_t i) {
        AnimTransition t;
        if (!read_transition(item, out, false, t, error)) {
            error = "transition " + std::to_string(i) + ": " + error;
            return false;
        }
        // The size before the push is the index this transition is about to get. With idle = 0 and
        // run = 1, the transitions idle to run, run to idle, idle to idle give by_state[0] = {0,
        // 2} and by_state[1] = {1}, in file order.
        out.by_state[static_cast<std::size_t>(t.from)].push_back(
            static_cast<int>(out.transitions.size()));
        out.transitions.push_back(std::move(t));
        return true;
    });
    ok = ok && each_item(j, "any_state_transitions", error, [&](const json& item, std::size_t i) {
             AnimTransition t;
             if (!read_transition(item, out, true, t, error)) {
                 error = "any-state transition " + std::to_string(i) + ": " + error;
                 return false;
             }
             // Kept in a list of their own and not entered in by_state, as they belong to no
             // single source state.
             out.any_transitions.push_back(std::move(t));
             return true;
         });
    ok = ok && each_item(j, "clips", error, [&](const json& item, std::size_t i) {
             auto clip = std::make_shared<Clip>();
             // A clip inside a controller has no file name to fall back on, so the empty default
             // makes its "name" required.
             if (!parse_clip(item, "", *clip, error)) {
                 error = "clip " + std::to_string(i) + ": " + error;
                 return false;
             }
             out.clips.push_back(std::move(clip));
             return true;
         });
    return ok;
}

}  // namespace engine
