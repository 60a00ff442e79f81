/*
 * Turns clip JSON into keyframe tracks and gives a part's position or rotation at a given time.
 * parse_clip checks the fields and passes each track to read_track, which passes its key lists to
 * read_keys; one running last_time goes through them all, so the length can default to the latest
 * key. Tracks built in code grow through add, which keeps the keys sorted, and sample needs that
 * order for its binary search. Rotation keys also carry spans_, derived by prepare, so a change to
 * the keys calls for a new prepare. local_time maps a running playing time to the time sample
 * takes.
 */
#include "platform/anim/clip.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/scene/log.h"
#include "platform/scene/reflect.h"

namespace engine {

using json = nlohmann::json;

const char* wrap_mode_name(WrapMode m) {
    switch (m) {
        case WrapMode::Once:
            return "once";
        case WrapMode::Loop:
            return "loop";
        case WrapMode::Clamp:
            return "clamp";
    }
    return "once";
}

namespace {

// Index i with times[i - 1] <= t < times[i], for a t strictly inside the keys' range.
std::size_t upper_key(const std::vector<float>& times, float t) {
    return static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) -
                                    times.begin());
}

// How far t lies between keys i - 1 and i: keys at 0 and 0.4 with t = 0.1 give 0.25. The test on
// span keeps two keys at one time from dividing by zero.
float key_fraction(const std::vector<float>& times, std::size_t i, float t) {
    float span = times[i] - times[i - 1];
    return span > 0 ? (t - times[i - 1]) / span : 1.0f;
}

// The insertion point is past keys of an equal time, so a second key at the same time lands after
// the first and does not replace it. Both lists must grow at the same index, since sample pairs
// them by position.
template <class V>
void insert_key(std::vector<float>& times, std::vector<V>& values, float t, V v) {
    auto at = upper_key(times, t);
    times.insert(times.begin() + static_cast<std::ptrdiff_t>(at), t);
    values.insert(values.begin() + static_cast<std::ptrdiff_t>(at), v);
}

}  // namespace

// The two end checks leave a t strictly between the first and last key, which keeps i - 1 and i
// inside the lists. Two inner keys at one time make a jump: at that instant upper_key is past
// both, so the later value counts.
Vec3 PositionKeys::sample(float t) const {
    if (times.empty()) return {};
    if (t <= times.front()) return values.front();
    if (t >= times.back()) return values.back();
    std::size_t i = upper_key(times, t);
    return lerp(values[i - 1], values[i], key_fraction(times, i, t));
}

void PositionKeys::add(float t, Vec3 v) {
    insert_key(times, values, t, v);
}

Quat RotationKeys::sample(float t) const {
    if (times.empty()) return {};
    if (t <= times.front()) return values.front();
    if (t >= times.back()) return values.back();
    std::size_t i = upper_key(times, t);
    const float u = key_fraction(times, i, t);
    // Lists filled without a prepare() have no matching spans, so the slerp is worked out in full.
    // Only the counts are compared: after changing values in place, prepare() must be called
    // again.
    if (spans_.size() + 1 != times.size()) return slerp(values[i - 1], values[i], u);
    // Slerp with the span's angle worked out beforehand: two sines, no acos.
    const Span& s = spans_[i - 1];
    const Quat& a = values[i - 1];
    const Quat& b = s.to;
    // Angle 0 is prepare's mark for nearly equal keys. A straight mix of two unit quaternions
    // comes out slightly short, hence the normalising.
    if (s.angle == 0) {
        return Quat{a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u,
                    a.w + (b.w - a.w) * u}
            .normalized();
    }
    // Unit length already (both keys are), up to rounding.
    const float wa = std::sin((1 - u) * s.angle) * s.inv_sin;
    // A quaternion holds half the turn, so keys 90 degrees apart have an angle of 45 degrees here;
    // at u = 0.5 both weights are sin(22.5) / sin(45), about 0.54.
    const float wb = std::sin(u * s.angle) * s.inv_sin;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// The spans are rebuilt from scratch on each add, because an insertion in the middle splits one
// span into two. For long lists, filling them directly and calling prepare() once does less work.
void RotationKeys::add(float t, Quat q) {
    insert_key(times, values, t, q.normalized());
    prepare();
}

// Leaves spans_ empty when there are fewer than two keys or the lists differ in length; otherwise
// there is one span fewer than keys.
void RotationKeys::prepare() {
    spans_.clear();
    if (times.size() < 2 || values.size() != times.size()) return;
    spans_.reserve(times.size() - 1);
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        Quat b = values[i + 1];
        float d = dot(values[i], b);
        // q and -q are the same rotation, so the far key can be negated freely. A turn of 270
        // degrees has d = -0.707; negated it is 0.707, which is 90 degrees the other way. The key
        // in values stays as given.
        if (d < 0) {  // the shorter way round
            b = {-b.x, -b.y, -b.z, -b.w};
            d = -d;
        }
        Span s{b, 0, 0};
        // 0.9995 is a turn of about 3.6 degrees. Below it sin(angle) is well away from 0, and a d
        // rounded to just over 1 does not reach acos.
        if (d < 0.9995f) {  // else nearly equal: a plain lerp is exact enough
            s.angle = std::acos(d);
            s.inv_sin = 1 / std::sin(s.angle);
        }
        spans_.push_back(s);
    }
}

// Finds the track by exact path or appends an empty one. The reference points into tracks, so a
// later call that appends may invalidate it.
ClipTrack& Clip::track(std::string_view path) {
    for (ClipTrack& t : tracks) {
        if (t.path == path) return t;
    }
    tracks.push_back(ClipTrack{std::string(path), {}, {}});
    return tracks.back();
}

Clip& Clip::position_key(std::string_view path, float t, Vec3 position) {
    track(path).position.add(t, position);
    return *this;
}

