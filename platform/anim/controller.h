#pragma once
// Animator controllers: the state machines that Animator components run.
//
// Controller file (content/animations/NAME.json):
//   { "parameters": [ { "name": "attack", "type": "bool", "default": false },
//                     { "name": "mover_speed", "type": "float", "default": 0.1 } ],
//     "states": [ { "name": "idle_state",     unique in the file
//                   "tag": "idle_look_tag",   optional
//                   "clip": "idle",           optional: a clip of this file's "clips", else
//                                             a clip reference "FILE" or "FILE:CLIP"
//                   "speed": 1,               optional playback rate of the state
//                   "loop": true,             optional; the clip's wrap mode by default
//                   "length": 1 } ],          seconds, only for a state without a clip (1)
//     "default_state": "idle_state",          optional; the first state by default
//     "transitions": [ { "from": "idle_state", "to": "walk_state",
//                        "conditions": [ { "param": "running", "is": true },
//                                        { "param": "mover_speed", "greater": 0.15 },
//                                        { "param": "mover_speed", "less": 0.3 } ],
//                        "has_exit_time": true,   true by default when "exit_time" is given
//                        "exit_time": 0.9,        normalised time of the source state (1)
//                        "duration": 0.25,        blend seconds (0: a cut)
//                        "offset": 0 } ],         normalised time the target starts at
//     "any_state_transitions": [ { "to": "death_state", "conditions": [...],
//                                  "to_self": false, ... } ],   from whatever state plays
//     "clips": [ CLIP, ... ] }                optional clips of this controller (clip.h)
// A transition needs conditions or an exit time (a bare one would fire every frame). All
// conditions must hold. An exit time below 1 on a looping state opens once each loop, in the
// frame the state passes that point of the loop; otherwise it holds from that normalised
// time on. Any-state transitions are checked first, then the playing state's own, each in
// file order; an any-state transition skips the state it leads to unless "to_self".

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/clip.h"
#include "platform/scene/name_id.h"

namespace engine {

enum class ParamType { Bool, Float };

struct AnimParam {
    std::string name;
    ParamType type = ParamType::Bool;
    float default_value = 0;  // bools as 0 or 1
};

enum class ConditionMode { IsTrue, IsFalse, Greater, Less };

struct AnimCondition {
    int param = -1;
    ConditionMode mode = ConditionMode::IsTrue;
    float threshold = 0;
};

struct AnimTransition {
    int from = -1;  // -1: from any state
    int to = -1;
    std::vector<AnimCondition> conditions;
    bool has_exit_time = false;
    float exit_time = 1;
    float duration = 0;  // seconds
    float offset = 0;    // normalised start of the target state
    bool to_self = false;
};

struct AnimStateDef {
    NameId name;
    NameId tag;
    std::string clip_ref;  // as written; empty: a state without a clip
    std::shared_ptr<const Clip> clip;
    float speed = 1;
    bool loop = false;
    bool loop_given = false;  // "loop" was in the file (else it follows the clip)
    float length = 1;         // seconds of one pass at speed 1 (the clip's length)
};

struct AnimatorController {
    std::string name;
    std::vector<AnimParam> params;
    std::vector<AnimStateDef> states;
    std::vector<AnimTransition> transitions;         // from a state, in file order
    std::vector<AnimTransition> any_transitions;     // from any state
    std::vector<std::vector<int>> by_state;          // transitions' indices for each state
    std::vector<std::shared_ptr<const Clip>> clips;  // the file's own clips
    int default_state = 0;

    int find_state(std::string_view name) const;
    int find_param(std::string_view name) const;
    // Looks the clips of the states up: the file's own first, then `resolve(ref)`. A clip
    // that cannot be found leaves its state without one and is reported in `missing`.
    void resolve_clips(
        const std::function<std::shared_ptr<const Clip>(std::string_view ref)>& resolve,
        std::vector<std::string>& missing);
};

// Reads a controller; false with a message naming the state, transition or field at fault.
bool parse_controller(const nlohmann::json& j, std::string_view name, AnimatorController& out,
                      std::string& error);
// Whether a JSON document is a controller (it has "states") rather than a clip file.
bool is_controller_doc(const nlohmann::json& j);

}  // namespace engine
