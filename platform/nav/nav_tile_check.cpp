/*
 * Checks the raw bytes of a Detour tile and names the first problem found, before Detour follows a
 * count or index in them. The header comes first, because its counts fix where each array starts
 * and how far the later loops run. Coordinates, polygons, detail meshes, the bounding-volume tree
 * and the off-mesh connections follow, and the polygon check has to pass before the detail check
 * uses the polygons' vertex counts. Nothing is modified, and array elements wider than a byte are
 * copied out instead of being read in place.
 */
#include "platform/nav/nav_tile_check.h"

#include <DetourNavMesh.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {
namespace {

// Far past any level: with coordinates and extents inside this, every distance Detour
// squares stays finite, and every quantised or tile-grid coordinate fits its integer.
constexpr float kMaxCoordinate = 1.0e6f;
// Applies to x and z only; a flat level may have no height at all.
constexpr float kMinTileExtent = 0.1f;
// The bounding-volume quantisation must keep the tile inside 16 bits (with Detour's +1).
constexpr float kMaxQuantised = 65000.0f;
// 16,777,216 of anything; this keeps the section sizes in layout_of far inside a long long.
constexpr long long kMaxCount = 1 << 24;

// Rounds up to a multiple of 4, as Detour pads each section: 5 becomes 8, and 8 stays 8.
long long align4(long long x) {
    return (x + 3) & ~3ll;
}

// NaN and the infinities fail as well as values that are too large.
bool sane(float v) {
    return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate;
}

bool sane3(const float* v) {
    return sane(v[0]) && sane(v[1]) && sane(v[2]);
}

// Reads element `i` of a region without trusting the alignment of the bytes.
template <typename T>
T at(const unsigned char* region, long long i) {
    // There is no bounds check here: the caller must already know that element `i` lies inside the
    // data.
    T v;
    std::memcpy(&v, region + i * static_cast<long long>(sizeof(T)), sizeof(T));
    return v;
}

// Byte offsets from the start of the tile; `end` is the size the whole tile must have.
struct Layout {
    long long verts, polys, links, detail_meshes, detail_verts, detail_tris, bv, offmesh, end;
};

// The sections must be in the order in which Detour carves up a tile, or every later check would
// look at the wrong bytes. The arithmetic is done in long long so that large counts cannot wrap.
// Each section starts where the padded one before it ends: 4 vertices take 48 bytes, so the
// polygons begin 48 bytes after the vertices.
Layout layout_of(const dtMeshHeader& h) {
    Layout l{};
    l.verts = align4(sizeof(dtMeshHeader));
    l.polys = l.verts + align4(sizeof(float) * 3ll * h.vertCount);
    l.links = l.polys + align4(static_cast<long long>(sizeof(dtPoly)) * h.polyCount);
    l.detail_meshes = l.links + align4(static_cast<long long>(sizeof(dtLink)) * h.maxLinkCount);
    l.detail_verts =
        l.detail_meshes + align4(static_cast<long long>(sizeof(dtPolyDetail)) * h.detailMeshCount);
    l.detail_tris = l.detail_verts + align4(sizeof(float) * 3ll * h.detailVertCount);
    l.bv = l.detail_tris + align4(4ll * h.detailTriCount);
    l.offmesh = l.bv + align4(static_cast<long long>(sizeof(dtBVNode)) * h.bvNodeCount);
    l.end =
        l.offmesh + align4(static_cast<long long>(sizeof(dtOffMeshConnection)) * h.offMeshConCount);
    return l;
}

// Returns false so that a check can record its reason and leave in one statement.
bool fail(std::string& problem, const char* what) {
    problem = what;
    return false;
}

bool check_header(const dtMeshHeader& h, std::size_t size, std::string& problem) {
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION)
        return fail(problem, "not a Detour tile of this version");
    // The game bakes one tile; one elsewhere in the grid would never be found by a query.
    if (h.x != 0 || h.y != 0 || h.layer != 0) return fail(problem, "a tile out of its place");
    // These are bounded before layout_of multiplies them by element sizes. offMeshBase is an index
    // rather than a count, but the same range suits it.
    const long long counts[] = {h.vertCount,       h.polyCount,       h.maxLinkCount,
                                h.detailMeshCount, h.detailVertCount, h.detailTriCount,
                                h.bvNodeCount,     h.offMeshConCount, h.offMeshBase};
    for (long long c : counts) {
        if (c < 0 || c > kMaxCount)
            return fail(problem, "a count in the tile header is out of range");
    }
    // Polygon and vertex indices are 16-bit in the tile, and off-mesh polygons come last.
    if (h.polyCount < 1 || h.polyCount > 0xffff || h.vertCount > 0xffff)
        return fail(problem, "the tile's polygon or vertex count is out of range");
    // Ground polygons fill the indices below offMeshBase and off-mesh ones the rest: with 10
    // polygons and a base of 8, polygons 8 and 9 need exactly 2 connections.
    if (h.offMeshBase > h.polyCount || h.polyCount - h.offMeshBase != h.offMeshConCount)
        return fail(problem, "the tile's off-mesh polygons do not match its connections");
    if (h.detailMeshCount < h.offMeshBase || h.detailMeshCount > h.polyCount)
        return fail(problem, "the tile lacks a detail mesh for a polygon");
    if (h.maxLinkCount < 1) return fail(problem, "the tile has no room for links");
    // A binary tree with one leaf a polygon has 2n - 1 nodes, so twice the polygon count is
    // enough.
    if (h.bvNodeCount > 2ll * h.polyCount)
        return fail(problem, "the tile's bounding-volume tree is larger than its polygons need");
    if (!sane(h.walkableHeight) || !sane(h.walkableRadius) || !sane(h.walkableClimb) ||
        h.walkableClimb < 0 || !sane3(h.bmin) || !sane3(h.bmax))
        return fail(problem, "the tile's agent sizes or bounds are not sane numbers");
    for (int a = 0; a < 3; ++a) {
        const float extent = h.bmax[a] - h.bmin[a];
        // Written as a negated comparison, here and for the scale below, so that a NaN fails. The
        // scale has not been through sane(). A factor of 4 over an extent of 200 gives 800, well
        // inside the limit.
        if (!(extent >= (a == 1 ? 0.0f : kMinTileExtent)))
            return fail(problem, "the tile's bounds are empty or inside out");
        if (h.bvNodeCount > 0 &&
            !(h.bvQuantFactor > 0 && h.bvQuantFactor * extent <= kMaxQuantised))
            return fail(problem, "the tile's bounding-volume scale is out of range");
    }
    // The size must match exactly: a shorter tile would be read past its end, and a longer one
    // does not agree with its own header.
    const long long need = layout_of(h).end;
    if (need > static_cast<long long>(size))
        return fail(problem, "tile data shorter than its header says");
    if (need < static_cast<long long>(size))
        return fail(problem, "tile data longer than its header says");
    return true;
}

