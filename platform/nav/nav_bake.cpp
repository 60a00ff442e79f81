/*
 * Turns level geometry into the bytes of one Detour tile. Triangles and solid boxes are voxelised
 * into a heightfield, which is filtered, compacted and shrunk by the agent's radius, then cut into
 * regions, contours, polygons and a detail mesh. Each stage reads the result of the one before, so
 * their order is fixed, and a stage that fails ends the bake with a reason in the error string.
 * The grid starts half a voxel low, and the finished heights are corrected for that just before
 * Detour packs them.
 */
#include "platform/nav/nav_bake.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <memory>

#include "platform/scene/log.h"

namespace engine {

namespace {

// Poly flag every walkable polygon carries; the query filters include it.
constexpr unsigned short kWalkFlag = 1;
// Largest grid side the bake accepts (a single tile keeps vertex indices in 16 bits).
constexpr int kMaxGridSide = 8192;

// Passes Recast's error messages to the game log and drops its progress and warning lines. Logging
// has to be switched on in the base class for doLog to be reached.
class BakeContext : public rcContext {
  public:
    BakeContext() : rcContext(true) {}

  protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) {
            Log::error("NavMesh bake: " + std::string(msg, static_cast<std::size_t>(len)));
        }
    }
};

// Recast objects must go back through their own free functions. These deleters let unique_ptr do
// that on every early return of the bake.
struct HeightfieldFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourFree {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshFree {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailFree {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Triangle areas: walkable where the source allows it and the face is flat enough.
void mark_areas(const NavGeometry& g, float max_slope, std::vector<unsigned char>& areas) {
    // The y of a unit normal is the cosine of the face's slope, so the limit is compared as a
    // cosine: 60 degrees gives 0.5, and a face passes when its normal's y is at least that.
    const float min_up = std::cos(max_slope * kDeg2Rad);
    const auto& t = g.triangles();
    areas.resize(g.walkable().size());
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const float* v = &t[i * 9];
        Vec3 a{v[0], v[1], v[2]}, b{v[3], v[4], v[5]}, c{v[6], v[7], v[8]};
        // The winding decides which side is up, so a floor wound the other way has a downward
        // normal and fails the slope test.
        Vec3 n = cross(b - a, c - a);
        float len = n.length();
        // A triangle with no area has no normal; testing len first also avoids dividing by zero.
        bool flat = len > 0 && n.y / len >= min_up;
        // A refused triangle is still rasterised, so it goes on blocking the space it fills.
        areas[i] = g.walkable()[i] && flat ? RC_WALKABLE_AREA : RC_NULL_AREA;
    }
}

// Rasterised surfaces leave a box hollow: the ground inside it would stay walkable under a
// roof. Each column whose centre falls inside a box gets one solid span from the box's
// bottom to its top, walkable only when the face it leaves through is a flat top.
void fill_boxes(rcContext* ctx, const NavGeometry& g, const rcConfig& cfg, rcHeightfield& hf) {
    const float min_up = std::cos(cfg.walkableSlopeAngle * kDeg2Rad);
    for (const NavSolidBox& box : g.boxes()) {
        // World bounds of the turned box, grown corner by corner. They only choose which columns
        // to test; the exact test is made in the box's own space.
        Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        // The bits of i pick the corner: 5 is binary 101, so +x, -y, +z.
        for (int i = 0; i < 8; ++i) {
            Vec3 local = box.center + Vec3{(i & 1) ? box.half_size.x : -box.half_size.x,
                                           (i & 2) ? box.half_size.y : -box.half_size.y,
                                           (i & 4) ? box.half_size.z : -box.half_size.z};
            Vec3 p = box.to_world.transform_point(local);
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        // Clamped to the grid. A box wholly outside it ends with x0 > x1 or z0 > z1 and the loops
        // do nothing.
        const int x0 = std::max(0, static_cast<int>(std::floor((lo.x - cfg.bmin[0]) / cfg.cs)));
        const int x1 =
            std::min(hf.width - 1, static_cast<int>(std::floor((hi.x - cfg.bmin[0]) / cfg.cs)));
        const int z0 = std::max(0, static_cast<int>(std::floor((lo.z - cfg.bmin[2]) / cfg.cs)));
        const int z1 =
            std::min(hf.height - 1, static_cast<int>(std::floor((hi.z - cfg.bmin[2]) / cfg.cs)));
        // Left unnormalised on purpose: one unit of t along it is then one unit of world height,
        // whatever the box's scale.
        const Vec3 dir = box.to_local.transform_vector(Vec3::up());
        const float* m = box.to_local.m;
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                // The column's centre at world height 0, in box space, so the t values found below
                // are world heights.
                const Vec3 o = box.to_local.transform_point(
                    {cfg.bmin[0] + (x + 0.5f) * cfg.cs, 0.0f, cfg.bmin[2] + (z + 0.5f) * cfg.cs});
                float t_in = -1e30f, t_out = 1e30f;
                int exit_axis = 1;
                float exit_sign = 1;
                bool inside = true;
                // Slab test: the vertical line is inside the box where it is between both faces on
                // all three axes, from the latest entry to the earliest exit. The axis of that
                // exit tells which face is on top.
                for (int a = 0; a < 3 && inside; ++a) {
                    const float bmin = box.center[a] - box.half_size[a];
                    const float bmax = box.center[a] + box.half_size[a];
                    // The line runs parallel to these two faces and never crosses them, so it is
                    // either between them all the way or misses the box.
                    if (std::fabs(dir[a]) < 1e-9f) {
                        inside = o[a] >= bmin && o[a] <= bmax;
                        continue;
                    }
                    float t1 = (bmin - o[a]) / dir[a], t2 = (bmax - o[a]) / dir[a];
                    const float sign = t2 > t1 ? 1.0f : -1.0f;  // leaving through bmax?
                    if (t1 > t2) std::swap(t1, t2);
                    t_in = std::max(t_in, t1);
                    if (t2 < t_out) {
                        t_out = t2;
                        exit_axis = a;
                        exit_sign = sign;
                    }
                }
                // An entry at or after the exit means the column misses the box; a box with no
                // thickness along the line adds no span either.
                if (!inside || t_in >= t_out) continue;
                // The exit face's normal in world space (the inverse transpose).
                Vec3 n{m[0 * 4 + exit_axis], m[1 * 4 + exit_axis], m[2 * 4 + exit_axis]};
                n = n.normalized() * exit_sign;
                const bool top_walkable = box.walkable && n.y >= min_up;
                const float ich = 1.0f / cfg.ch;
                // Rounding outwards covers every voxel the box touches. With ch = 0.2 and the grid
                // starting at -0.1, a box from 0 to 1 gives 0.5 and 5.5, hence the span 0 to 6.
                int smin = static_cast<int>(std::floor((t_in - cfg.bmin[1]) * ich));
                int smax = static_cast<int>(std::ceil((t_out - cfg.bmin[1]) * ich));
                // Keeps the span at least one voxel tall and within the heights Recast can store.
                smin = std::clamp(smin, 0, RC_SPAN_MAX_HEIGHT - 1);
                smax = std::clamp(smax, smin + 1, RC_SPAN_MAX_HEIGHT);
                // Where this span merges with one already there and their tops are within
                // walkableClimb, Recast keeps the higher area id, so walkable wins.
                rcAddSpan(ctx, hf, x, z, static_cast<unsigned short>(smin),
                          static_cast<unsigned short>(smax),
                          top_walkable ? RC_WALKABLE_AREA : RC_NULL_AREA, cfg.walkableClimb);
            }
        }
    }
}

}  // namespace

