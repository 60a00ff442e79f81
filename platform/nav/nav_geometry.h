#pragma once
// What the navigation mesh is baked from: world-space triangles (each walkable or not) plus
// the solid boxes whose insides must be filled, and the settings of the bake.

#include <cstdint>
#include <vector>

#include "platform/scene/math.h"

namespace engine {

struct NavMeshSettings {
    float agent_radius = 0.5f;  // the mesh keeps this far from walls
    float agent_height = 2.0f;  // least headroom
    float max_climb = 0.4f;     // highest step walked up
    float max_slope = 45.0f;    // steepest walkable ground, degrees
    float cell_size = 0.25f;    // voxel size across the ground
    float cell_height = 0.2f;   // voxel size upward

    // The same settings clamped into the ranges the bake accepts.
    NavMeshSettings sanitized() const;
};

// A box the bake treats as solid: its world placement and its extent in its own space.
struct NavSolidBox {
    Mat4 to_world;
    Mat4 to_local;
    Vec3 center;
    Vec3 half_size;
    bool walkable = true;  // its top may be walked on
};

class NavGeometry {
  public:
    void clear();

    // A triangle in world space; `walkable` lets its upward faces be walked on.
    void add_triangle(Vec3 a, Vec3 b, Vec3 c, bool walkable);
    // A box of `size` around `center` in the space `to_world` maps from. Returns false (and
    // adds nothing) for a degenerate box.
    bool add_box(const Mat4& to_world, Vec3 center, Vec3 size, bool walkable);
    // A ground of `width` (x) by `depth` (z) around `center`, flat or raised by `heights`
    // (samples_x * samples_z values, row by row along x). Returns false for a bad size.
    bool add_ground(const Mat4& to_world, Vec3 center, float width, float depth, int samples_x,
                    int samples_z, const std::vector<float>& heights, bool walkable);

    // 9 floats a triangle (world space), and one flag a triangle.
    const std::vector<float>& triangles() const { return tris_; }
    const std::vector<unsigned char>& walkable() const { return walkable_; }
    const std::vector<NavSolidBox>& boxes() const { return boxes_; }
    int triangle_count() const { return static_cast<int>(walkable_.size()); }
    bool empty() const { return walkable_.empty(); }
    Vec3 bounds_min() const { return bmin_; }
    Vec3 bounds_max() const { return bmax_; }

    // Identifies the geometry and the settings together (the bake's cache key).
    std::uint64_t content_hash(const NavMeshSettings& settings) const;

  private:
    void grow_bounds(Vec3 p);

    std::vector<float> tris_;
    std::vector<unsigned char> walkable_;
    std::vector<NavSolidBox> boxes_;
    Vec3 bmin_{1e30f, 1e30f, 1e30f};
    Vec3 bmax_{-1e30f, -1e30f, -1e30f};
};

}  // namespace engine
