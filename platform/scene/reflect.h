/*
 * Converts component fields to and from JSON and builds each component type's table of named field
 * accessors. A FieldCodec specialisation handles one C++ type or family of types;
 * Reflect<T>::field() combines the codec with a member pointer into three functions, read, check
 * and write, stored under the field's name. Check decodes into a throwaway value, so a file can be
 * refused before any component exists; read later decodes the same JSON into a live component. The
 * LoadContext passed along decides what a reference means at each of these stages. Failures travel
 * up as false plus a message, to which outer readers add the position.
 */
#pragma once
// Field reflection: how each field type reads from and writes to scene-file JSON. Include
// this in the .cpp that defines a component's reflect().
//
// Scene-file spellings: numbers, bools, strings; vectors [x, y, z]; rotations as Euler
// degrees [x, y, z] (or a quaternion [x, y, z, w]); colours [r, g, b, a] or "#rrggbb[aa]";
// object references {"ref": local_id} or null; templates by name or null; lists as arrays.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/log.h"
#include "platform/scene/math.h"
#include "platform/scene/name_id.h"

namespace engine {

using json = nlohmann::json;

// Has no definition here, so reflecting a member whose type lacks a specialisation fails to
// compile. A specialisation supplies read(), which returns false with `err` set when the JSON does
// not fit, and write(). Enable is the slot for the enable_if conditions that pick whole families
// of types, such as integers or enums.
template <class T, class Enable = void>
struct FieldCodec;

namespace detail {
std::string out_of_range(double max);
}

// A file's number into a C++ number, range-checked on the JSON value itself so that nothing
// is cut to fit (4294967296 is not an int 0) or made infinite (1e39 is not a float). Every
// reader of numbers from outside bytes goes through these two.
template <class T>
bool read_whole(const json& j, T& out, std::string& err) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    // A number written as 3.0 is held by the JSON library as floating point, so it is refused
    // although its value is whole. The comma form sets the message and returns false in one
    // statement; `out` stays untouched on failure.
    if (!j.is_number_integer()) return err = "expected a whole number", false;
    // Parsed non-negative integers are held as unsigned 64-bit and negative ones as signed, so the
    // value is fetched as the kind it has: 18446744073709551615 fetched as signed would become -1.
    // std::in_range compares without sign conversion, so -1 does not pass for a std::uint32_t.
    const bool fits = j.is_number_unsigned() ? std::in_range<T>(j.get<std::uint64_t>())
                                             : std::in_range<T>(j.get<std::int64_t>());
    if (!fits) {
        err = "expected a whole number from " + std::to_string(std::numeric_limits<T>::min()) +
              " to " + std::to_string(std::numeric_limits<T>::max());
        return false;
    }
    out = j.is_number_unsigned() ? static_cast<T>(j.get<std::uint64_t>())
                                 : static_cast<T>(j.get<std::int64_t>());
    return true;
}

template <class T>
bool read_number(const json& j, T& out, std::string& err) {
    static_assert(std::is_floating_point_v<T>);
    // Whole numbers are accepted as well: 3 becomes 3.0.
    if (!j.is_number()) return err = "expected a number", false;
    const double v = j.get<double>();
    // The range test is made on the double, before the narrowing cast. NaN needs the isfinite()
    // test, since comparing it with the maximum is false and would let it through.
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max())) {
        err = detail::out_of_range(static_cast<double>(std::numeric_limits<T>::max()));
        return false;
    }
    out = static_cast<T>(v);
    return true;
}

