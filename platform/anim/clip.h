#pragma once
// Animation clips: keyframed local positions and rotations of an object's named parts.
//
// Clip file (content/animations/NAME.json), one clip:
//   { "name": "Shoot",            optional in a one-clip file; the file name by default
//     "length": 0.4,              seconds; optional, the last key's time by default
//     "wrap": "once",             "once" (stops at the end), "loop", or "clamp" ("hold":
//                                 keeps playing on the last pose); "once" by default
//     "tracks": [
//       { "path": "Arm/Hand",     a part under the animated object by name path; "" or
//                                 absent is the animated object itself
//         "position": [[t, x, y, z], ...],   local position keys; t in seconds, ascending
//         "rotation": [[t, x, y, z], ...] }  local rotation keys as Euler degrees (the
//     ] }                                    content's convention: z, then x, then y)
// or several clips: { "clips": [ CLIP, ... ] } (each then needs its "name").
// Between keys positions move linearly and rotations by slerp (the shorter way round, so a
// spinning part, a rotor, needs keys less than 180 degrees apart). Before the first key a
// track holds the first key's value, after the last key the last one.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/math.h"

namespace engine {

enum class WrapMode { Once, Loop, Clamp };

const char* wrap_mode_name(WrapMode m);

struct PositionKeys {
    std::vector<float> times;
    std::vector<Vec3> values;
    bool empty() const { return times.empty(); }
    Vec3 sample(float t) const;
    void add(float t, Vec3 v);  // keeps the keys in time order
};

struct RotationKeys {
    std::vector<float> times;
    std::vector<Quat> values;
    bool empty() const { return times.empty(); }
    Quat sample(float t) const;
    void add(float t, Quat q);
    // Precomputes each span's slerp (add does it; call it after filling the lists directly).
    void prepare();

  private:
    struct Span {
        Quat to;        // the next key on the same side of the sphere as this one
        float angle;    // between the two keys on the unit sphere; 0: nearly equal
        float inv_sin;  // 1 / sin(angle)
    };
    std::vector<Span> spans_;
};

struct ClipTrack {
    std::string path;  // relative to the animated object; empty: the object itself
    PositionKeys position;
    RotationKeys rotation;
};

struct Clip {
    std::string name;
    float length = 1;  // seconds, above 0
    WrapMode wrap = WrapMode::Once;
    std::vector<ClipTrack> tracks;

    Clip() = default;
    Clip(std::string name_, float length_, WrapMode wrap_ = WrapMode::Once)
        : name(std::move(name_)), length(length_), wrap(wrap_) {}

    // Building clips in code: keys may come in any order.
    ClipTrack& track(std::string_view path);
    Clip& position_key(std::string_view path, float t, Vec3 position);
    Clip& rotation_key(std::string_view path, float t, Vec3 euler_degrees);
    Clip& rotation_key(std::string_view path, float t, Quat rotation);

    bool loops() const { return wrap == WrapMode::Loop; }
    // The time inside the clip for a playing time that may run past the end: looping
    // clips wrap round, the others stay on their last pose.
    float local_time(float playing_time, bool loop) const;
    // A length safe to divide by.
    float safe_length() const { return length > 1e-6f ? length : 1e-6f; }
};

// Reads one clip. `default_name` serves a clip without "name". False with a message that
// names the clip, the track and the key when the JSON is not a valid clip.
bool parse_clip(const nlohmann::json& j, std::string_view default_name, Clip& out,
                std::string& error);

}  // namespace engine
