/*
 * Runs a widget event and converts its bound calls to and from JSON. Invoking sends one message
 * per call to the call's target object, then runs the code-side listeners. Reading checks each
 * call's keys, target, method and optional component before its argument, and replaces the event's
 * calls only once the whole value has been accepted. Writing produces the same keys from the
 * stored calls and leaves the listeners out.
 */
#include "platform/ui/ui_event.h"

#include <nlohmann/json.hpp>

#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/ui/ui_codecs.h"

namespace engine {

void UiEvent::invoke(const Value& value) const {
    // Index loops: a handler may rebind this event.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const UiCall& c = calls[i];
        GameObject* target = c.target.get();
        // A lost target costs only its own call; the later calls and the listeners still run.
        if (!target) {
            Log::warning("ui event: the target of \"" + c.method.str() + "\" is gone");
            continue;
        }
        // The call's own argument wins over the widget's value. The component name plays no part
        // here: the message goes to the object by method name.
        target->send_message(c.method, c.has_arg ? c.arg : value, SendOptions::RequireReceiver);
    }
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i](value);
}

namespace {

bool read_arg(const json& j, UiCall& call, LoadContext& ctx, std::string& err) {
    call.has_arg = true;
    // An explicit null means the same as no "arg" key, so the widget's own value is passed on.
    if (j.is_null()) {
        call.has_arg = false;
        call.arg = {};
    } else if (j.is_boolean()) {
        // The JSON type picks the argument type. Integers are tested before numbers in general
        // because is_number() is also true for them: 3 becomes an int, 3.0 a float.
        call.arg = j.get<bool>();
    } else if (j.is_number_integer()) {
        int v = 0;
        if (!read_whole(j, v, err)) return err = "arg: " + err, false;
        call.arg = v;
    } else if (j.is_number()) {
        float v = 0;
        if (!read_number(j, v, err)) return err = "arg: " + err, false;
        call.arg = v;
    } else if (j.is_string()) {
        call.arg = j.get<std::string>();
    } else if (j.is_array()) {
        Vec3 v;
        if (!FieldCodec<Vec3>::read(j, v, ctx, err)) return false;
        call.arg = v;
    } else if (j.is_object()) {
        ObjectRef r;
        if (!FieldCodec<ObjectRef>::read(j, r, ctx, err)) return false;
        call.arg = r;
    } else {
        return err = "arg: expected a number, a bool, a text, [x, y, z] or {\"ref\": id}", false;
    }
    return true;
}

bool read_call(const json& j, UiCall& call, LoadContext& ctx, std::string& err) {
    if (!j.is_object()) return err = "expected a call {\"target\", \"method\", ...}", false;
    // Unknown keys are refused so that a misspelt optional one, such as "args", stops the load
    // instead of being ignored.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k != "target" && k != "component" && k != "method" && k != "arg") {
            return err = "unknown key " + quote_for_log(k) + " in a call", false;
        }
    }
    auto t = j.find("target");
    if (t == j.end() || t->is_null()) return err = "a call without a \"target\"", false;
    if (!FieldCodec<ObjectRef>::read(*t, call.target, ctx, err)) return false;
    auto m = j.find("method");
    if (m == j.end() || !m->is_string() || m->get<std::string>().empty()) {
        return err = "a call without a \"method\" name", false;
    }
    // Set before the component check below, which looks up a handler by this name.
    call.method = NameId(m->get<std::string>());
    if (auto c = j.find("component"); c != j.end()) {
        if (!c->is_string()) return err = "component: expected a type name", false;
        call.component = c->get<std::string>();
        // The component's type has to be in the registry, with its handler, before a scene naming
        // it is read.
        const TypeInfo* type = TypeRegistry::instance().find(call.component);
        if (!type) return err = "unknown component " + quote_for_log(call.component), false;
        if (!type->handler(call.method)) {
            return err = "component " + quote_for_log(call.component) + " has no method " +
                         quote_for_log(call.method.str()),
                   false;
        }
    }
    if (auto a = j.find("arg"); a != j.end()) return read_arg(*a, call, ctx, err);
    return true;
}

void write_value(const Value& v, json& j) {
    // The counterpart of read_arg: each kind is written in the JSON form that read_arg maps back
    // to it, with None as null.
    switch (v.kind()) {
        case Value::Kind::Int:
            j = v.as_int();
            break;
        case Value::Kind::Float:
            j = v.as_float();
            break;
        case Value::Kind::Bool:
            j = v.as_bool();
            break;
        case Value::Kind::String:
            j = v.as_string();
            break;
        case Value::Kind::Vector:
            FieldCodec<Vec3>::write(v.as_vector(), j);
            break;
        case Value::Kind::Object:
            FieldCodec<ObjectRef>::write(v.as_object(), j);
            break;
        case Value::Kind::None:
            j = nullptr;
            break;
    }
}

}  // namespace

bool FieldCodec<UiEvent>::read(const json& j, UiEvent& out, LoadContext& ctx, std::string& err) {
    // Calls are collected here and moved into out at the end, so a failed read leaves the event as
    // it was.
    std::vector<UiCall> calls;
    if (j.is_null()) {
        // no calls
    } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i) {
            UiCall c;
            if (!read_call(j[i], c, ctx, err)) {
                // The index counts from 0, so a fault in the second array element reads "call 1:
                // ...". A single call outside an array gets no such prefix.
                err = "call " + std::to_string(i) + ": " + err;
                return false;
            }
            calls.push_back(std::move(c));
        }
    } else {
        UiCall c;
        if (!read_call(j, c, ctx, err)) return false;
        calls.push_back(std::move(c));
    }
    out.calls = std::move(calls);
    return true;
}

void FieldCodec<UiEvent>::write(const UiEvent& v, json& j) {
    // An event without calls is written as an empty array, which read takes as no calls, as it
    // does null.
    j = json::array();
    for (const UiCall& c : v.calls) {
        json call;
        // Indexing with a new key creates the entry, and the codec fills it in place.
        FieldCodec<ObjectRef>::write(c.target, call["target"]);
        if (!c.component.empty()) call["component"] = c.component;
        call["method"] = c.method.str();
        if (c.has_arg) write_value(c.arg, call["arg"]);
        j.push_back(std::move(call));
    }
}

}  // namespace engine
