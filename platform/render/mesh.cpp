/*
 * Generates the built-in meshes and terrain as vertices, normals, texture coordinates and triangle
 * indices. Round shapes are a profile turned about Y, which, like the plane and the terrain, is
 * laid out as a grid by one shared helper; flat ends are added as separate discs. Triangles run
 * clockwise as seen from outside, and the texture's v grows downward. Each maker ends with
 * finish(), which measures the bounds and gives the mesh a new serial, so it has to come after the
 * last vertex.
 */
#include "platform/render/mesh.h"

#include <atomic>
#include <cmath>

#include "platform/scene/log.h"

namespace engine {
namespace {

// Atomic, so meshes finished on different threads get different serials; the first one handed out
// is 1.
std::atomic<std::uint64_t> g_next_serial{1};

// A (cols + 1) x (rows + 1) sheet of vertices from `vertex(j, i)`, where j runs to the
// right and i downward as the sheet is seen from outside. Zero-area triangles (poles,
// apexes) are left out.
template <class Fn>
void add_sheet(MeshData& m, int cols, int rows, Fn&& vertex) {
    // Indices are offset by what the mesh already holds, so a sheet can be added to a mesh that
    // has other parts.
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (int i = 0; i <= rows; ++i) {
        for (int j = 0; j <= cols; ++j)
            m.vertices.push_back(vertex(j, i));
    }
    auto at = [&](int i, int j) { return base + static_cast<std::uint32_t>(i * (cols + 1) + j); };
    auto add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        // The length of this cross product is twice the triangle's area. A small tolerance is used
        // instead of zero because sin(pi) in floats leaves a tiny radius at a sphere's lower pole.
        const Vec3 n = cross(m.vertices[b].position - m.vertices[a].position,
                             m.vertices[c].position - m.vertices[a].position);
        if (n.length_sq() < 1e-14f) return;
        m.indices.insert(m.indices.end(), {a, b, c});
    };
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            // Both triangles share the top-left to bottom-right diagonal. For a single cell the
            // vertices are 0, 1 above 2, 3, giving 0, 1, 3 and 0, 3, 2.
            const auto tl = at(i, j), tr = at(i, j + 1), br = at(i + 1, j + 1), bl = at(i + 1, j);
            add(tl, tr, br);
            add(tl, br, bl);
        }
    }
}

// One ring of a shape turned about Y, from the top down: radius, height, the outward
// normal in the (radius, height) plane, and the texture row.
struct ProfilePoint {
    float radius, y, nr, ny, v;
};

// The last column repeats the first one's position with u = 1 instead of 0. Without that seam the
// final strip would run the whole texture backwards. The profile needs at least two points to form
// a surface.
void add_revolution(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    add_sheet(m, segments, static_cast<int>(profile.size()) - 1, [&](int j, int i) {
        const ProfilePoint& p = profile[static_cast<std::size_t>(i)];
        const float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
        // Turning toward -X keeps the sheet's right hand to the right as seen from outside.
        const float s = std::sin(phi), c = std::cos(phi);
        MeshVertex v;
        v.position = {-p.radius * s, p.y, p.radius * c};
        v.normal = Vec3{-p.nr * s, p.ny, p.nr * c}.normalized();
        v.uv = {static_cast<float>(j) / static_cast<float>(segments), p.v};
        return v;
    });
}

