#pragma once
// Triangle meshes: the primitive shapes the scenes are built from and height-map terrain.
// Triangles are wound so that cross(b - a, c - a) points out of the surface; in the game's
// left-handed frame that is clockwise on screen for a face seen from outside. Texture
// coordinates have v = 0 at the top of a face (pictures are stored top row first).
//
// Sizes match what scene authors expect: box 1 x 1 x 1, sphere diameter 1, cylinder and
// capsule 2 high with radius 0.5, cone 1 high with radius 0.5, plane 10 x 10 facing +Y;
// all centred on the origin. Terrain spans (0, 0, 0) to (size.x, size.y, size.z).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/math.h"

namespace engine {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};
static_assert(sizeof(MeshVertex) == 32, "vertices are uploaded as they are");

// What a skinned mesh adds to each vertex: up to four joints (indices into MeshSkin's lists)
// and their weights in 255ths, summing to 255.
struct SkinVertex {
    std::uint8_t joints[4];
    std::uint8_t weights[4];
    std::uint8_t color[4];  // the part's colour (white where the mesh has none)
};
static_assert(sizeof(SkinVertex) == 12, "uploaded as it is");

// The joints a skinned mesh hangs from. Joint i is the object at joint_paths[i] under the
// object that draws the mesh; inverse_bind[i] takes a vertex from the mesh's space to that
// joint's at the pose the mesh was modelled in.
struct MeshSkin {
    static constexpr std::size_t kMaxJoints = 64;
    std::vector<std::string> joint_paths;
    std::vector<Mat4> inverse_bind;
    std::vector<SkinVertex> vertices;  // one per MeshData vertex
};

struct MeshData : std::enable_shared_from_this<MeshData> {
    std::string name;
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::shared_ptr<const MeshSkin> skin;  // null for a rigid mesh
    // A coarser mesh of the same thing, drawn where the mesh's bounding sphere is less than
    // `lod_below` of the view's height across, and for shadows; null: none.
    std::shared_ptr<const MeshData> lod;
    float lod_below = 0;
    Vec3 bounds_min;
    Vec3 bounds_max;
    std::uint64_t serial = 0;  // unique per finished mesh; the renderer's cache key

    // Computes the bounds and takes a new serial; call after filling or changing the data.
    void finish();
    Vec3 bounds_center() const { return (bounds_min + bounds_max) * 0.5f; }
    float bounds_radius() const { return (bounds_max - bounds_min).length() * 0.5f; }
    std::size_t triangle_count() const { return indices.size() / 3; }
};

enum class PrimitiveType { Box, Sphere, Cylinder, Capsule, Cone, Plane, Terrain, Custom };

// "box", "sphere", ... "terrain", "custom"; false for an unknown name.
bool primitive_from_name(std::string_view name, PrimitiveType& out);
const char* primitive_name(PrimitiveType t);

// The shared mesh of a primitive (built once); nullptr for Terrain and Custom.
std::shared_ptr<const MeshData> primitive_mesh(PrimitiveType t);

std::shared_ptr<MeshData> make_box();
std::shared_ptr<MeshData> make_sphere(int rings = 16, int segments = 24);
std::shared_ptr<MeshData> make_cylinder(int segments = 24);
std::shared_ptr<MeshData> make_capsule(int rings = 8, int segments = 24);
std::shared_ptr<MeshData> make_cone(int segments = 24);
std::shared_ptr<MeshData> make_plane(int cells = 10);

struct TerrainDesc {
    Vec3 size{100, 10, 100};  // x and z extent, y = height of a height of 1
    int resolution = 64;      // cells along each side
    // (resolution + 1)^2 heights in 0..1, rows along +z, each row along +x; empty: noise.
    std::vector<float> heights;
    std::uint32_t seed = 1;  // of the noise field
    float noise_scale = 4;   // noise features across the terrain
    // Share of each side over which the heights ease down to 0 at the border, so hills
    // meet the ground around them (0: none, 0.5: the whole way to the middle).
    float edge_falloff = 0;
};

// Heights in 0..1 of a smooth seeded noise field, laid out as TerrainDesc::heights.
std::vector<float> noise_heights(int resolution, std::uint32_t seed, float noise_scale);
// A terrain mesh. A height list of the wrong size is logged and the terrain comes out flat.
std::shared_ptr<MeshData> make_terrain(const TerrainDesc& desc);

}  // namespace engine
