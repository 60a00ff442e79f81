// Primitive meshes and terrain: counts, bounds, normals, winding and closed surfaces.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "platform/render/mesh.h"
#include "platform/scene/log.h"

namespace {

using engine::MeshData;
using engine::Vec3;

// One row of the expected-value table: `closed` says whether the surface encloses a volume, and
// the outward-facing and no-holes checks apply only to such shapes.
struct Shape {
    const char* name;
    std::shared_ptr<MeshData> mesh;
    std::size_t vertices, triangles;
    Vec3 min, max;
    bool closed;
};

// Sheets are counted by grid lines, one more than the cells each way: the sphere's 16 rings and 24
// segments give 17 x 25 = 425 vertices and 768 - 48 = 720 triangles. The plane's 10 x 10 cells
// give 11 x 11 = 121 vertices and 200 triangles.
std::vector<Shape> shapes() {
    // Sphere: 16 rings x 24 segments, the two pole rows lose one triangle per cell.
    // Cylinder: side sheet plus two caps of 24 triangles. Capsule: 2 x 9 rows of 25.
    return {
        {"box", engine::make_box(), 24, 12, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"sphere",
         engine::make_sphere(16, 24),
         17 * 25,
         16 * 24 * 2 - 2 * 24,
         {-0.5f, -0.5f, -0.5f},
         {0.5f, 0.5f, 0.5f},
         true},
        {"cylinder",
         engine::make_cylinder(24),
         2 * 25 + 2 * 26,
         48 + 48,
         {-0.5f, -1, -0.5f},
         {0.5f, 1, 0.5f},
         true},
        {"capsule",
         engine::make_capsule(8, 24),
         18 * 25,
         17 * 24 * 2 - 2 * 24,
         {-0.5f, -1, -0.5f},
         {0.5f, 1, 0.5f},
         true},
        {"cone",
         engine::make_cone(24),
         2 * 25 + 26,
         24 + 24,
         {-0.5f, -0.5f, -0.5f},
         {0.5f, 0.5f, 0.5f},
         true},
        {"plane", engine::make_plane(10), 121, 200, {-5, 0, -5}, {5, 0, 5}, false},
    };
}

// Geometric normal of triangle t: cross(b - a, c - a).
Vec3 face_normal(const MeshData& m, std::size_t t) {
    // The result is left unnormalised: its length is twice the triangle's area, so a zero length
    // marks a degenerate triangle. Swapping two corners flips its sign, which is how the callers
    // detect winding.
    const Vec3 a = m.vertices[m.indices[t * 3]].position;
    const Vec3 b = m.vertices[m.indices[t * 3 + 1]].position;
    const Vec3 c = m.vertices[m.indices[t * 3 + 2]].position;
    return cross(b - a, c - a);
}

TEST(PrimitiveMeshes, CountsBoundsAndNormals) {
    for (const Shape& s : shapes()) {
        SCOPED_TRACE(s.name);
        const MeshData& m = *s.mesh;
        EXPECT_EQ(m.vertices.size(), s.vertices);
        EXPECT_EQ(m.triangle_count(), s.triangles);
        // A leftover index would mean an incomplete triangle. The ASSERT ends the whole test, so
        // shapes later in the table go unchecked.
        ASSERT_EQ(m.indices.size() % 3, 0u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(m.bounds_min[i], s.min[i], 1e-5f);
            EXPECT_NEAR(m.bounds_max[i], s.max[i], 1e-5f);
        }
        for (std::uint32_t i : m.indices)
            ASSERT_LT(i, m.vertices.size());
        for (const auto& v : m.vertices) {
            EXPECT_NEAR(v.normal.length(), 1, 1e-4f);
            EXPECT_GE(v.uv.x, -1e-6f);
            EXPECT_LE(v.uv.x, 1 + 1e-6f);
            EXPECT_GE(v.uv.y, -1e-6f);
            EXPECT_LE(v.uv.y, 1 + 1e-6f);
        }
        EXPECT_NE(m.serial, 0u);
    }
}

TEST(PrimitiveMeshes, TrianglesFaceOutwardAndAgreeWithTheirNormals) {
    for (const Shape& s : shapes()) {
        SCOPED_TRACE(s.name);
        const MeshData& m = *s.mesh;
        for (std::size_t t = 0; t < m.triangle_count(); ++t) {
            const Vec3 g = face_normal(m, t);
            // This must hold before the sign checks mean anything, since a zero normal gives a dot
            // product of 0. A collapsed triangle left at a sphere pole would stop here.
            ASSERT_GT(g.length_sq(), 0) << "triangle " << t << " has no area";
            Vec3 vn, centre;
            for (int k = 0; k < 3; ++k) {
                // Only the sign of the dot product matters, so the three normals are summed
                // without averaging.
                vn += m.vertices[m.indices[t * 3 + k]].normal;
                centre += m.vertices[m.indices[t * 3 + k]].position / 3.0f;
            }
            EXPECT_GT(dot(g, vn), 0) << "triangle " << t << " is wound against its normals";
            // Every shape here is convex (or flat), so outward is away from the middle.
            if (s.closed) {
                // The closed shapes are centred on the origin, so the centroid itself points
                // outward. The plane is left out because it lies in y = 0, where its vertical
                // normals give exactly 0.
                EXPECT_GT(dot(g, centre), 0) << "triangle " << t << " faces inward";
            }
        }
    }
}

TEST(PrimitiveMeshes, ClosedShapesHaveNoHoles) {
    // Welded by position, every edge of a closed surface is used once in each direction.
    for (const Shape& s : shapes()) {
        if (!s.closed) continue;
        SCOPED_TRACE(s.name);
        const MeshData& m = *s.mesh;
        // Rounding to 1/10000 of a unit makes vertices that share a place but differ in normal or
        // uv compare equal, so 0.5 becomes 5000. The box's 24 vertices weld to 8 corners this way;
        // comparing indices instead would report every seam as open.
        auto key = [&](std::uint32_t i) {
            const Vec3 p = m.vertices[i].position;
            return std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4),
                                   std::lround(p.z * 1e4));
        };
        std::map<std::pair<decltype(key(0)), decltype(key(0))>, int> edges;
        for (std::size_t t = 0; t < m.triangle_count(); ++t) {
            for (int k = 0; k < 3; ++k) {
                // The modulo closes the loop: k = 2 pairs the third corner with the first. The
                // order of the pair is kept, so a to b and b to a are separate entries.
                auto a = key(m.indices[t * 3 + k]), b = key(m.indices[t * 3 + (k + 1) % 3]);
                ++edges[{a, b}];
            }
        }
        for (const auto& [e, n] : edges) {
            // A neighbour wound the wrong way runs along the shared edge in the same direction,
            // raising this count to 2. The reverse lookup below catches a missing neighbour.
            ASSERT_EQ(n, 1) << "an edge is used twice the same way";
            auto back = edges.find({e.second, e.first});
            ASSERT_NE(back, edges.end()) << "an open edge";
        }
    }
}

