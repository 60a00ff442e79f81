// A navigation tile from a file is checked before Detour sees it: a real baked tile with one
// field damaged at a time is refused with the reason, where Detour given it would read or
// write outside the tile (the damaged packs that crashed in closestPointOnPoly and smashed
// the stack in getPolyHeight), and the intact tile still loads and routes.

#include <climits>
#include <cmath>
#include <limits>

#include "nav_tile_damage.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_tile_check.h"

namespace navtest {
namespace {

// Bakes a real navigation tile, spoils a copy of it in one way at a time and expects both
// check_nav_tile and NavMesh::load to refuse it with the same reason. The table from damages()
// drives this: each row has an edit, which finds its place in the bytes through the tile's own
// header, and a piece of the message it must cause. The helpers above the table pick a linked edge
// or a tree node that the baked tile really has. One test takes the intact tile through loading
// and routing, and another passes lengths too small and a null pointer.
struct Damage {
    const char* name;
    std::function<void(Tile&)> apply;
    const char* reason;  // a part of the refusal
};

// The first ground polygon with an edge to another polygon of the tile, and that edge.
std::pair<std::size_t, int> linked_edge(const Tile& t) {
    const dtMeshHeader h = header_of(t);
    // Ground polygons come first and end at offMeshBase, so off-mesh connections are left out.
    for (int i = 0; i < h.offMeshBase; ++i) {
        // Copied out with memcpy, as the tile is a plain byte buffer and reading a dtPoly in place
        // would break the aliasing rules.
        dtPoly p;
        std::memcpy(&p, t.data() + TileParts(h).polys + i * sizeof(dtPoly), sizeof p);
        for (int j = 0; j < p.vertCount; ++j) {
            if (p.neis[j] != 0 && !(p.neis[j] & DT_EXT_LINK))
                return {static_cast<std::size_t>(i), j};
        }
    }
    // Marks the test as failed without stopping it, so a pair still has to be returned.
    ADD_FAILURE() << "the tile has no polygon with a neighbour";
    return {0, 0};
}

// The array's start is worked out from the header as it is at this moment. An edit that also
// changes header counts would have to do so after this call.
void edit_detail(Tile& t, std::size_t i, const std::function<void(dtPolyDetail&)>& edit) {
    edit_at<dtPolyDetail>(t, TileParts(header_of(t)).detail_meshes, i, edit);
}

// As with edit_detail, the place of the tree follows from the header's current counts.
void edit_bv(Tile& t, std::size_t i, const std::function<void(dtBVNode&)>& edit) {
    edit_at<dtBVNode>(t, TileParts(header_of(t)).bv, i, edit);
}

// The first bounding-volume node that is a leaf (i >= 0) or an inner node (i < 0).
std::size_t bv_node(const Tile& t, bool leaf) {
    const dtMeshHeader h = header_of(t);
    for (int n = 0; n < h.bvNodeCount; ++n) {
        dtBVNode node;
        std::memcpy(&node, t.data() + TileParts(h).bv + n * sizeof(dtBVNode), sizeof node);
        // A leaf stores its polygon's index in i, while an inner node stores a negative jump: -5
        // means going five nodes on when its box is missed.
        if ((node.i >= 0) == leaf) return static_cast<std::size_t>(n);
    }
    ADD_FAILURE() << "no such node";
    return 0;
}

// Every ordered comparison with it is false, so a range test that only asks whether a value is too
// large or too small lets it through.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The list is built once and shared, so rows must not keep state between runs. Some values aim at
// integer limits: INT_MIN has no positive int to jump by, and a base of 0xfffffff0 wraps round in
// 32 bits once 16 is added.
const std::vector<Damage>& damages() {
    static const std::vector<Damage> list = {
        // Header and counts.
        {"polygon count past the data",
         [](Tile& t) {
             // All three counts grow by the same amount, so they still match each other and the
             // row reaches the length check instead of a mismatch between counts.
             edit_header(t, [](auto& h) {
                 h.polyCount += 500;
                 h.offMeshBase += 500;
                 h.detailMeshCount += 500;
             });
         },
         "shorter than its header says"},
        {"vertex count past the data",
         [](Tile& t) { edit_header(t, [](auto& h) { h.vertCount = 60000; }); },
         "shorter than its header says"},
        {"detail triangles past the data",
         [](Tile& t) { edit_header(t, [](auto& h) { h.detailTriCount *= 50; }); },
         "shorter than its header says"},
        {"a negative count", [](Tile& t) { edit_header(t, [](auto& h) { h.bvNodeCount = -4; }); },
         "out of range"},
        {"a count of 2^31 - 1",
         [](Tile& t) { edit_header(t, [](auto& h) { h.maxLinkCount = INT_MAX; }); },
         "out of range"},
        {"no link slots", [](Tile& t) { edit_header(t, [](auto& h) { h.maxLinkCount = 0; }); },
         "no room for links"},
        {"off-mesh connections without their polygons",
         [](Tile& t) { edit_header(t, [](auto& h) { h.offMeshConCount = 2; }); },
         "off-mesh polygons do not match"},
        {"fewer detail meshes than polygons",
         [](Tile& t) { edit_header(t, [](auto& h) { h.detailMeshCount -= 1; }); },
         "lacks a detail mesh"},
        {"a tile elsewhere in the grid", [](Tile& t) { edit_header(t, [](auto& h) { h.x = 3; }); },
         "out of its place"},
        {"bounds not a number", [](Tile& t) { edit_header(t, [](auto& h) { h.bmax[0] = kNaN; }); },
         "not sane numbers"},
        {"bounds inside out",
         [](Tile& t) { edit_header(t, [](auto& h) { h.bmax[2] = h.bmin[2] - 5; }); }, "inside out"},
        {"a huge bounding-volume scale",
         [](Tile& t) { edit_header(t, [](auto& h) { h.bvQuantFactor = 1e9f; }); },
         "scale is out of range"},
        {"a longer tile than its header says", [](Tile& t) { t.resize(t.size() + 64); },
         "longer than its header says"},
        // Vertices and polygons.
        {"a vertex not a number",
         [](Tile& t) {
             // Vertices are three floats each, so float 4 is the height of the second vertex.
             edit_at<float>(t, TileParts(header_of(t)).verts, 4, [](float& v) { v = kNaN; });
         },
         "vertex is not a sane number"},
        {"a vertex far away",
         [](Tile& t) {
             // 3e38 still fits a float and is finite, so a test for NaN or infinity alone would
             // pass it. Its size has to be what refuses it.
             edit_at<float>(t, TileParts(header_of(t)).verts, 0, [](float& v) { v = 3e38f; });
         },
         "vertex is not a sane number"},
        {"a polygon vertex index out of range",
         [](Tile& t) {
             // Valid indices run from 0 to n - 1, so n is the smallest one out of range.
             const int n = header_of(t).vertCount;
             edit_poly(t, 0, [n](dtPoly& p) { p.verts[1] = static_cast<unsigned short>(n); });
         },
         "vertex index is out of range"},
        // getPolyHeight copies the corners into an array of six on the stack.
        {"a polygon of nine corners",
         [](Tile& t) { edit_poly(t, 0, [](dtPoly& p) { p.vertCount = 9; }); }, "bad vertex count"},
        {"a polygon of two corners",
         [](Tile& t) { edit_poly(t, 1, [](dtPoly& p) { p.vertCount = 2; }); }, "bad vertex count"},
        {"a ground polygon typed off-mesh",
         [](Tile& t) {
             // Polygon 0 lies before offMeshBase, where ground polygons belong, so its type now
             // contradicts its place.
             edit_poly(t, 0, [](dtPoly& p) { p.setType(DT_POLYTYPE_OFFMESH_CONNECTION); });
         },
         "wrong type"},
        {"a link to a missing polygon",
         [](Tile& t) {
             const auto [poly, edge] = linked_edge(t);
             const int count = header_of(t).polyCount;
             // Neighbours are stored as index plus one, so count + 1 names polygon `count`, the
             // first that does not exist.
             edit_poly(t, poly, [edge, count](dtPoly& p) {
                 p.neis[edge] = static_cast<unsigned short>(count + 1);
             });
         },
         "links to a missing polygon"},
        {"a polygon linking to itself",
         [](Tile& t) {
             const auto [poly, edge] = linked_edge(t);
             // Polygon 4 would store 5 here, its own number in the stored form. The captures are
             // written as poly = poly because C++17 lambdas cannot capture structured bindings by
             // name.
             edit_poly(t, poly, [poly = poly, edge = edge](dtPoly& p) {
                 p.neis[edge] = static_cast<unsigned short>(poly + 1);
             });
         },
         "links to itself"},
        {"a link its neighbour does not return",
         [](Tile& t) {
             const auto [poly, edge] = linked_edge(t);
             dtPoly a;
             std::memcpy(&a, t.data() + TileParts(header_of(t)).polys + poly * sizeof(dtPoly),
                         sizeof a);
             // Follows the link to the other side and cuts the way back. If polygon 2 stores 6,
             // polygon 5 is edited, and each of its edges that stores 3 is set to 0, while polygon
             // 2 still points at it.
             edit_poly(t, a.neis[edge] - 1u, [poly = poly](dtPoly& b) {
                 for (int k = 0; k < b.vertCount; ++k)
                     if (b.neis[k] == poly + 1) b.neis[k] = 0;
             });
         },
         "not returned by its neighbour"},
        // Detail meshes: closestPointOnPoly walks them for every polygon it is asked about.
        {"detail triangles outside their array",
         [](Tile& t) {
             const int tris = header_of(t).detailTriCount;
             // The base is set to the number of triangles, one past the last, so even a single
             // triangle would lie outside.
             edit_detail(t, 0,
                         [tris](dtPolyDetail& d) { d.triBase = static_cast<unsigned>(tris); });
         },
         "outside the detail arrays"},
        {"detail vertices outside their array",
         [](Tile& t) { edit_detail(t, 0, [](dtPolyDetail& d) { d.vertBase = 0xfffffff0u; }); },
         "outside the detail arrays"},
        {"a polygon without detail triangles",
         [](Tile& t) { edit_detail(t, 0, [](dtPolyDetail& d) { d.triCount = 0; }); },
         "without detail triangles"},
        {"a detail triangle corner out of range",
         [](Tile& t) {
             dtPolyDetail d;
             const TileParts at(header_of(t));
             std::memcpy(&d, t.data() + at.detail_meshes, sizeof d);
             // A detail triangle takes four bytes, three corners and then its edge flags, so + 1
             // is the second corner. 250 has to exceed the corners and detail vertices of polygon
             // 0 taken together.
             t[at.detail_tris + d.triBase * 4 + 1] = 250;
         },
         "corner is out of range"},
        {"detail triangles without a border edge",
         [](Tile& t) {
             dtPolyDetail d;
             const TileParts at(header_of(t));
             std::memcpy(&d, t.data() + at.detail_meshes, sizeof d);
             // Byte 3 of each triangle holds the edge flags. All triangles of the polygon are
             // cleared, since one border edge left over would be enough for a search along the
             // border.
             for (unsigned k = 0; k < d.triCount; ++k)
                 t[at.detail_tris + (d.triBase + k) * 4 + 3] = 0;
         },
         "no border edge"},
        {"a detail vertex not a number",
         [](Tile& t) {
             // Without detail vertices the write would land in the array that follows. A failure
             // here returns from the lambda only, and the unchanged tile then stops the test at
             // its ASSERT_NE.
             ASSERT_GT(header_of(t).detailVertCount, 0);
             edit_at<float>(t, TileParts(header_of(t)).detail_verts, 1,
                            [](float& v) { v = -kNaN; });
         },
         "detail vertex is not a sane number"},
        // The bounding-volume tree.
        {"a leaf naming a missing polygon",
         [](Tile& t) {
             const int count = header_of(t).polyCount;
             // A leaf's i is a polygon index, and `count` is the first one past the end.
             edit_bv(t, bv_node(t, true), [count](dtBVNode& n) { n.i = count; });
         },
         "names a missing polygon"},
        {"an escape jump past the tree",
         [](Tile& t) {
             const int count = header_of(t).bvNodeCount;
             // The jump is longer than the whole tree, so it lands outside from whichever node it
             // starts.
             edit_bv(t, bv_node(t, false), [count](dtBVNode& n) { n.i = -(count + 8); });
         },
         "jumps outside the tree"},
        {"an escape of -2^31",
         [](Tile& t) { edit_bv(t, bv_node(t, false), [](dtBVNode& n) { n.i = INT_MIN; }); },
         "jumps outside the tree"},
    };
    return list;
}

class TileCheck : public NavTest {};

// The counterpart to the damage test: a check that refused everything would pass there but fail
// here.
TEST_F(TileCheck, TheIntactTileIsTakenAndRoutes) {
    const Tile tile = baked_tile();
    ASSERT_FALSE(tile.empty());
    const dtMeshHeader h = header_of(tile);
    // linked_edge() and bv_node() rely on this same tile having neighbours and both kinds of tree
    // node.
    ASSERT_GT(h.polyCount, 2) << "the fixture needs neighbours";
    ASSERT_GT(h.bvNodeCount, 2) << "the fixture needs a bounding-volume tree";
    std::string problem;
    EXPECT_TRUE(check_nav_tile(tile.data(), tile.size(), problem)) << problem;
    NavMesh mesh;
    ASSERT_TRUE(mesh.load(tile.data(), tile.size(), problem)) << problem;
    NavPolyRef a = 0, b = 0;
    Vec3 pa, pb;
    ASSERT_TRUE(mesh.nearest({-8, 0, 0}, {2, 4, 2}, a, pa));
    ASSERT_TRUE(mesh.nearest({8, 0, 0}, {2, 4, 2}, b, pb));
    NavPolyRef polys[64];
    int n = 0;
    // The two points lie on either side of the tile, and `complete` means that the polygons found
    // join them and fit into the 64 places.
    EXPECT_EQ(mesh.find_polys(a, pa, b, pb, polys, 64, n), NavPathResult::complete);
}

TEST_F(TileCheck, EachDamagedFieldIsRefusedBeforeDetourSeesIt) {
    const Tile intact = baked_tile();
    ASSERT_FALSE(intact.empty());
    for (const Damage& d : damages()) {
        SCOPED_TRACE(d.name);
        // Each row starts from a fresh copy, so damages do not add up and the reason found belongs
        // to this row.
        Tile tile = intact;
        d.apply(tile);
        // An edit that changed no byte would test nothing. Tiles are compared as bytes, so NaN
        // values do not upset this.
        ASSERT_NE(tile, intact);
        std::string problem;
        EXPECT_FALSE(check_nav_tile(tile.data(), tile.size(), problem));
        EXPECT_NE(problem.find(d.reason), std::string::npos) << problem;
        NavMesh mesh;
        std::string error;
        EXPECT_FALSE(mesh.load(tile.data(), tile.size(), error));
        // The same text from load() shows that the refusal came from the tile check and not from a
        // later failure inside Detour.
        EXPECT_EQ(error, problem);
        EXPECT_FALSE(mesh.valid());
    }
}

TEST_F(TileCheck, ShortOrMissingDataIsRefused) {
    const Tile tile = baked_tile();
    std::string problem;
    // None of these sizes holds a full header, so the size must be looked at before any header
    // field is read.
    for (std::size_t size : {std::size_t{0}, std::size_t{10}, sizeof(dtMeshHeader) - 1}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(check_nav_tile(tile.data(), size, problem));
    }
    EXPECT_FALSE(check_nav_tile(nullptr, 100, problem));
    // Here the header is whole and only the last byte is missing, so the refusal must come from
    // comparing the length with the header's counts.
    EXPECT_FALSE(check_nav_tile(tile.data(), tile.size() - 1, problem));
    EXPECT_NE(problem.find("shorter"), std::string::npos) << problem;
}

}  // namespace
}  // namespace navtest