// A flat disc at height y facing up (+Y) or down.
void add_cap(MeshData& m, float radius, float y, bool up, int segments) {
    const auto center = static_cast<std::uint32_t>(m.vertices.size());
    const float ny = up ? 1.0f : -1.0f;
    m.vertices.push_back({{0, y, 0}, {0, ny, 0}, {0.5f, 0.5f}});
    // The rim also repeats its first point at the end, so the triangle loop can use a + 1 without
    // wrapping.
    for (int k = 0; k <= segments; ++k) {
        const float phi = 2 * kPi * static_cast<float>(k) / static_cast<float>(segments);
        const Vec3 p{-radius * std::sin(phi), y, radius * std::cos(phi)};
        const float half = 0.5f / radius;
        // Offsets of up to one radius are scaled to half the texture, putting the disc inside 0 to
        // 1. The sign of ny turns v over for the lower disc, so the picture is not mirrored when
        // seen from below.
        m.vertices.push_back({p, {0, ny, 0}, {0.5f + p.x * half, 0.5f - ny * p.z * half}});
    }
    for (int k = 0; k < segments; ++k) {
        const auto a = center + 1 + static_cast<std::uint32_t>(k);
        // Rim points run anticlockwise as seen from above, so the upward disc swaps them to face
        // outward and the downward disc keeps their order.
        if (up) {
            m.indices.insert(m.indices.end(), {center, a + 1, a});
        } else {
            m.indices.insert(m.indices.end(), {center, a, a + 1});
        }
    }
}

std::shared_ptr<MeshData> named(const char* name) {
    auto m = std::make_shared<MeshData>();
    m->name = name;
    return m;
}

}  // namespace

// Calling this again after changing vertices refreshes the bounds and gives a new serial. An empty
// mesh gets zero bounds, since there is no first vertex to start from.
void MeshData::finish() {
    if (vertices.empty()) {
        bounds_min = bounds_max = Vec3{};
    } else {
        bounds_min = bounds_max = vertices[0].position;
        for (const MeshVertex& v : vertices) {
            bounds_min = {std::min(bounds_min.x, v.position.x),
                          std::min(bounds_min.y, v.position.y),
                          std::min(bounds_min.z, v.position.z)};
            bounds_max = {std::max(bounds_max.x, v.position.x),
                          std::max(bounds_max.y, v.position.y),
                          std::max(bounds_max.z, v.position.z)};
        }
    }
    serial = g_next_serial.fetch_add(1);
}

// Matching is exact and case-sensitive, and `out` is untouched on failure. "cube" is an alias, so
// primitive_name() turns it back into "box".
bool primitive_from_name(std::string_view name, PrimitiveType& out) {
    static constexpr std::pair<std::string_view, PrimitiveType> kNames[] = {
        {"box", PrimitiveType::Box},         {"cube", PrimitiveType::Box},
        {"sphere", PrimitiveType::Sphere},   {"cylinder", PrimitiveType::Cylinder},
        {"capsule", PrimitiveType::Capsule}, {"cone", PrimitiveType::Cone},
        {"plane", PrimitiveType::Plane},     {"terrain", PrimitiveType::Terrain},
        {"custom", PrimitiveType::Custom},
    };
    for (const auto& [n, t] : kNames) {
        if (n == name) {
            out = t;
            return true;
        }
    }
    return false;
}

const char* primitive_name(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Box:
            return "box";
        case PrimitiveType::Sphere:
            return "sphere";
        case PrimitiveType::Cylinder:
            return "cylinder";
        case PrimitiveType::Capsule:
            return "capsule";
        case PrimitiveType::Cone:
            return "cone";
        case PrimitiveType::Plane:
            return "plane";
        case PrimitiveType::Terrain:
            return "terrain";
        case PrimitiveType::Custom:
            return "custom";
    }
    // Reached only by a value outside the listed cases, such as one cast from a bad number.
    return "custom";
}

std::shared_ptr<const MeshData> primitive_mesh(PrimitiveType t) {
    // Built once, on the first call, and shared by later callers. The enum value is the index, so
    // this order has to follow PrimitiveType; values beyond the table give null.
    static const std::shared_ptr<const MeshData> kMeshes[] = {
        make_box(), make_sphere(), make_cylinder(), make_capsule(), make_cone(), make_plane(),
    };
    const auto i = static_cast<std::size_t>(t);
    return i < std::size(kMeshes) ? kMeshes[i] : nullptr;
}

