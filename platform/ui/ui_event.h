#pragma once
// What a widget does when it is used: calls bound in the scene file, each a message sent to
// a target object, as a button's on-click in the scene editor names a component's method.
//
//   "on_click": {"target": {"ref": 5}, "component": "game_starter",
//                "method": "start_the_game", "arg": 3}
//   "on_click": [ CALL, CALL ]           several calls, in order
//
// The message is the method's name; the component registers it as a handler
// (r.on<&game_starter::start_the_game>("start_the_game")). "component" is optional and
// checked when the file is read: the type must exist and handle the method. "arg" is a
// number, a bool, a text, [x, y, z] or {"ref": id}; without it the widget passes its own
// value (a slider its value, an input field its text) or nothing.

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/name_id.h"
#include "platform/scene/object_ref.h"
#include "platform/scene/value.h"

namespace engine {

struct UiCall {
    ObjectRef target;
    std::string component;  // type name, for checks and log lines
    NameId method;
    bool has_arg = false;
    Value arg;
};

class UiEvent {
  public:
    std::vector<UiCall> calls;

    // Code-side listeners (tools, tests); add them once, not every frame.
    void add_listener(std::function<void(const Value&)> fn) { listeners_.push_back(std::move(fn)); }
    void clear_listeners() { listeners_.clear(); }
    bool empty() const { return calls.empty() && listeners_.empty(); }

    // Runs every call; `value` goes to the calls without an argument of their own. A target
    // that is gone or takes no such message is logged.
    void invoke(const Value& value = {}) const;

  private:
    std::vector<std::function<void(const Value&)>> listeners_;
};

}  // namespace engine