// Works in two passes. The first puts every vertex index and ground neighbour in range, so the
// second can look up a neighbour without checking again.
bool check_polys(const dtMeshHeader& h, const unsigned char* polys, std::string& problem) {
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly p = at<dtPoly>(polys, i);
        const bool offmesh = i >= h.offMeshBase;
        if (p.getType() != (offmesh ? DT_POLYTYPE_OFFMESH_CONNECTION : DT_POLYTYPE_GROUND))
            return fail(problem, "a polygon of the wrong type");
        if (offmesh ? p.vertCount != 2 : (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON))
            return fail(problem, "a polygon with a bad vertex count");
        for (int j = 0; j < p.vertCount; ++j) {
            if (p.verts[j] >= h.vertCount)
                return fail(problem, "a polygon vertex index is out of range");
            // Detour makes no neighbour links from the edges of off-mesh polygons, so only their
            // vertices matter here.
            if (offmesh) continue;
            // Neighbours count from one, so n = 3 means polygon 2 and n equal to offMeshBase is
            // the last ground polygon.
            const unsigned short n = p.neis[j];
            // 0: a wall; with the border bit: an edge to a neighbouring tile; else polygon n-1.
            if (n != 0 && !(n & DT_EXT_LINK) && n > h.offMeshBase)
                return fail(problem, "a polygon links to a missing polygon");
        }
    }
    // An edge shared with a neighbour is the neighbour's edge the other way round, linking
    // back: a one-sided or self link sends a walk across the mesh round in circles.
    for (int i = 0; i < h.offMeshBase; ++i) {
        const dtPoly p = at<dtPoly>(polys, i);
        for (int j = 0; j < p.vertCount; ++j) {
            const unsigned short n = p.neis[j];
            // Walls and tile-border edges have no partner inside this tile to compare with.
            if (n == 0 || (n & DT_EXT_LINK)) continue;
            if (n - 1 == i) return fail(problem, "a polygon links to itself");
            const dtPoly q = at<dtPoly>(polys, n - 1);
            // Edge j runs from vertex j to the next, and the remainder wraps the last edge back to
            // vertex 0. If polygon 0 has an edge from 5 to 6 with n = 2, polygon 1 must have an
            // edge from 6 to 5 whose neighbour value is 1.
            const unsigned short a = p.verts[j], b = p.verts[(j + 1) % p.vertCount];
            bool back = false;
            for (int k = 0; k < q.vertCount && !back; ++k)
                back = q.neis[k] == i + 1 && q.verts[k] == b && q.verts[(k + 1) % q.vertCount] == a;
            if (!back) return fail(problem, "a polygon's link is not returned by its neighbour");
        }
    }
    return true;
}

