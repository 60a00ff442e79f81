/*
 * Connects the renderer's enums, materials, skies and picture names to the scene file's reflection
 * by specializing FieldCodec. Enums go through name tables that serve both reading and writing,
 * with a macro generating one codec per table. Material and sky codecs forward to functions in
 * engine::detail, and the sky and picture codecs add the handling of null. A source file that
 * reflects fields of these types has to include this header before the codecs are used, since a
 * specialization must be declared before its first use.
 */
#pragma once
// How the renderer's field types read from scene files (see platform/scene/reflect.h):
//   "mesh": "box" | "sphere" | "cylinder" | "capsule" | "cone" | "plane" | "terrain"
//   "clear_flags": "skybox" | "solid_color" | "depth" | "nothing"
//   "fog_mode": "linear" | "exponential" | "exponential_squared"
//   "kind": "custom" | "muzzle_flash" | "blood" | "smoke" | "explosion"
//   "material": {"color": ..., "texture": "crate", "tiling": [u, v], "offset": [u, v],
//                "transparent": false, "emission": ...}
//   "skybox": {"name": ..., "texture": ..., "tint": ..., "top_color": ...,
//              "horizon_color": ..., "ground_color": ..., "exposure": 1, "rotation": 0} | null
//   a picture: "name" | null

#include <memory>
#include <string_view>
#include <utility>

#include "platform/render/billboard_effect.h"
#include "platform/render/camera.h"
#include "platform/render/image_io.h"
#include "platform/render/lighting.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/scene/reflect.h"