namespace detail {
// Reads exactly `n` numbers into `out`, which must have room for them. Items before a bad one have
// been written by then, so the codecs below pass a local buffer and assign the field only on
// success. For [1, 1e39, 3] the message starts with "item 1: ", counting from 0.
inline bool numbers(const json& j, float* out, std::size_t n, std::string& err) {
    if (!j.is_array() || j.size() != n) {
        err = "expected an array of " + std::to_string(n) + " numbers";
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) {
            err = "expected an array of " + std::to_string(n) + " numbers";
            return false;
        }
        if (!read_number(j[i], out[i], err)) {
            err = "item " + std::to_string(i) + ": " + err;
            return false;
        }
    }
    return true;
}
bool parse_hex_colour(std::string_view s, Color& out);
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static bool read(const json& j, bool& out, LoadContext&, std::string& err) {
        if (!j.is_boolean()) return err = "expected true or false", false;
        out = j.get<bool>();
        return true;
    }
    static void write(const bool& v, json& j) { j = v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool read(const json& j, T& out, LoadContext&, std::string& err) {
        return read_whole(j, out, err);
    }
    static void write(const T& v, json& j) { j = v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    // Files hold the enum's number, not its name. The number is checked against the range of the
    // underlying type; which enumerators a field accepts is for the validator given to field() to
    // say.
    static bool read(const json& j, T& out, LoadContext&, std::string& err) {
        std::underlying_type_t<T> v{};
        if (!read_whole(j, v, err)) return false;
        out = static_cast<T>(v);
        return true;
    }
    static void write(const T& v, json& j) { j = static_cast<int>(v); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool read(const json& j, T& out, LoadContext&, std::string& err) {
        return read_number(j, out, err);
    }
    static void write(const T& v, json& j) { j = v; }
};

template <>
struct FieldCodec<std::string> {
    static bool read(const json& j, std::string& out, LoadContext&, std::string& err) {
        if (!j.is_string()) return err = "expected a text", false;
        out = j.get<std::string>();
        return true;
    }
    static void write(const std::string& v, json& j) { j = v; }
};

template <>
struct FieldCodec<NameId> {
    static bool read(const json& j, NameId& out, LoadContext&, std::string& err) {
        if (!j.is_string()) return err = "expected a text", false;
        // Interns the text. The check pass runs this same read, so names are interned while a file
        // is only being checked.
        out = NameId(j.get<std::string>());
        return true;
    }
    static void write(const NameId& v, json& j) { j = v.str(); }
};

template <>
struct FieldCodec<Vec2> {
    static bool read(const json& j, Vec2& out, LoadContext&, std::string& err) {
        float f[2];
        if (!detail::numbers(j, f, 2, err)) return false;
        out = {f[0], f[1]};
        return true;
    }
    static void write(const Vec2& v, json& j) { j = json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<Vec3> {
    static bool read(const json& j, Vec3& out, LoadContext&, std::string& err) {
        float f[3];
        if (!detail::numbers(j, f, 3, err)) return false;
        out = {f[0], f[1], f[2]};
        return true;
    }
    static void write(const Vec3& v, json& j) { j = json::array({v.x, v.y, v.z}); }
};

template <>
struct FieldCodec<Quat> {
    static bool read(const json& j, Quat& out, LoadContext&, std::string& err) {
        float f[4];
        // The length of the array picks the form: four items are a quaternion, scaled to unit
        // length, and three are Euler degrees. Any other length gets the message naming both
        // forms.
        if (j.is_array() && j.size() == 4) {
            if (!detail::numbers(j, f, 4, err)) return false;
            out = Quat{f[0], f[1], f[2], f[3]}.normalized();
            return true;
        }
        if (!j.is_array() || j.size() != 3) {
            return err = "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w]", false;
        }
        if (!detail::numbers(j, f, 3, err)) return false;
        out = Quat::euler(f[0], f[1], f[2]);
        return true;
    }
    // Writes the three-number form whatever form was read, so a rotation given as a quaternion
    // comes back as Euler degrees.
    static void write(const Quat& v, json& j) {
        Vec3 e = v.euler_angles();
        j = json::array({e.x, e.y, e.z});
    }
};

template <>
struct FieldCodec<Color> {
    static bool read(const json& j, Color& out, LoadContext&, std::string& err) {
        if (j.is_string()) {
            if (detail::parse_hex_colour(j.get<std::string>(), out)) return true;
            return err = "expected a colour \"#rrggbb\" or \"#rrggbbaa\"", false;
        }
        // Alpha starts at 1 and is overwritten only when a fourth number is given: [0.5, 0.2, 0]
        // gives an opaque colour with a = 1.
        float f[4] = {1, 1, 1, 1};
        if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
            return err = "expected a colour [r, g, b] or [r, g, b, a]", false;
        }
        if (!detail::numbers(j, f, j.size(), err)) return false;
        out = {f[0], f[1], f[2], f[3]};
        return true;
    }
    static void write(const Color& v, json& j) { j = json::array({v.r, v.g, v.b, v.a}); }
};

template <>
struct FieldCodec<ObjectRef> {
    static bool read(const json& j, ObjectRef& out, LoadContext& ctx, std::string& err) {
        if (j.is_null()) {
            out = {};
            return true;
        }
        long long id = 0;
        std::string why;
        // The order of the tests matters: indexing a const JSON value requires an object that has
        // the key. The detail in `why` is dropped in favour of one message showing the expected
        // shape.
        if (!j.is_object() || !j.contains("ref") || !read_whole(j["ref"], id, why)) {
            return err = "expected an object reference {\"ref\": id} or null", false;
        }
        // The context gives the id its meaning: a checking context may only confirm that it
        // exists, while a building one supplies the live object.
        return ctx.resolve_object(id, out, err);
    }
    static void write(const ObjectRef& v, json& j) {
        // A handle whose object has been destroyed is written as null, the same as an empty
        // handle.
        j = v.alive() ? json{{"ref", v.index()}} : json(nullptr);
    }
};

template <>
struct FieldCodec<TemplateRef> {
    static bool read(const json& j, TemplateRef& out, LoadContext& ctx, std::string& err) {
        if (j.is_null()) {
            out = {};
            return true;
        }
        if (!j.is_string()) return err = "expected a template name or null", false;
        return ctx.resolve_template(j.get<std::string>(), out, err);
    }
    static void write(const TemplateRef& v, json& j) {
        j = v.empty() ? json(nullptr) : json(v.name);
    }
};

template <>
struct FieldCodec<TemplateName> {
    static bool read(const json& j, TemplateName& out, LoadContext&, std::string& err) {
        if (j.is_null()) {
            out = {};
            return true;
        }
        if (!j.is_string()) return err = "expected a template name or null", false;
        const std::string& name = j.get_ref<const std::string&>();
        // Refuses both kinds of slash and two dots in a row anywhere, so "forest" passes while
        // "a/b" and "a..b" do not. An empty text is refused too, because an empty name already
        // stands for null. The context is not used: whether the template exists is not asked here.
        if (name.empty() || name.find_first_of("/\\") != std::string::npos ||
            name.find("..") != std::string::npos) {
            return err = "bad template name " + quote_for_log(name), false;
        }
        out.name = name;
        return true;
    }
    static void write(const TemplateName& v, json& j) {
        j = v.empty() ? json(nullptr) : json(v.name);
    }
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static bool read(const json& j, std::vector<E>& out, LoadContext& ctx, std::string& err) {
        if (!j.is_array()) return err = "expected a list", false;
        // Items are gathered in a temporary and moved over at the end, so a bad item leaves the
        // old list whole.
        std::vector<E> tmp;
        tmp.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            E e{};
            if (!FieldCodec<E>::read(j[i], e, ctx, err)) {
                // Prefixes stack up for nested values: in a list of Vec3, [[1, 2, 3], [0, 1e39,
                // 0]] reports "item 1: item 1: " and then the reason.
                err = "item " + std::to_string(i) + ": " + err;
                return false;
            }
            tmp.push_back(std::move(e));
        }
        out = std::move(tmp);
        return true;
    }
    static void write(const std::vector<E>& v, json& j) {
        j = json::array();
        for (const E& e : v) {
            json x;
            FieldCodec<E>::write(e, x);
            j.push_back(std::move(x));
        }
    }
};

namespace detail {
inline void add_field(TypeInfo& info, FieldInfo f) {
    // Keeps one entry per name. A redefinition takes over the old entry's place in the list, so
    // the last registration of a name wins and the order of fields does not change.
    for (auto& existing : info.fields) {
        if (existing.name == f.name) {
            existing = std::move(f);  // a derived type redefines a parent's field
            return;
        }
    }
    info.fields.push_back(std::move(f));
}
}  // namespace detail

template <class T>
template <class Member, class Owner>
void Reflect<T>::field(std::string_view name, Member Owner::*member) {
    static_assert(std::is_base_of_v<Owner, T>);
    FieldInfo f;
    f.name = name;
    // The member pointer is captured by value. `c` must really be a T, since the downcast is not
    // checked at run time. The codec decodes straight into the member, without a temporary in
    // between.
    f.read = [member](Component& c, const json& j, LoadContext& ctx, std::string& err) {
        return FieldCodec<Member>::read(j, static_cast<Owner&>(static_cast<T&>(c)).*member, ctx,
                                        err);
    };
    // Needs no component, only a Member that can be default-constructed. It runs the same codec as
    // read, so the two accept the same JSON shapes and number ranges.
    f.check = [](const json& j, LoadContext& ctx, std::string& err) {
        Member tmp{};
        return FieldCodec<Member>::read(j, tmp, ctx, err);
    };
    f.write = [member](const Component& c, json& j) {
        FieldCodec<Member>::write(static_cast<const Owner&>(static_cast<const T&>(c)).*member, j);
    };
    detail::add_field(info_, std::move(f));
}

template <class T>
template <class Member, class Owner, class Valid>
void Reflect<T>::field(std::string_view name, Member Owner::*member, Valid valid) {
    static_assert(std::is_base_of_v<Owner, T>);
    FieldInfo f;
    f.name = name;
    // `valid` is copied into both closures, which live as long as the field entry, so it must not
    // hold references to anything shorter-lived.
    f.read = [member, valid](Component& c, const json& j, LoadContext& ctx, std::string& err) {
        Member tmp{};
        // The validator runs only on a value that decoded, sees it as const, and should set `err`
        // when it returns false. If it demands a positive number and the file says -5, the member
        // keeps its former value.
        if (!FieldCodec<Member>::read(j, tmp, ctx, err) || !valid(std::as_const(tmp), err)) {
            return false;
        }
        static_cast<Owner&>(static_cast<T&>(c)).*member = std::move(tmp);
        return true;
    };
    // Applies the validator here as well, so a value that breaks the rule is refused while the
    // file is checked, before objects are built.
    f.check = [valid](const json& j, LoadContext& ctx, std::string& err) {
        Member tmp{};
        return FieldCodec<Member>::read(j, tmp, ctx, err) && valid(std::as_const(tmp), err);
    };
    f.write = [member](const Component& c, json& j) {
        FieldCodec<Member>::write(static_cast<const Owner&>(static_cast<const T&>(c)).*member, j);
    };
    detail::add_field(info_, std::move(f));
}

}  // namespace engine
