#pragma once
// The bake: geometry voxelised, walkable space found and turned into polygons (Recast), then
// packed as one Detour tile. The bytes are what NavMesh::load takes and what the cache keeps.

#include <string>
#include <vector>

#include "platform/nav/nav_geometry.h"

namespace engine {

struct NavBakeStats {
    int grid_width = 0;
    int grid_depth = 0;
    int polygons = 0;
};

// False with `error` when nothing is walkable or Recast/Detour refuse the input.
bool bake_nav_mesh_data(const NavGeometry& geometry, const NavMeshSettings& settings,
                        std::vector<unsigned char>& out, std::string& error,
                        NavBakeStats* stats = nullptr);

}  // namespace engine