Clip& Clip::rotation_key(std::string_view path, float t, Vec3 euler_degrees) {
    return rotation_key(path, t, Quat::euler(euler_degrees));
}

Clip& Clip::rotation_key(std::string_view path, float t, Quat rotation) {
    track(path).rotation.add(t, rotation);
    return *this;
}

// `loop` is passed in rather than read from wrap, so the caller's choice decides. With length 0.4,
// a looping time of 1.0 gives 0.2 and -0.1 gives 0.3, as fmod keeps the sign of its input. Without
// looping both ends are clamped.
float Clip::local_time(float playing_time, bool loop) const {
    const float len = safe_length();
    if (loop) {
        float t = std::fmod(playing_time, len);
        return t < 0 ? t + len : t;
    }
    return std::clamp(playing_time, 0.0f, len);
}

// ---- reading ---------------------------------------------------------------------------

namespace {

// Appends keys to the two lists and raises last_time to the latest one. On failure the keys before
// the bad one stay in the lists.
bool read_keys(const json& j, const char* what, std::vector<float>& times,
               std::vector<Vec3>& values, float& last_time, std::string& error) {
    if (!j.is_array()) {
        error = std::string(what) + ": expected a list of [time, x, y, z] keys";
        return false;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        const json& k = j[i];
        bool ok = k.is_array() && k.size() == 4;
        float f[4] = {};
        std::string why;
        for (std::size_t c = 0; ok && c < 4; ++c)
            ok = read_number(k[c], f[c], why);
        if (!ok) {
            error = std::string(what) + " key " + std::to_string(i) + ": expected [time, x, y, z]" +
                    (why.empty() ? "" : " (" + why + ")");
            return false;
        }
        const float t = f[0];
        // Equal times pass, which lets a file make a part jump at one instant.
        if (t < 0 || (!times.empty() && t < times.back())) {
            error = std::string(what) + " key " + std::to_string(i) +
                    ": times must be ascending and not negative";
            return false;
        }
        times.push_back(t);
        values.push_back({f[1], f[2], f[3]});
        last_time = std::max(last_time, t);
    }
    return true;
}

bool read_track(const json& j, ClipTrack& out, float& last_time, std::string& error) {
    if (!j.is_object()) {
        error = "expected an object with \"path\", \"position\" and \"rotation\"";
        return false;
    }
    if (j.contains("path")) {
        if (!j["path"].is_string()) return error = "\"path\": expected a text", false;
        out.path = j["path"].get<std::string>();
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "path" && it.key() != "position" && it.key() != "rotation") {
            error = "unknown field " + quote_for_log(it.key());
            return false;
        }
    }
    if (j.contains("position") && !read_keys(j["position"], "position", out.position.times,
                                             out.position.values, last_time, error)) {
        return false;
    }
    if (j.contains("rotation")) {
        // The file gives Euler degrees while the track stores quaternions, so the angles are read
        // into a list of their own; the times go straight to the track.
        std::vector<Vec3> euler;
        if (!read_keys(j["rotation"], "rotation", out.rotation.times, euler, last_time, error)) {
            return false;
        }
        out.rotation.values.reserve(euler.size());
        for (Vec3 e : euler)
            out.rotation.values.push_back(Quat::euler(e));
        out.rotation.prepare();
    }
    return true;
}

}  // namespace

// On failure `out` is partly filled, so it counts only when the result is true.
bool parse_clip(const json& j, std::string_view default_name, Clip& out, std::string& error) {
    out = Clip();
    if (!j.is_object()) return error = "a clip must be a JSON object", false;
    out.name = std::string(default_name);
    if (j.contains("name")) {
        if (!j["name"].is_string() || j["name"].get<std::string>().empty()) {
            return error = "clip \"name\": expected a text", false;
        }
        out.name = j["name"].get<std::string>();
    }
    if (out.name.empty()) return error = "a clip needs a \"name\"", false;
    // The name is settled before the other fields so that their error messages can carry it.
    const std::string where = "clip " + quote_for_log(out.name);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k != "name" && k != "length" && k != "wrap" && k != "tracks") {
            error = where + ": unknown field " + quote_for_log(k);
            return false;
        }
    }
    if (j.contains("wrap")) {
        const json& w = j["wrap"];
        // A value that is not a text becomes an empty one, which matches no mode and ends in the
        // error below.
        std::string s = w.is_string() ? w.get<std::string>() : std::string();
        if (s == "once") {
            out.wrap = WrapMode::Once;
        } else if (s == "loop") {
            out.wrap = WrapMode::Loop;
        } else if (s == "clamp" || s == "hold") {
            out.wrap = WrapMode::Clamp;
        } else {
            error = where + ": \"wrap\" must be \"once\", \"loop\", \"clamp\" or \"hold\"";
            return false;
        }
    }
    float last_time = 0;
    if (j.contains("tracks")) {
        const json& tracks = j["tracks"];
        if (!tracks.is_array()) return error = where + ": \"tracks\": expected a list", false;
        out.tracks.resize(tracks.size());
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            if (!read_track(tracks[i], out.tracks[i], last_time, error)) {
                error = where + ": track " + std::to_string(i) + ": " + error;
                return false;
            }
        }
    }
    // An explicit length may be shorter or longer than the last key. Without one, a clip whose
    // keys are all at time 0, or that has none, is refused below.
    out.length = last_time;
    if (j.contains("length")) {
        std::string why;
        if (!read_number(j["length"], out.length, why))
            return error = where + ": \"length\": " + why, false;
    }
    if (!std::isfinite(out.length) || out.length <= 0) {
        error = where + ": the length must be above 0 seconds";
        return false;
    }
    return true;
}

}  // namespace engine
