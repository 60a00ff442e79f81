/*
 * Reads and writes materials and skies as JSON objects. Reading first rejects unknown keys, then
 * fills a copy of the target key by key, and moves the copy back once everything has been read, so
 * a failed read leaves the target as it was. Keys that are absent keep the target's current
 * values. Errors travel up through `err`, with the name of the key put in front.
 */
#include "platform/render/render_codecs.h"

#include "platform/scene/log.h"

namespace engine::detail {
namespace {

// Reads `key` of object `j` into `field` when present; errors name the key.
template <class T>
bool read_key(const json& j, const char* key, T& field, LoadContext& ctx, std::string& err) {
    auto it = j.find(key);
    // An absent key counts as success and leaves the field alone, so the value already in the
    // target acts as the default.
    if (it == j.end()) return true;
    if (!FieldCodec<T>::read(*it, field, ctx, err)) {
        err = std::string(key) + ": " + err;
        return false;
    }
    return true;
}

// Catches misspelled keys, which read_key() would otherwise treat as absent and pass over in
// silence.
bool only_keys(const json& j, std::initializer_list<std::string_view> keys, std::string& err) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (std::string_view k : keys)
            known = known || it.key() == k;
        if (!known) {
            err = "unknown key " + quote_for_log(it.key());
            return false;
        }
    }
    return true;
}

bool picture_name(const json& j, const char* key, std::string& out, std::string& err) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    // Null and absence differ: null clears the name, while an absent key keeps the old one.
    if (it->is_null()) {
        out.clear();
        return true;
    }
    // The type test comes first, because get<std::string>() throws on a value that is not a
    // string.
    if (!it->is_string() || !is_safe_picture_name(it->get<std::string>())) {
        err = std::string(key) + ": expected a picture name";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

}  // namespace

bool read_material(const json& j, Material& out, LoadContext& ctx, std::string& err) {
    // The comma expression stores the message and then returns false.
    if (!j.is_object()) return err = "expected a material {\"color\": ..., ...}", false;
    if (!only_keys(j, {"color", "texture", "tiling", "offset", "transparent", "emission"}, err)) {
        return false;
    }
    // Starting from the target also carries over main_texture, which has no key here. If "color"
    // is good but "tiling" is not, the new colour is dropped with the copy.
    Material m = out;
    if (!read_key(j, "color", m.color, ctx, err) || !picture_name(j, "texture", m.texture, err) ||
        !read_key(j, "tiling", m.tiling, ctx, err) || !read_key(j, "offset", m.offset, ctx, err) ||
        !read_key(j, "transparent", m.transparent, ctx, err) ||
        !read_key(j, "emission", m.emission, ctx, err)) {
        return false;
    }
    out = std::move(m);
    return true;
}

// Writes every key that read_material() accepts, defaults included. main_texture is a pointer set
// at run time and is not saved.
void write_material(const Material& m, json& j) {
    j = json::object();
    FieldCodec<Color>::write(m.color, j["color"]);
    j["texture"] = m.texture;
    FieldCodec<Vec2>::write(m.tiling, j["tiling"]);
    FieldCodec<Vec2>::write(m.offset, j["offset"]);
    j["transparent"] = m.transparent;
    FieldCodec<Color>::write(m.emission, j["emission"]);
}

// Null is not accepted here, although the message mentions it; the codec for the shared pointer
// deals with null before calling this.
bool read_sky(const json& j, SkyMaterial& out, LoadContext& ctx, std::string& err) {
    if (!j.is_object()) return err = "expected a sky {\"top_color\": ..., ...} or null", false;
    if (!only_keys(j,
                   {"name", "texture", "tint", "top_color", "horizon_color", "ground_color",
                    "exposure", "rotation"},
                   err)) {
        return false;
    }
    SkyMaterial s = out;
    if (!read_key(j, "name", s.name, ctx, err) || !picture_name(j, "texture", s.texture, err) ||
        !read_key(j, "tint", s.tint, ctx, err) ||
        !read_key(j, "top_color", s.top_color, ctx, err) ||
        !read_key(j, "horizon_color", s.horizon_color, ctx, err) ||
        !read_key(j, "ground_color", s.ground_color, ctx, err) ||
        !read_key(j, "exposure", s.exposure, ctx, err) ||
        !read_key(j, "rotation", s.rotation, ctx, err)) {
        return false;
    }
    out = std::move(s);
    return true;
}

// The key names must match the list in read_sky(), which rejects a key it does not know.
void write_sky(const SkyMaterial& s, json& j) {
    j = json::object();
    j["name"] = s.name;
    j["texture"] = s.texture;
    FieldCodec<Color>::write(s.tint, j["tint"]);
    FieldCodec<Color>::write(s.top_color, j["top_color"]);
    FieldCodec<Color>::write(s.horizon_color, j["horizon_color"]);
    FieldCodec<Color>::write(s.ground_color, j["ground_color"]);
    j["exposure"] = s.exposure;
    j["rotation"] = s.rotation;
}

}  // namespace engine::detail