namespace engine {

namespace detail {
// An enum written as one of a fixed set of names (or its number).
template <class E, std::size_t N>
bool read_named_enum(const json& j, E& out, const std::pair<std::string_view, E> (&names)[N],
                     std::string& err) {
    int v = 0;
    // The number has to be a JSON integer that fits an int, so 2.0 is refused. The reason in `why`
    // is dropped, because the list of names below makes a more helpful message.
    if (std::string why; j.is_number_integer() && read_whole(j, v, why)) {
        for (const auto& [n, e] : names) {
            // A number is accepted just when the table has an entry for it, so an out-of-range
            // integer never becomes an enum value.
            if (static_cast<int>(e) == v) {
                out = e;
                return true;
            }
        }
    } else if (j.is_string()) {
        const std::string s = j.get<std::string>();
        for (const auto& [n, e] : names) {
            if (n == s) {
                out = e;
                return true;
            }
        }
    }
    // Reached for a wrong type, an unknown name and an unlisted number alike. For fog it reads:
    // expected one of "linear", "exponential", "exponential_squared".
    err = "expected one of";
    for (std::size_t i = 0; i < N; ++i)
        err += (i ? ", \"" : " \"") + std::string(names[i].first) + "\"";
    return false;
}
// Takes the first entry with the value, so if an enum value were given two names, the earlier one
// would be saved while both could be read.
template <class E, std::size_t N>
void write_named_enum(E v, json& j, const std::pair<std::string_view, E> (&names)[N]) {
    for (const auto& [n, e] : names) {
        if (e == v) {
            j = std::string(n);
            return;
        }
    }
    // A value without an entry is saved as its number, so that something is still written;
    // read_named_enum() accepts numbers only for listed values.
    j = static_cast<int>(v);
}

// These strings are part of the scene format: renaming one makes existing files that use it fail
// to load. A new enum value needs an entry here before it can be read.
inline constexpr std::pair<std::string_view, CameraClearFlags> kClearFlagNames[] = {
    {"skybox", CameraClearFlags::Skybox},
    {"solid_color", CameraClearFlags::SolidColor},
    {"depth", CameraClearFlags::Depth},
    {"nothing", CameraClearFlags::Nothing},
};
inline constexpr std::pair<std::string_view, FogMode> kFogModeNames[] = {
    {"linear", FogMode::Linear},
    {"exponential", FogMode::Exponential},
    {"exponential_squared", FogMode::ExponentialSquared},
};
inline constexpr std::pair<std::string_view, BillboardKind> kBillboardNames[] = {
    {"custom", BillboardKind::Custom},       {"muzzle_flash", BillboardKind::MuzzleFlash},
    {"blood", BillboardKind::Blood},         {"smoke", BillboardKind::Smoke},
    {"explosion", BillboardKind::Explosion},
};
// "custom" can be read, but the file holds no geometry for it: such a renderer has no mesh until
// set_mesh() is called.
inline constexpr std::pair<std::string_view, PrimitiveType> kPrimitiveNames[] = {
    {"box", PrimitiveType::Box},           {"sphere", PrimitiveType::Sphere},
    {"cylinder", PrimitiveType::Cylinder}, {"capsule", PrimitiveType::Capsule},
    {"cone", PrimitiveType::Cone},         {"plane", PrimitiveType::Plane},
    {"terrain", PrimitiveType::Terrain},   {"custom", PrimitiveType::Custom},
};

// Reads the listed keys of a JSON object with their own codecs; an unknown key is an error.
bool read_material(const json& j, Material& out, LoadContext& ctx, std::string& err);
// Replaces whatever `j` held with a new object.
void write_material(const Material& m, json& j);
bool read_sky(const json& j, SkyMaterial& out, LoadContext& ctx, std::string& err);
void write_sky(const SkyMaterial& s, json& j);
}  // namespace detail

// Must be expanded inside namespace engine, where FieldCodec is specialized; the table is named
// without its namespace because the macro adds detail:: itself. Both directions use the same
// table, so names cannot drift apart between reading and writing.
#define SNIPER_NAMED_ENUM_CODEC(Type, table)                                         \
    template <>                                                                      \
    struct FieldCodec<Type> {                                                        \
        static bool read(const json& j, Type& out, LoadContext&, std::string& err) { \
            return detail::read_named_enum(j, out, detail::table, err);              \
        }                                                                            \
        static void write(const Type& v, json& j) {                                  \
            detail::write_named_enum(v, j, detail::table);                           \
        }                                                                            \
    };
SNIPER_NAMED_ENUM_CODEC(CameraClearFlags, kClearFlagNames)
SNIPER_NAMED_ENUM_CODEC(FogMode, kFogModeNames)
SNIPER_NAMED_ENUM_CODEC(BillboardKind, kBillboardNames)
SNIPER_NAMED_ENUM_CODEC(PrimitiveType, kPrimitiveNames)
#undef SNIPER_NAMED_ENUM_CODEC

template <>
struct FieldCodec<Material> {
    // Reads over the existing material, so a file that gives just a colour keeps the texture and
    // tiling set before.
    static bool read(const json& j, Material& out, LoadContext& ctx, std::string& err) {
        return detail::read_material(j, out, ctx, err);
    }
    static void write(const Material& v, json& j) { detail::write_material(v, j); }
};

template <>
struct FieldCodec<std::shared_ptr<SkyMaterial>> {
    static bool read(const json& j, std::shared_ptr<SkyMaterial>& out, LoadContext& ctx,
                     std::string& err) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        // Unlike a material, a sky starts from defaults: keys left out do not come from the
        // previous sky. The new object also leaves other holders of the old pointer undisturbed.
        auto sky = std::make_shared<SkyMaterial>();
        if (!detail::read_sky(j, *sky, ctx, err)) return false;
        // The pointer is replaced after a full read, so on an error the old sky stays in place.
        out = std::move(sky);
        return true;
    }
    static void write(const std::shared_ptr<SkyMaterial>& v, json& j) {
        if (!v) {
            // No sky is saved as null, which read() turns back into an empty pointer.
            j = nullptr;
        } else {
            detail::write_sky(*v, j);
        }
    }
};

template <>
struct FieldCodec<PictureRef> {
    static bool read(const json& j, PictureRef& out, LoadContext&, std::string& err) {
        if (j.is_null()) {
            // Null resets the whole reference, while a string below replaces just its name.
            out = {};
            return true;
        }
        if (!j.is_string() || !is_safe_picture_name(j.get<std::string>())) {
            return err = "expected a picture name or null", false;
        }
        out.name = j.get<std::string>();
        return true;
    }
    static void write(const PictureRef& v, json& j) {
        // An empty name is saved as null, the form that read() takes for no picture.
        j = v.name.empty() ? json(nullptr) : json(v.name);
    }
};

}  // namespace engine