// On failure `out` is left empty, but `stats` may be partly filled: the grid size is set once the
// size checks pass, the polygon count only after the mesh is built.
bool bake_nav_mesh_data(const NavGeometry& geometry, const NavMeshSettings& settings,
                        std::vector<unsigned char>& out, std::string& error, NavBakeStats* stats) {
    out.clear();
    if (geometry.empty()) {
        error = "no geometry to bake";
        return false;
    }
    const NavMeshSettings s = settings.sanitized();
    rcConfig cfg{};
    cfg.cs = s.cell_size;
    cfg.ch = s.cell_height;
    cfg.walkableSlopeAngle = s.max_slope;
    // Height and radius round up and climb rounds down, so voxel limits are never laxer than the
    // agent's. With 0.2 high cells, a height of 1.9 takes 10 voxels and a climb of 0.5 allows 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.max_climb / cfg.ch));
    cfg.walkableRadius = std::min(254, static_cast<int>(std::ceil(s.agent_radius / cfg.cs)));
    // Edge length is in cells here: 12 world units are 48 cells at a cell size of 0.25.
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Both areas count cells, so their real size follows the cell size: at 0.25, 64 cells are 4
    // square units and 400 are 25. Isolated regions below the first are dropped; those below the
    // second are merged into a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Detour polygons hold at most 6 vertices; a larger value would be refused when the tile is
    // packed.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch * 0.5f;
    const Vec3 bmin = geometry.bounds_min(), bmax = geometry.bounds_max();
    // Recast puts a surface on the top of the voxel it falls in, up to a voxel above the
    // true height. Starting the grid half a voxel low puts level ground (the lowest geometry)
    // mid-voxel, and the result is lowered by half a voxel again: heights then err by at
    // most half a voxel either way.
    const float half_voxel = cfg.ch * 0.5f;
    // With ch = 0.2 and ground at 0, the grid starts at -0.1, the ground falls mid-way in voxel 0,
    // and its surface is put at 0.1. Lowering by 0.1 at the end gives 0 again.
    cfg.bmin[0] = bmin.x;
    cfg.bmin[1] = bmin.y - half_voxel;
    cfg.bmin[2] = bmin.z;
    cfg.bmax[0] = bmax.x;
    cfg.bmax[1] = bmax.y + s.agent_height;  // headroom above the highest top
    cfg.bmax[2] = bmax.z;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Checked before the heightfield is allocated, since its column table grows with width times
    // depth.
    if (cfg.width < 1 || cfg.height < 1 || cfg.width > kMaxGridSide || cfg.height > kMaxGridSide) {
        error = "the level spans " + std::to_string(cfg.width) + " x " +
                std::to_string(cfg.height) + " cells; use a larger cell_size";
        return false;
    }
    if ((cfg.bmax[1] - cfg.bmin[1]) / cfg.ch >= RC_SPAN_MAX_HEIGHT) {
        error = "the level is too tall for the cell_height";
        return false;
    }
    if (stats) {
        stats->grid_width = cfg.width;
        stats->grid_depth = cfg.height;
    }

    BakeContext ctx;
    std::unique_ptr<rcHeightfield, HeightfieldFree> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                                    cfg.ch)) {
        error = "out of memory for the heightfield";
        return false;
    }
    std::vector<unsigned char> areas;
    mark_areas(geometry, cfg.walkableSlopeAngle, areas);
    if (!rcRasterizeTriangles(&ctx, geometry.triangles().data(), areas.data(),
                              geometry.triangle_count(), *hf, cfg.walkableClimb)) {
        error = "rasterising failed";
        return false;
    }
    // Must come before the filters, which judge ledges and headroom from the spans present.
    fill_boxes(&ctx, geometry, cfg, *hf);
    // This filter can make spans walkable again, so it runs first and the ledge and headroom
    // filters have the last word.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) {
        error = "building the compact heightfield failed";
        return false;
    }
    // The compact form holds all that later stages read, so the larger field is freed early to
    // lower peak memory.
    hf.reset();
    // Polygons are for the agent's centre: pulling them back from walls and edges by the radius
    // keeps its body clear. It has to happen before regions are formed.
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        error = "eroding the walkable area failed";
        return false;
    }
    // Regions are grown from the distance field, so it is built first. The border size is 0
    // because this single tile has no neighbours to join.
    if (!rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "building regions failed";
        return false;
    }
    std::unique_ptr<rcContourSet, ContourFree> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        error = "building contours failed";
        return false;
    }
    std::unique_ptr<rcPolyMesh, PolyMeshFree> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        error = "building polygons failed";
        return false;
    }
    std::unique_ptr<rcPolyMeshDetail, DetailFree> dmesh(rcAllocPolyMeshDetail());
    // Samples heights from the compact field, which therefore has to live until here.
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *dmesh)) {
        error = "building the detail mesh failed";
        return false;
    }
    // An empty polygon mesh is not an error to Recast, so it is caught here to give a clear
    // reason.
    if (pmesh->npolys == 0) {
        error = "nothing is walkable";
        return false;
    }
    // Detour's filters match on flags, not areas: a polygon left at 0 would be skipped by every
    // query.
    for (int i = 0; i < pmesh->npolys; ++i) {
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    }
    if (stats) stats->polygons = pmesh->npolys;

    // The parameters only borrow the arrays of pmesh and dmesh, so both must stay alive until the
    // tile has been created.
    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    // These three are in world units, unlike the voxel counts in cfg.
    p.walkableHeight = s.agent_height;
    p.walkableRadius = s.agent_radius;
    p.walkableClimb = s.max_climb;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    // Polygon vertices are stored as voxel steps from bmin, so moving the bounds moves them all.
    // Detail vertices are world positions and need their own shift: with ch = 0.2 they drop by
    // 0.3, one voxel plus the half.
    p.bmin[1] -= half_voxel;
    p.bmax[1] -= half_voxel;
    // Recast also lifts the detail vertices one voxel above the polygons they refine.
    for (int i = 0; i < dmesh->nverts; ++i)
        dmesh->verts[i * 3 + 1] -= cfg.ch + half_voxel;
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        // The count is reported because vertex indices are 16 bits wide, and too many vertices is
        // one cause of refusal.
        error = "Detour refused the polygons (" + std::to_string(pmesh->nverts) + " vertices)";
        return false;
    }
    // The buffer belongs to Detour's allocator, so it is copied out and returned with dtFree.
    out.assign(data, data + size);
    dtFree(data);
    return true;
}

}  // namespace engine
