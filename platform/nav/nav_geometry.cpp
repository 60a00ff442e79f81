/*
 * Gathers the input of a navigation bake in world space and reduces it to one 64-bit key. The
 * shape builders check their input, turn it into triangles and pass each through add_triangle(),
 * which keeps the vertex list, the flag list and the bounds in step. A box is also recorded as a
 * solid, because its surface alone does not say that its inside is filled. content_hash() runs
 * over everything gathered so far together with the settings, so it is meant to be called once the
 * shapes are in.
 */
#include "platform/nav/nav_geometry.h"

#include <cstring>

namespace engine {

namespace {

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// FNV-1a over raw bytes.
struct Hasher {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            // The byte is mixed in before the multiplication, which is what makes this the 1a
            // variant; swapping the two steps would change every key.
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    void f(float v) {
        if (v == 0.0f) v = 0.0f;  // -0 and +0 hash alike
        bytes(&v, sizeof v);
    }
    void u(std::uint32_t v) { bytes(&v, sizeof v); }
};

}  // namespace

// Clamps finite values into their range and replaces NaN or infinity with the fallback, since a
// clamp cannot order NaN. For example, a max_slope of 120 becomes 89, while a NaN becomes 45.
NavMeshSettings NavMeshSettings::sanitized() const {
    auto fix = [](float v, float lo, float hi, float fallback) {
        if (!std::isfinite(v)) return fallback;
        return std::clamp(v, lo, hi);
    };
    NavMeshSettings s;
    s.cell_size = fix(cell_size, 0.05f, 2.0f, 0.25f);
    // Settled before agent_height, whose lower limit is three times this result. A cell_height of
    // 5 clamps to 1, so an agent_height of 2 is then raised to 3.
    s.cell_height = fix(cell_height, 0.02f, 1.0f, 0.2f);
    s.agent_radius = fix(agent_radius, 0.0f, 20.0f, 0.5f);
    // Recast wants at least three voxels of headroom.
    s.agent_height = fix(agent_height, 3.0f * s.cell_height, 50.0f, 2.0f);
    s.max_climb = fix(max_climb, 0.0f, 20.0f, 0.4f);
    s.max_slope = fix(max_slope, 0.0f, 89.0f, 45.0f);
    return s;
}

void NavGeometry::clear() {
    tris_.clear();
    walkable_.clear();
    boxes_.clear();
    // Inverted bounds, minimum above maximum, let the first point added set both ends. Geometry
    // that is still empty therefore reports a minimum larger than its maximum.
    bmin_ = {1e30f, 1e30f, 1e30f};
    bmax_ = {-1e30f, -1e30f, -1e30f};
}

void NavGeometry::grow_bounds(Vec3 p) {
    bmin_ = {std::min(bmin_.x, p.x), std::min(bmin_.y, p.y), std::min(bmin_.z, p.z)};
    bmax_ = {std::max(bmax_.x, p.x), std::max(bmax_.y, p.y), std::max(bmax_.z, p.z)};
}

// Appends nine floats and one flag, and both must grow together because triangle_count() and
// empty() look at the flags alone. Coordinates are stored as given; the finite checks are in the
// shape builders.
void NavGeometry::add_triangle(Vec3 a, Vec3 b, Vec3 c, bool walkable) {
    for (Vec3 v : {a, b, c}) {
        tris_.insert(tris_.end(), {v.x, v.y, v.z});
        grow_bounds(v);
    }
    walkable_.push_back(walkable ? 1 : 0);
}

// Works out all six faces in local arrays first and touches the members only after the last check,
// so a refused box leaves the geometry as it was. An accepted one adds twelve triangles and one
// solid record.
bool NavGeometry::add_box(const Mat4& to_world, Vec3 center, Vec3 size, bool walkable) {
    if (!finite(center) || !finite(size) || size.x <= 0 || size.y <= 0 || size.z <= 0) {
        return false;
    }
    const Vec3 h = size * 0.5f;
    Vec3 corner[8];
    // Bits 0, 1 and 2 of the index choose the positive side on x, y and z. Corner 5 (binary 101)
    // is thus at +x, -y, +z, and the face table depends on this numbering.
    for (int i = 0; i < 8; ++i) {
        Vec3 local{center.x + ((i & 1) ? h.x : -h.x), center.y + ((i & 2) ? h.y : -h.y),
                   center.z + ((i & 4) ? h.z : -h.z)};
        corner[i] = to_world.transform_point(local);
        if (!finite(corner[i])) return false;
    }
    const Vec3 mid = to_world.transform_point(center);
    // Each face by its four corners (bit patterns), in order around the face.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    // The box's diagonal makes the flatness test relative to its size, as a face's area grows with
    // the square of its length. The lower limit keeps the threshold above zero when all corners
    // fall together.
    const float extent = std::max((corner[7] - corner[0]).length(), 1e-6f);
    Vec3 quads[6][4];
    for (int i = 0; i < 6; ++i) {
        Vec3* q = quads[i];
        for (int k = 0; k < 4; ++k)
            q[k] = corner[kFaces[i][k]];
        Vec3 face_mid = (q[0] + q[1] + q[2] + q[3]) * 0.25f;
        Vec3 n = cross(q[1] - q[0], q[2] - q[0]);
        if (n.length() < 1e-9f * extent * extent) return false;  // flattened by its scale
        // Wind every face outward so that only its top faces upward.
        if (dot(n, face_mid - mid) < 0) std::swap(q[1], q[3]);
    }
    // Each quad is split along q[0] to q[2]. Exchanging q[1] and q[3] to turn a face round leaves
    // that diagonal in place, so both triangles keep the same winding.
    for (const auto& q : quads) {
        add_triangle(q[0], q[1], q[2], walkable);
        add_triangle(q[0], q[2], q[3], walkable);
    }
    boxes_.push_back({to_world, to_world.inverse(), center, h, walkable});
    return true;
}

bool NavGeometry::add_ground(const Mat4& to_world, Vec3 center, float width, float depth,
                             int samples_x, int samples_z, const std::vector<float>& heights,
                             bool walkable) {
    if (!finite(center) || !std::isfinite(width) || !std::isfinite(depth) || width <= 0 ||
        depth <= 0) {
        return false;
    }
    if (heights.empty()) {
        // Without heights the passed sample counts are ignored and the sheet becomes one flat quad
        // of two triangles. Either branch leaves at least two samples a side, so the divisions by
        // samples - 1 below never divide by zero.
        samples_x = samples_z = 2;
    } else if (samples_x < 2 || samples_z < 2 ||
               heights.size() != static_cast<std::size_t>(samples_x) * samples_z) {
        return false;
    }
    for (float v : heights) {
        if (!std::isfinite(v)) return false;
    }
    // Spreads the samples evenly from edge to edge. With width 200 and samples_x 3, ix 0, 1 and 2
    // land at -100, 0 and 100 from the centre. Heights are added in local space, before the
    // transform, so the object's scale and tilt act on them too.
    auto point = [&](int ix, int iz) {
        float x = center.x - width * 0.5f + width * ix / (samples_x - 1);
        float z = center.z - depth * 0.5f + depth * iz / (samples_z - 1);
        float y = center.y + (heights.empty() ? 0.0f : heights[iz * samples_x + ix]);
        return to_world.transform_point({x, y, z});
    };
    for (int iz = 0; iz + 1 < samples_z; ++iz) {
        for (int ix = 0; ix + 1 < samples_x; ++ix) {
            Vec3 a = point(ix, iz), b = point(ix, iz + 1), c = point(ix + 1, iz + 1),
                 d = point(ix + 1, iz);
            if (!finite(a) || !finite(c)) return false;
            // The walkable side faces up, whichever way the object is turned.
            if (cross(b - a, c - a).y < 0) std::swap(b, d);
            add_triangle(a, b, c, walkable);
            add_triangle(a, c, d, walkable);
        }
    }
    return true;
}

std::uint64_t NavGeometry::content_hash(const NavMeshSettings& settings) const {
    Hasher h;
    h.bytes("sniper-nav-2", 12);
    // Hashing the sanitized values gives the same key to settings that would bake alike: a
    // max_slope of 95 and one of 89 both hash as 89.
    const NavMeshSettings s = settings.sanitized();
    for (float v :
         {s.agent_radius, s.agent_height, s.max_climb, s.max_slope, s.cell_size, s.cell_height}) {
        h.f(v);
    }
    // The counts go in ahead of the data they describe, so the end of one list cannot be taken for
    // the start of the next. The order of triangles matters: the same shapes added in another
    // order give another key.
    h.u(static_cast<std::uint32_t>(walkable_.size()));
    for (float v : tris_)
        h.f(v);
    h.bytes(walkable_.data(), walkable_.size());
    h.u(static_cast<std::uint32_t>(boxes_.size()));
    // Boxes are hashed as well as their triangles, since the same triangles without a solid inside
    // are a different input. to_local is left out because add_box() derives it from to_world.
    for (const NavSolidBox& b : boxes_) {
        for (float v : b.to_world.m)
            h.f(v);
        for (float v :
             {b.center.x, b.center.y, b.center.z, b.half_size.x, b.half_size.y, b.half_size.z}) {
            h.f(v);
        }
        h.u(b.walkable ? 1 : 0);
    }
    return h.h;
}

}  // namespace engine