std::shared_ptr<MeshData> make_box() {
    auto m = named("box");
    struct Face {
        Vec3 n, up;
    };
    // Each face has four vertices of its own, 24 in total, because a shared corner could not hold
    // three different normals.
    const Face faces[] = {
        {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}},
        {{0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, -1}},
    };
    for (const Face& f : faces) {
        // Right as seen from outside (looking along -n) in the left-handed frame.
        const Vec3 r = cross(f.n, f.up);
        const Vec3 c = f.n * 0.5f;
        const auto base = static_cast<std::uint32_t>(m->vertices.size());
        // Corners go top-left, top-right, bottom-right, bottom-left. For the +Z face, r is (-1, 0,
        // 0), so the first corner is (0.5, 0.5, 0.5).
        m->vertices.push_back({c + (f.up - r) * 0.5f, f.n, {0, 0}});
        m->vertices.push_back({c + (f.up + r) * 0.5f, f.n, {1, 0}});
        m->vertices.push_back({c + (r - f.up) * 0.5f, f.n, {1, 1}});
        m->vertices.push_back({c - (f.up + r) * 0.5f, f.n, {0, 1}});
        m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m->finish();
    return m;
}

std::shared_ptr<MeshData> make_sphere(int rings, int segments) {
    // Two rings give the poles and an equator, and three segments enclose a volume; anything less
    // would collapse.
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    auto m = named("sphere");
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
        // The angle runs from 0 at the top pole to pi at the bottom. Its sine and cosine are both
        // the unit normal and, halved, the position on a sphere of diameter 1.
        const float th = kPi * static_cast<float>(i) / static_cast<float>(rings);
        const float s = std::sin(th), c = std::cos(th);
        profile.push_back({0.5f * s, 0.5f * c, s, c, static_cast<float>(i) / rings});
    }
    add_revolution(*m, profile, segments);
    m->finish();
    return m;
}

std::shared_ptr<MeshData> make_cylinder(int segments) {
    segments = std::max(segments, 3);
    auto m = named("cylinder");
    // Two profile points with a purely radial normal make the side, from y = 1 to y = -1. The caps
    // bring their own vertices, so the rim shades as a sharp edge.
    add_revolution(*m, {{0.5f, 1, 1, 0, 0}, {0.5f, -1, 1, 0, 1}}, segments);
    add_cap(*m, 0.5f, 1, true, segments);
    add_cap(*m, 0.5f, -1, false, segments);
    m->finish();
    return m;
}

std::shared_ptr<MeshData> make_capsule(int rings, int segments) {
    rings = std::max(rings, 1);
    segments = std::max(segments, 3);
    auto m = named("capsule");
    std::vector<ProfilePoint> profile;
    // Two hemispheres of radius 0.5 centred at y = +-0.5; the cell between their equators
    // is the straight middle.
    for (int half = 0; half < 2; ++half) {
        for (int i = 0; i <= rings; ++i) {
            // The first half covers 0 to pi/2 and the second pi/2 to pi. Both include the equator,
            // which therefore appears twice, at y = 0.5 and y = -0.5, with the same normal.
            const float th =
                kPi * 0.5f * (static_cast<float>(i) / rings + static_cast<float>(half));
            const float s = std::sin(th), c = std::cos(th);
            const float y = 0.5f * c + (half == 0 ? 0.5f : -0.5f);
            // v follows height, not angle: the equators fall at 0.25 and 0.75, so the straight
            // middle takes half of the texture.
            profile.push_back({0.5f * s, y, s, c, (1 - y) * 0.5f});
        }
    }
    add_revolution(*m, profile, segments);
    m->finish();
    return m;
}

