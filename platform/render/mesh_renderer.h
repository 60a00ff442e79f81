#pragma once
// Draws a mesh at its object: one of the primitive shapes, a height-map terrain (from a
// grid of heights or a seeded noise field), or a mesh made in code. Renderers with the
// same mesh and picture are drawn together in one instanced draw.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/scene/component.h"

namespace engine {

class MeshRenderer : public Component {
  public:
    PrimitiveType mesh = PrimitiveType::Box;
    Material material;
    bool cast_shadows = true;
    bool receive_shadows = true;
    // Terrain (mesh "terrain"); see TerrainDesc. Call refresh_mesh() after changing them.
    Vec3 terrain_size{100, 10, 100};
    int terrain_resolution = 64;
    std::vector<float> terrain_heights;
    int terrain_seed = 1;
    float terrain_noise_scale = 4;
    float terrain_edge_falloff = 0;

    static void reflect(Reflect<MeshRenderer>& r);

    // The mesh drawn (built on first use); nullptr for a Custom renderer without a mesh.
    const MeshData* mesh_data();
    std::shared_ptr<const MeshData> shared_mesh();
    // A mesh made in code; the renderer becomes Custom.
    void set_mesh(std::shared_ptr<const MeshData> m);
    // Rebuilds a terrain after its fields changed (primitives need nothing).
    void refresh_mesh() { built_.reset(); }

    // The material's main texture, else its named picture, else nullptr.
    const Texture* resolved_texture();
    // A sphere holding the mesh in world space; false without a mesh.
    bool world_bounds(const Mat4& local_to_world, Vec3& center, float& radius);

  private:
    std::shared_ptr<const MeshData> built_;
    PrimitiveType built_type_ = PrimitiveType::Custom;
    const Texture* picture_ = nullptr;
    std::string picture_name_;
    std::uint64_t picture_generation_ = 0;
};

}  // namespace engine