TEST(PrimitiveMeshes, SharedMeshesAreBuiltOnceAndNamed) {
    engine::PrimitiveType t{};
    ASSERT_TRUE(engine::primitive_from_name("capsule", t));
    EXPECT_EQ(t, engine::PrimitiveType::Capsule);
    EXPECT_FALSE(engine::primitive_from_name("teapot", t));
    // This compares pointers, not contents, so a second mesh with identical data would fail.
    EXPECT_EQ(engine::primitive_mesh(engine::PrimitiveType::Box),
              engine::primitive_mesh(engine::PrimitiveType::Box));
    EXPECT_EQ(engine::primitive_mesh(engine::PrimitiveType::Terrain), nullptr);
    EXPECT_NE(engine::primitive_mesh(engine::PrimitiveType::Sphere)->serial,
              engine::primitive_mesh(engine::PrimitiveType::Cone)->serial);
}

TEST(Terrain, FollowsTheGivenHeights) {
    // 2 x 2 cells; heights rise along +x only: 0, 0.5, 1 on every row.
    engine::TerrainDesc d;
    d.size = {20, 4, 10};
    d.resolution = 2;
    // Three heights per row, x varying fastest. They are fractions of `size.y`: 0.5 at x = 10
    // gives y = 2, a slope of 4 / 20 = 0.2 and a normal near (-0.196, 0.981, 0).
    d.heights = {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1};
    const auto m = engine::make_terrain(d);
    ASSERT_EQ(m->vertices.size(), 9u);
    EXPECT_EQ(m->triangle_count(), 8u);
    for (const auto& v : m->vertices) {
        EXPECT_NEAR(v.position.y, v.position.x / 20 * 4, 1e-5f);
        // Uphill is +x, so the surface leans back toward -x; it does not tilt along z.
        EXPECT_LT(v.normal.x, -0.1f);
        EXPECT_NEAR(v.normal.z, 0, 1e-5f);
        EXPECT_GT(v.normal.y, 0.9f);
    }
    EXPECT_NEAR(m->bounds_max.x, 20, 1e-5f);
    EXPECT_NEAR(m->bounds_max.z, 10, 1e-5f);
    for (std::size_t t = 0; t < m->triangle_count(); ++t)
        EXPECT_GT(face_normal(*m, t).y, 0);
}