std::shared_ptr<MeshData> make_cone(int segments) {
    segments = std::max(segments, 3);
    auto m = named("cone");
    // The side rises from radius 0.5 at y = -0.5 to the apex at y = 0.5; its outward normal
    // in the (radius, height) plane is (1, 0.5) normalised.
    const float nr = 2.0f / std::sqrt(5.0f), ny = 1.0f / std::sqrt(5.0f);
    // The apex is a whole row of vertices at one point, so each segment keeps its own slanted
    // normal there; add_sheet() drops the triangles that collapse.
    add_revolution(*m, {{0, 0.5f, nr, ny, 0}, {0.5f, -0.5f, nr, ny, 1}}, segments);
    add_cap(*m, 0.5f, -0.5f, false, segments);
    m->finish();
    return m;
}

std::shared_ptr<MeshData> make_plane(int cells) {
    cells = std::max(cells, 1);
    auto m = named("plane");
    const float n = static_cast<float>(cells);
    // Seen from above with +Z at the top of the picture: right is +X, down is -Z.
    add_sheet(*m, cells, cells, [&](int j, int i) {
        const float s = static_cast<float>(j) / n, t = static_cast<float>(i) / n;
        // The plane is 10 units a side and centred on the origin, whatever the number of cells; s
        // = 0, t = 0 is the corner at (-5, 0, 5).
        return MeshVertex{{-5 + 10 * s, 0, 5 - 10 * t}, {0, 1, 0}, {s, t}};
    });
    m->finish();
    return m;
}

