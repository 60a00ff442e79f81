#pragma once
// A baked navigation mesh (one Detour tile) and the queries on it: nearest point, paths as
// polygon corridors and as corner lists. Detour types stay out of this header.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/math.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

using NavPolyRef = std::uint32_t;  // Detour's dtPolyRef (32-bit build)

enum class NavPathResult {
    none,      // start or end not on the mesh, or no route at all
    complete,  // reaches the end
    partial,   // the end is not reachable; the route gets as near as it can
};

class NavMesh {
  public:
    static constexpr int kMaxPathPolys = 1024;

    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Takes tile data made by bake_nav_mesh_data (copied). False with `error` when the tile
    // fails check_nav_tile or Detour refuses it (a damaged cache file or pack, say).
    bool load(const unsigned char* data, std::size_t size, std::string& error);
    bool valid() const { return mesh_ != nullptr; }
    int polygon_count() const { return polygons_; }

    // Nearest point on the mesh inside the box `half_extents` around `p`.
    bool nearest(Vec3 p, Vec3 half_extents, NavPolyRef& ref, Vec3& on_mesh);

    // The polygons from `start` to `end` (at most `max_polys`); `reached` tells whether the
    // route arrives at `end_ref`. A route that only ran out of room counts as reaching.
    NavPathResult find_polys(NavPolyRef start_ref, Vec3 start, NavPolyRef end_ref, Vec3 end,
                             NavPolyRef* polys, int max_polys, int& count);
    // The corners of the straight path through `polys` from `start` to `end`.
    void corners(Vec3 start, Vec3 end, const NavPolyRef* polys, int count, std::vector<Vec3>& out);
    // Length of the straight path through `polys` (no allocation).
    float path_length(Vec3 start, Vec3 end, const NavPolyRef* polys, int count);
    // The closest point to `p` on one polygon.
    bool closest_on_poly(NavPolyRef ref, Vec3 p, Vec3& out);

    dtNavMesh* detour() const { return mesh_; }
    dtNavMeshQuery* query() const { return query_; }
    const dtQueryFilter& filter() const { return *filter_; }

  private:
    void release();

    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    int polygons_ = 0;
    std::vector<float> straight_;  // scratch for corner queries
    std::vector<unsigned char> straight_flags_;
    std::vector<NavPolyRef> straight_refs_;
};

}  // namespace engine
