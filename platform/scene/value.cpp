/*
 * Reads a value that holds one of several kinds, and words it for messages. The to_ methods return
 * false and leave `out` untouched when the kind does not fit; only int and float convert into each
 * other, so a bool is not a number here.
 */
#include "platform/scene/value.h"

#include <cstdio>

#include "platform/scene/log.h"

namespace engine {

bool Value::to_int(int& out) const {
    if (auto* i = std::get_if<int>(&v_)) {
        out = *i;
        return true;
    }
    if (auto* f = std::get_if<float>(&v_)) {
        // A float beyond the ints (a message argument from a file: 1e30) has no int value.
        if (!(*f >= -2147483648.0f && *f < 2147483648.0f)) return false;
        // The test above must come first, as casting a float outside the int range is undefined.
        // It lets -2147483648 through but not 2147483648, and because it is negated it refuses NaN
        // too.
        out = static_cast<int>(*f);  // truncates toward zero
        return true;
    }
    return false;
}

bool Value::to_float(float& out) const {
    if (auto* f = std::get_if<float>(&v_)) {
        out = *f;
        return true;
    }
    if (auto* i = std::get_if<int>(&v_)) {
        // Large ints round to the nearest float: 16777217 becomes 16777216.
        out = static_cast<float>(*i);
        return true;
    }
    return false;
}

bool Value::to_bool(bool& out) const {
    if (auto* b = std::get_if<bool>(&v_)) {
        out = *b;
        return true;
    }
    return false;
}

bool Value::to_vector(Vec3& out) const {
    if (auto* v = std::get_if<Vec3>(&v_)) {
        out = *v;
        return true;
    }
    return false;
}

bool Value::to_string(std::string& out) const {
    if (auto* s = std::get_if<std::string>(&v_)) {
        out = *s;
        return true;
    }
    return false;
}

bool Value::to_object(ObjectRef& out) const {
    if (auto* o = std::get_if<ObjectRef>(&v_)) {
        out = *o;
        return true;
    }
    return false;
}

const std::string& Value::as_string() const {
    // Static, so the reference returned for a value that is not text stays valid after the call.
    static const std::string empty;
    auto* s = std::get_if<std::string>(&v_);
    return s ? *s : empty;
}

const char* Value::kind_name(Kind k) {
    switch (k) {
        case Kind::None:
            return "nothing";
        case Kind::Int:
            return "int";
        case Kind::Float:
            return "float";
        case Kind::Bool:
            return "bool";
        case Kind::Vector:
            return "vector";
        case Kind::String:
            return "text";
        case Kind::Object:
            return "object";
    }
    return "?";
}

std::string Value::describe() const {
    // Enough for the longest case, a vector: %g gives at most 13 characters, so three of them and
    // the wording take 52.
    char buf[96];
    switch (kind()) {
        case Kind::Int:
            std::snprintf(buf, sizeof buf, "int %d", std::get<int>(v_));
            break;
        case Kind::Float:
            std::snprintf(buf, sizeof buf, "float %g", std::get<float>(v_));
            break;
        case Kind::Bool:
            return std::get<bool>(v_) ? "bool true" : "bool false";
        case Kind::Vector: {
            Vec3 v = std::get<Vec3>(v_);
            std::snprintf(buf, sizeof buf, "vector (%g, %g, %g)", v.x, v.y, v.z);
            break;
        }
        case Kind::String:
            // Text can be of any length, so it is built as a string and does not go through buf.
            return "text " + quote_for_log(std::get<std::string>(v_));
        case Kind::Object:
            return "object";
        default:
            return "nothing";
    }
    return buf;
}

}  // namespace engine