TEST(Terrain, AWrongHeightListIsLoggedAndComesOutFlat) {
    // Cleared first so that a message logged by an earlier test cannot satisfy the check below.
    engine::Log::clear();
    engine::TerrainDesc d;
    d.resolution = 4;
    // Resolution 4 needs 5 x 5 = 25 heights. The three given are non-zero, so using any of them
    // would show up as a raised vertex.
    d.heights = {1, 1, 1};
    const auto m = engine::make_terrain(d);
    EXPECT_TRUE(engine::Log::contains("3 heights given, 25 needed"));
    for (const auto& v : m->vertices)
        EXPECT_EQ(v.position.y, 0);
}

TEST(Terrain, NoiseIsSeededSmoothAndCanMeetTheGroundAtItsEdges) {
    const auto a = engine::noise_heights(32, 7, 4);
    EXPECT_EQ(a, engine::noise_heights(32, 7, 4));
    EXPECT_NE(a, engine::noise_heights(32, 8, 4));
    ASSERT_EQ(a.size(), 33u * 33u);
    float lo = 1, hi = 0, step = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        lo = std::min(lo, a[i]);
        hi = std::max(hi, a[i]);
        // The last column is skipped because its next element starts the following row. This also
        // keeps `a[i + 1]` in range at the final index, 1088. Only steps along a row are measured.
        if (i % 33 != 32) step = std::max(step, std::fabs(a[i + 1] - a[i]));
    }
    EXPECT_FLOAT_EQ(lo, 0);
    EXPECT_FLOAT_EQ(hi, 1);
    EXPECT_LT(step, 0.35f) << "neighbouring heights jump";

    engine::TerrainDesc d;
    // No height list is set here, so the relief has to come from `make_terrain` itself.
    d.resolution = 32;
    d.size = {64, 10, 64};
    d.edge_falloff = 0.25f;
    const auto m = engine::make_terrain(d);
    float edge = 0, inner = 0;
    for (const auto& v : m->vertices) {
        // Cells are 64 / 32 = 2 units wide, so the 1e-3 tolerance picks out just the outermost
        // vertices.
        const bool border = v.position.x < 1e-3f || v.position.z < 1e-3f ||
                            v.position.x > 64 - 1e-3f || v.position.z > 64 - 1e-3f;
        (border ? edge : inner) = std::max(border ? edge : inner, v.position.y);
    }
    EXPECT_EQ(edge, 0);
    EXPECT_GT(inner, 5);
}

}  // namespace
