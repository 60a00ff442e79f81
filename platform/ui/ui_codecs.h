/*
 * Ties the widgets' enumerations to fixed text names and declares the event codec, so reflection
 * can turn these fields into JSON and back. An enumeration's codec inherits one shared template,
 * which asks an overloaded function for the name table of its type and searches it in either
 * direction. Reading fails with the list of accepted names; writing has no failure path. The event
 * codec is only declared here, with its bodies in ui_event.cpp.
 */
#pragma once
// How the widgets' own field types read from and write to scene files. Include it in the
// .cpp that reflects a widget (it brings in the engine's reflection).

#include <span>
#include <string>
#include <string_view>

#include "platform/scene/reflect.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_types.h"

namespace engine {

// Reads null, one call object or an array of calls, but writes an array each time, so a single
// call comes back as an array of one.
template <>
struct FieldCodec<UiEvent> {
    static bool read(const json& j, UiEvent& out, LoadContext& ctx, std::string& err);
    static void write(const UiEvent& v, json& j);
};

namespace detail {

template <class E>
struct EnumName {
    const char* name;
    E value;
};

inline constexpr EnumName<HAlign> kHAlignNames[] = {
    {"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}};
inline constexpr EnumName<VAlign> kVAlignNames[] = {
    {"top", VAlign::Top}, {"middle", VAlign::Middle}, {"bottom", VAlign::Bottom}};
inline constexpr EnumName<ImageType> kImageTypeNames[] = {{"simple", ImageType::Simple},
                                                          {"filled", ImageType::Filled}};
inline constexpr EnumName<FillMethod> kFillMethodNames[] = {{"horizontal", FillMethod::Horizontal},
                                                            {"vertical", FillMethod::Vertical},
                                                            {"radial360", FillMethod::Radial360}};
inline constexpr EnumName<ButtonTransition> kTransitionNames[] = {
    {"none", ButtonTransition::None},
    {"color_tint", ButtonTransition::ColorTint},
    {"sprite_swap", ButtonTransition::SpriteSwap}};
inline constexpr EnumName<SliderDirection> kDirectionNames[] = {
    {"left_to_right", SliderDirection::LeftToRight},
    {"right_to_left", SliderDirection::RightToLeft},
    {"bottom_to_top", SliderDirection::BottomToTop},
    {"top_to_bottom", SliderDirection::TopToBottom}};
inline constexpr EnumName<ScrollMovement> kMovementNames[] = {
    {"unrestricted", ScrollMovement::Unrestricted}, {"clamped", ScrollMovement::Clamped}};

// The argument selects the overload by its type and its value is ignored. Argument-dependent
// lookup does not search detail for these enumerations, so a new overload has to stand above
// NamedEnumCodec for the template to find it.
inline std::span<const EnumName<HAlign>> enum_names(HAlign) {
    return kHAlignNames;
}
inline std::span<const EnumName<VAlign>> enum_names(VAlign) {
    return kVAlignNames;
}
inline std::span<const EnumName<ImageType>> enum_names(ImageType) {
    return kImageTypeNames;
}
inline std::span<const EnumName<FillMethod>> enum_names(FillMethod) {
    return kFillMethodNames;
}
inline std::span<const EnumName<ButtonTransition>> enum_names(ButtonTransition) {
    return kTransitionNames;
}
inline std::span<const EnumName<SliderDirection>> enum_names(SliderDirection) {
    return kDirectionNames;
}
inline std::span<const EnumName<ScrollMovement>> enum_names(ScrollMovement) {
    return kMovementNames;
}

// An enumeration read by name or by its number, written by name.
template <class E>
struct NamedEnumCodec {
    static bool read(const json& j, E& out, LoadContext&, std::string& err) {
        const auto names = enum_names(E{});
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            for (const auto& n : names) {
                // The comma assigns first and then returns true, so out changes only on a match.
                if (s == n.name) return out = n.value, true;
            }
        } else if (int v = 0; j.is_number_integer() && read_whole(j, v, err)) {
            // A number has to equal a listed value, so a stray integer is refused instead of being
            // cast into the enumeration.
            for (const auto& n : names) {
                if (static_cast<int>(n.value) == v) return out = n.value, true;
            }
        }
        // Replaces any text read_whole left in err. For HAlign it becomes: expected one of "left"
        // "center" "right".
        err = "expected one of";
        for (const auto& n : names)
            err += std::string(" \"") + n.name + "\"";
        return false;
    }
    static void write(const E& v, json& j) {
        for (const auto& n : enum_names(E{})) {
            if (n.value == v) {
                j = n.name;
                return;
            }
        }
        // A value without a table entry is still written, as its number.
        j = static_cast<int>(v);
    }
};

}  // namespace detail

// Inherits both static functions. A further enumeration needs a table, an enum_names overload and
// a specialization like this.
template <>
struct FieldCodec<HAlign> : detail::NamedEnumCodec<HAlign> {};
template <>
struct FieldCodec<VAlign> : detail::NamedEnumCodec<VAlign> {};
template <>
struct FieldCodec<ImageType> : detail::NamedEnumCodec<ImageType> {};
template <>
struct FieldCodec<FillMethod> : detail::NamedEnumCodec<FillMethod> {};
template <>
struct FieldCodec<ButtonTransition> : detail::NamedEnumCodec<ButtonTransition> {};
template <>
struct FieldCodec<SliderDirection> : detail::NamedEnumCodec<SliderDirection> {};
template <>
struct FieldCodec<ScrollMovement> : detail::NamedEnumCodec<ScrollMovement> {};

}  // namespace engine
