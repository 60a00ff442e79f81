#pragma once
// The one argument a message carries: nothing, an int, a float, a bool, a vector, a text or
// an object. Numbers convert between int and float; a float truncates toward zero (and does
// not convert when it is beyond the ints).

#include <string>
#include <variant>

#include "platform/scene/math.h"
#include "platform/scene/object_ref.h"

namespace engine {

class Value {
  public:
    enum class Kind { None, Int, Float, Bool, Vector, String, Object };

    Value() = default;
    Value(int v) : v_(v) {}                           // NOLINT
    Value(float v) : v_(v) {}                         // NOLINT
    Value(double v) : v_(static_cast<float>(v)) {}    // NOLINT
    Value(bool v) : v_(v) {}                          // NOLINT
    Value(Vec3 v) : v_(v) {}                          // NOLINT
    Value(std::string v) : v_(std::move(v)) {}        // NOLINT
    Value(const char* v) : v_(std::string(v)) {}      // NOLINT
    Value(ObjectRef v) : v_(v) {}                     // NOLINT
    Value(const GameObject* v) : v_(ObjectRef(v)) {}  // NOLINT

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool is_none() const { return kind() == Kind::None; }
    bool is_number() const { return kind() == Kind::Int || kind() == Kind::Float; }

    // Conversions report success; on failure the output is left as it was.
    bool to_int(int& out) const;
    bool to_float(float& out) const;
    bool to_bool(bool& out) const;
    bool to_vector(Vec3& out) const;
    bool to_string(std::string& out) const;
    bool to_object(ObjectRef& out) const;

    int as_int() const {
        int v = 0;
        to_int(v);
        return v;
    }
    float as_float() const {
        float v = 0;
        to_float(v);
        return v;
    }
    bool as_bool() const {
        bool v = false;
        to_bool(v);
        return v;
    }
    Vec3 as_vector() const {
        Vec3 v;
        to_vector(v);
        return v;
    }
    ObjectRef as_object() const {
        ObjectRef v;
        to_object(v);
        return v;
    }
    // The text, or an empty one when the value holds no text.
    const std::string& as_string() const;

    // For logs: "int 5", "text \"x\"" and so on.
    std::string describe() const;
    static const char* kind_name(Kind k);

  private:
    std::variant<std::monostate, int, float, bool, Vec3, std::string, ObjectRef> v_;
};

}  // namespace engine
