/*
 * Owns one Detour mesh and the query object that searches it, and turns engine vectors into the
 * float triples Detour takes. load() has to succeed before a query gives a result; until then
 * query_ is null and the queries return early with an empty or failed result. A route normally
 * goes through nearest() for the polygon refs of both ends, find_polys() for the corridor between
 * them, then corners() or path_length() to straighten it. Those last two share the same scratch
 * arrays, so one NavMesh must not serve two threads at once.
 */
#include "platform/nav/nav_mesh.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstring>
#include <type_traits>

#include "platform/nav/nav_tile_check.h"

namespace engine {

// NavPolyRef arrays go straight to Detour as dtPolyRef arrays, so a different width would corrupt
// them.
static_assert(std::is_same_v<dtPolyRef, NavPolyRef>, "Detour must be the 32-bit build");

namespace {
constexpr int kQueryNodes = 4096;
// Room for the start, the end and a corner for each polygon: 1024 + 2 = 1026 points.
constexpr int kMaxStraight = NavMesh::kMaxPathPolys + 2;
}  // namespace

NavMesh::NavMesh() : filter_(std::make_unique<dtQueryFilter>()) {
    // A polygon passes the filter when its flags share a bit with the include mask, so one baked
    // without bit 0 is invisible to these queries.
    filter_->setIncludeFlags(1);
    filter_->setExcludeFlags(0);
    straight_.resize(kMaxStraight * 3);
    straight_flags_.resize(kMaxStraight);
    straight_refs_.resize(kMaxStraight);
}

NavMesh::~NavMesh() {
    release();
}

void NavMesh::release() {
    // The query refers to the mesh, so it goes first. Clearing the pointers makes a repeated call
    // harmless.
    if (query_) dtFreeNavMeshQuery(query_);
    if (mesh_) dtFreeNavMesh(mesh_);
    query_ = nullptr;
    mesh_ = nullptr;
    polygons_ = 0;
}

bool NavMesh::load(const unsigned char* data, std::size_t size, std::string& error) {
    // The old mesh goes before the new data is looked at, so a failed load leaves no mesh rather
    // than the previous one.
    release();
    // Detour trusts every count and index in a tile; only a tile that passed the check
    // reaches it.
    if (!check_nav_tile(data, size, error)) return false;
    dtMeshHeader header;
    std::memcpy(&header, data, sizeof header);
    // Allocated with dtAlloc because, once init succeeds, DT_TILE_FREE_DATA makes the mesh free it
    // with dtFree.
    auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(size), DT_ALLOC_PERM));
    mesh_ = dtAllocNavMesh();
    if (!copy || !mesh_) {
        if (copy) dtFree(copy);
        release();
        error = "out of memory";
        return false;
    }
    std::memcpy(copy, data, size);
    if (dtStatusFailed(mesh_->init(copy, static_cast<int>(size), DT_TILE_FREE_DATA))) {
        dtFree(copy);  // a refused tile stays the caller's
        release();
        error = "Detour refused the tile";
        return false;
    }
    query_ = dtAllocNavMeshQuery();
    // The mesh owns the copy by now, so release() frees both.
    if (!query_ || dtStatusFailed(query_->init(mesh_, kQueryNodes))) {
        release();
        error = "out of memory for the query";
        return false;
    }
    polygons_ = header.polyCount;
    return true;
}

bool NavMesh::nearest(Vec3 p, Vec3 half_extents, NavPolyRef& ref, Vec3& on_mesh) {
    ref = 0;
    if (!query_) return false;
    const float c[3] = {p.x, p.y, p.z};
    const float e[3] = {half_extents.x, half_extents.y, half_extents.z};
    float out[3];
    // Detour reports success with a zero ref when the box holds no polygon, so the ref is tested
    // too. on_mesh is left untouched on failure.
    if (dtStatusFailed(query_->findNearestPoly(c, e, filter_.get(), &ref, out)) || !ref) {
        ref = 0;
        return false;
    }
    on_mesh = {out[0], out[1], out[2]};
    return true;
}

NavPathResult NavMesh::find_polys(NavPolyRef start_ref, Vec3 start, NavPolyRef end_ref, Vec3 end,
                                  NavPolyRef* polys, int max_polys, int& count) {
    count = 0;
    if (!query_ || !start_ref || !end_ref) return NavPathResult::none;
    const float s[3] = {start.x, start.y, start.z};
    const float e[3] = {end.x, end.y, end.z};
    // When the corridor outgrows max_polys, Detour keeps its first part and the result is still
    // complete, so the last polygon may not be end_ref.
    dtStatus st =
        query_->findPath(start_ref, end_ref, s, e, filter_.get(), polys, &count, max_polys);
    if (dtStatusFailed(st) || count == 0) {
        count = 0;
        return NavPathResult::none;
    }
    // A partial result from a full node pool says nothing about reachability; only one from
    // an exhausted search means the end cannot be reached.
    if ((st & DT_PARTIAL_RESULT) && !(st & DT_OUT_OF_NODES)) return NavPathResult::partial;
    return NavPathResult::complete;
}

void NavMesh::corners(Vec3 start, Vec3 end, const NavPolyRef* polys, int count,
                      std::vector<Vec3>& out) {
    out.clear();
    if (!query_ || count <= 0) return;
    const float s[3] = {start.x, start.y, start.z};
    const float e[3] = {end.x, end.y, end.z};
    int n = 0;
    // Detour clamps both ends to the first and last polygons, so on a partial route the last
    // corner is the nearest point there, not `end`.
    query_->findStraightPath(s, e, polys, count, straight_.data(), straight_flags_.data(),
                             straight_refs_.data(), &n, kMaxStraight);
    for (int i = 0; i < n; ++i) {
        out.push_back({straight_[i * 3], straight_[i * 3 + 1], straight_[i * 3 + 2]});
    }
}

float NavMesh::path_length(Vec3 start, Vec3 end, const NavPolyRef* polys, int count) {
    if (!query_ || count <= 0) return 0;
    const float s[3] = {start.x, start.y, start.z};
    const float e[3] = {end.x, end.y, end.z};
    int n = 0;
    query_->findStraightPath(s, e, polys, count, straight_.data(), straight_flags_.data(),
                             straight_refs_.data(), &n, kMaxStraight);
    // Corners (0,0,0), (3,0,0) and (3,0,4) give 3 + 4 = 7; fewer than two corners give 0.
    float len = 0;
    for (int i = 1; i < n; ++i)
        len += dtVdist(&straight_[(i - 1) * 3], &straight_[i * 3]);
    return len;
}

bool NavMesh::closest_on_poly(NavPolyRef ref, Vec3 p, Vec3& out) {
    if (!query_ || !ref) return false;
    const float c[3] = {p.x, p.y, p.z};
    float r[3];
    if (dtStatusFailed(query_->closestPointOnPoly(ref, c, r, nullptr))) return false;
    out = {r[0], r[1], r[2]};
    return true;
}

}  // namespace engine