// Returns (resolution + 1) squared heights from 0 to 1, one z row after another. The result
// depends only on the arguments, so a seed gives the same ground again.
std::vector<float> noise_heights(int resolution, std::uint32_t seed, float noise_scale) {
    // The same range as in make_terrain(), so the number of heights matches the grid there.
    resolution = std::clamp(resolution, 1, 1024);
    const int n = resolution + 1;
    auto lattice = [seed](int x, int z) {
        // Unsigned arithmetic wraps by definition, so large products and negative coordinates are
        // well-defined here.
        std::uint32_t h = seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^
                          static_cast<std::uint32_t>(z) * 0xC2B2AE35u;
        h ^= h >> 16;
        h *= 0x7FEB352Du;
        h ^= h >> 15;
        h *= 0x846CA68Bu;
        h ^= h >> 16;
        // 24 bits are as many as a float holds exactly, so the value spans 0 to 1 without rounding
        // past the end.
        return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
    };
    auto value_noise = [&](float x, float z) {
        // Floor, not truncation, because the octave offsets make z negative: -10.25 gives cell -11
        // and fraction 0.75.
        const float fx = std::floor(x), fz = std::floor(z);
        const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
        float tx = x - fx, tz = z - fz;
        // Smoothstep has zero slope at both ends, which hides creases along cell borders; 0.25
        // becomes about 0.156 and 0.5 stays 0.5.
        tx = tx * tx * (3 - 2 * tx);
        tz = tz * tz * (3 - 2 * tz);
        const float a = lerpf(lattice(ix, iz), lattice(ix + 1, iz), tx);
        const float b = lerpf(lattice(ix, iz + 1), lattice(ix + 1, iz + 1), tx);
        return lerpf(a, b, tz);
    };
    std::vector<float> h(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    float lo = 1e30f, hi = -1e30f;
    const float scale = std::max(noise_scale, 0.01f);
    for (int zi = 0; zi < n; ++zi) {
        for (int xi = 0; xi < n; ++xi) {
            const float u = static_cast<float>(xi) / resolution * scale;
            const float v = static_cast<float>(zi) / resolution * scale;
            float sum = 0, amp = 1, freq = 1;
            for (int octave = 0; octave < 4; ++octave) {
                // Each octave has twice the detail and half the weight of the one before. The
                // shifts make the octaves sample different parts of the lattice, so their grid
                // points do not all line up at the origin.
                sum += amp * value_noise(u * freq + 17.0f * octave, v * freq - 11.0f * octave);
                amp *= 0.5f;
                freq *= 2;
            }
            h[static_cast<std::size_t>(zi * n + xi)] = sum;
            lo = std::min(lo, sum);
            hi = std::max(hi, sum);
        }
    }
    const float range = hi - lo;
    // Stretches the sums so the lowest becomes 0 and the highest 1. A level field would divide by
    // almost nothing, so it becomes all zeros.
    for (float& x : h)
        x = range > 1e-6f ? (x - lo) / range : 0.0f;
    return h;
}

std::shared_ptr<MeshData> make_terrain(const TerrainDesc& desc) {
    const int res = std::clamp(desc.resolution, 1, 1024);
    if (res != desc.resolution) {
        Log::warning("terrain: resolution " + std::to_string(desc.resolution) +
                     " is out of range, using " + std::to_string(res));
    }
    const int n = res + 1;
    const auto count = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    std::vector<float> flat;
    // Points at the caller's heights or at `flat`, which avoids a copy; `flat` has to live until
    // the sheet is built.
    const std::vector<float>* heights = &desc.heights;
    if (desc.heights.empty()) {
        flat = noise_heights(res, desc.seed, desc.noise_scale);
        heights = &flat;
    } else if (desc.heights.size() != count) {
        Log::error("terrain: " + std::to_string(desc.heights.size()) + " heights given, " +
                   std::to_string(count) + " needed for resolution " + std::to_string(res) +
                   "; the terrain is flat");
        flat.assign(count, 0.0f);
        heights = &flat;
    }
    // The distance to the nearest edge is at most half the side, so a larger falloff would keep
    // even the middle from full height.
    const float falloff = std::clamp(desc.edge_falloff, 0.0f, 0.5f);
    auto ease = [&](int i) {
        if (falloff <= 0) return 1.0f;
        // With resolution 100 and falloff 0.1, sample 0 gives 0, sample 5 gives 0.5, and from 10
        // inward to 90 the height is unchanged.
        const float t = static_cast<float>(std::min(i, res - i)) / res / falloff;
        const float c = clamp01(t);
        return c * c * (3 - 2 * c);
    };
    auto height = [&](int xi, int zi) {
        // Clamping lets the slope code ask for neighbours one step outside the grid and get the
        // edge sample.
        xi = std::clamp(xi, 0, res);
        zi = std::clamp(zi, 0, res);
        return (*heights)[static_cast<std::size_t>(zi * n + xi)] * desc.size.y * ease(xi) *
               ease(zi);
    };
    // Unlike the plane, the terrain starts at the origin and extends to size.x and size.z.
    const float dx = desc.size.x / res, dz = desc.size.z / res;
    auto m = named("terrain");
    m->vertices.reserve(count);
    m->indices.reserve(static_cast<std::size_t>(res) * res * 6);
    // Laid out like the plane: the sheet's rows run from the far (+z) edge toward z = 0.
    add_sheet(*m, res, res, [&](int j, int i) {
        const int xi = j, zi = res - i;
        // Inside the grid the slope spans two cells. At an edge one neighbour is clamped to the
        // sample itself, so the divisor drops to one cell; with res at least 1 that count never
        // reaches zero.
        const float dhdx = (height(xi + 1, zi) - height(xi - 1, zi)) /
                           (dx * static_cast<float>(std::min(xi + 1, res) - std::max(xi - 1, 0)));
        const float dhdz = (height(xi, zi + 1) - height(xi, zi - 1)) /
                           (dz * static_cast<float>(std::min(zi + 1, res) - std::max(zi - 1, 0)));
        MeshVertex v;
        v.position = {dx * xi, height(xi, zi), dz * zi};
        // For a surface y = h(x, z) the upward normal is (-dh/dx, 1, -dh/dz). It uses the eased
        // heights, so shading follows the falloff too.
        v.normal = Vec3{-dhdx, 1, -dhdz}.normalized();
        v.uv = {static_cast<float>(j) / res, static_cast<float>(i) / res};
        return v;
    });
    m->finish();
    return m;
}

}  // namespace engine