bool check_detail(const dtMeshHeader& h, const unsigned char* polys, const unsigned char* meshes,
                  const unsigned char* tris, std::string& problem) {
    // The fourth byte of a triangle holds two flag bits for each of its three edges, hence the
    // shifts of 0, 2 and 4. The mask comes to 0x15.
    constexpr int kAnyBorder =
        DT_DETAIL_EDGE_BOUNDARY | (DT_DETAIL_EDGE_BOUNDARY << 2) | (DT_DETAIL_EDGE_BOUNDARY << 4);
    for (int m = 0; m < h.detailMeshCount; ++m) {
        const dtPolyDetail d = at<dtPolyDetail>(meshes, m);
        // Widened before adding, since a huge 32-bit base could wrap round to a small sum and
        // pass.
        if (static_cast<long long>(d.vertBase) + d.vertCount > h.detailVertCount ||
            static_cast<long long>(d.triBase) + d.triCount > h.detailTriCount)
            return fail(problem, "a detail mesh lies outside the detail arrays");
        if (m >= h.offMeshBase) continue;  // no polygon reads it
        // Low corner numbers name the polygon's own vertices and the rest its extra detail
        // vertices. With 4 polygon vertices and 2 extra ones, 0 to 5 are valid and 4 is the first
        // extra.
        const int corners = at<dtPoly>(polys, m).vertCount + d.vertCount;
        // Detour's nearest-point search needs a triangle, and one with a border edge, for
        // every ground polygon; without one it follows a null pointer.
        if (d.triCount == 0) return fail(problem, "a polygon without detail triangles");
        bool border = false;
        for (unsigned t = 0; t < d.triCount; ++t) {
            const unsigned char* tri = tris + (static_cast<long long>(d.triBase) + t) * 4;
            if (tri[0] >= corners || tri[1] >= corners || tri[2] >= corners)
                return fail(problem, "a detail triangle corner is out of range");
            border |= (tri[3] & kAnyBorder) != 0;
        }
        if (!border) return fail(problem, "a polygon's detail triangles have no border edge");
    }
    return true;
}

bool check_bv_tree(const dtMeshHeader& h, const unsigned char* nodes, std::string& problem) {
    for (int n = 0; n < h.bvNodeCount; ++n) {
        // A leaf holds a polygon index. An inner node holds minus the number of nodes to skip when
        // its box misses the query.
        const int i = at<dtBVNode>(nodes, n).i;
        if (i >= 0) {
            // A jump may land exactly one past the last node, which ends the walk: in a tree of 7
            // nodes, node 3 may hold -4 but not -5. INT_MIN is refused because it cannot be
            // negated in an int. As a skip is at least 1, the walk keeps moving forward.
            if (i >= h.offMeshBase)
                return fail(problem, "a bounding-volume leaf names a missing polygon");
        } else if (i == INT_MIN || static_cast<long long>(n) - i > h.bvNodeCount) {
            return fail(problem, "a bounding-volume node jumps outside the tree");
        }
    }
    return true;
}

bool check_offmesh(const dtMeshHeader& h, const unsigned char* cons, std::string& problem) {
    for (int c = 0; c < h.offMeshConCount; ++c) {
        const dtOffMeshConnection con = at<dtOffMeshConnection>(cons, c);
        // Connections and off-mesh polygons pair up in order, so connection c belongs to polygon
        // offMeshBase + c.
        if (con.poly != h.offMeshBase + c)
            return fail(problem, "an off-mesh connection on the wrong polygon");
        // pos holds both ends, three floats each.
        if (!sane3(con.pos) || !sane3(con.pos + 3) || !sane(con.rad) || con.rad < 0)
            return fail(problem, "an off-mesh connection's ends are not sane numbers");
        // 0xff marks a far end inside this tile; 0 to 7 give the direction of the neighbouring
        // tile that holds it.
        if (con.side != 0xff && con.side > 7)
            return fail(problem, "an off-mesh connection with a bad side");
    }
    return true;
}

}  // namespace

bool check_nav_tile(const unsigned char* data, std::size_t size, std::string& problem) {
    // The lower bound makes the header copy below possible, and the upper one lets NavMesh::load
    // pass the size to Detour as an int.
    if (!data || size < sizeof(dtMeshHeader) || size > 0x7fffffff)
        return fail(problem, "tile data of a size no tile has");
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    if (!check_header(h, size, problem)) return false;
    const Layout l = layout_of(h);
    // Goes float by float, three to a vertex; check_header has already shown that the whole array
    // lies inside the data.
    for (long long v = 0; v < 3ll * h.vertCount; ++v) {
        if (!sane(at<float>(data + l.verts, v)))
            return fail(problem, "a vertex is not a sane number");
    }
    for (long long v = 0; v < 3ll * h.detailVertCount; ++v) {
        if (!sane(at<float>(data + l.detail_verts, v)))
            return fail(problem, "a detail vertex is not a sane number");
    }
    // Detour rebuilds the links themselves from the polygons' neighbours when it takes the
    // tile, so the stored link slots need only exist.
    return check_polys(h, data + l.polys, problem) &&
           check_detail(h, data + l.polys, data + l.detail_meshes, data + l.detail_tris, problem) &&
           check_bv_tree(h, data + l.bv, problem) && check_offmesh(h, data + l.offmesh, problem);
}

}  // namespace engine
