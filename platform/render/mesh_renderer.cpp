/*
 * Turns a renderer's settings into what drawing needs: a mesh, a picture and a bounding sphere.
 * Meshes are built on demand and kept in built_, with built_type_ recording which shape that is,
 * so a new value in the mesh field causes a rebuild by itself while a changed terrain field needs
 * refresh_mesh() first. Pictures are found by name and cached until the name or the library's
 * generation changes.
 */
#include "platform/render/mesh_renderer.h"

#include <cmath>

#include "platform/render/image_io.h"
#include "platform/render/render_codecs.h"

namespace engine {

void MeshRenderer::reflect(Reflect<MeshRenderer>& r) {
    r.field("mesh", &MeshRenderer::mesh);
    r.field("material", &MeshRenderer::material);
    r.field("cast_shadows", &MeshRenderer::cast_shadows);
    r.field("receive_shadows", &MeshRenderer::receive_shadows);
    r.field("terrain_size", &MeshRenderer::terrain_size);
    r.field("terrain_resolution", &MeshRenderer::terrain_resolution);
    r.field("terrain_heights", &MeshRenderer::terrain_heights);
    r.field("terrain_seed", &MeshRenderer::terrain_seed);
    r.field("terrain_noise_scale", &MeshRenderer::terrain_noise_scale);
    r.field("terrain_edge_falloff", &MeshRenderer::terrain_edge_falloff);
}

std::shared_ptr<const MeshData> MeshRenderer::shared_mesh() {
    // When the mesh field is switched to Custom by hand, built_ may still hold a primitive; the
    // type check keeps that shape from being drawn as the custom mesh.
    if (mesh == PrimitiveType::Custom)
        return built_type_ == PrimitiveType::Custom ? built_ : nullptr;
    if (built_ && built_type_ == mesh) return built_;
    if (mesh == PrimitiveType::Terrain) {
        TerrainDesc d;
        d.size = terrain_size;
        d.resolution = terrain_resolution;
        d.heights = terrain_heights;
        // A negative seed wraps modulo 2^32, so -1 becomes 4294967295.
        d.seed = static_cast<std::uint32_t>(terrain_seed);
        d.noise_scale = terrain_noise_scale;
        d.edge_falloff = terrain_edge_falloff;
        built_ = make_terrain(d);
    } else {
        built_ = primitive_mesh(mesh);
    }
    built_type_ = mesh;
    return built_;
}

const MeshData* MeshRenderer::mesh_data() {
    if (mesh != PrimitiveType::Custom && built_ && built_type_ == mesh) return built_.get();
    // The temporary shared pointer may go, since built_ still owns the mesh. The raw result is
    // good until built_ is replaced or reset.
    return shared_mesh().get();
}

void MeshRenderer::set_mesh(std::shared_ptr<const MeshData> m) {
    mesh = PrimitiveType::Custom;
    built_type_ = PrimitiveType::Custom;
    built_ = std::move(m);
}

const Texture* MeshRenderer::resolved_texture() {
    if (material.main_texture) return material.main_texture;
    if (material.texture.empty()) return nullptr;
    TextureLibrary& lib = TextureLibrary::instance();
    // The cached pointer belongs to one generation of the library; after a change of generation it
    // is fetched again even though the name is the same.
    if (picture_generation_ != lib.generation() || picture_name_ != material.texture) {
        picture_ = lib.get(material.texture);
        picture_name_ = material.texture;
        picture_generation_ = lib.generation();
    }
    return picture_;
}

bool MeshRenderer::world_bounds(const Mat4& m, Vec3& center, float& radius) {
    const MeshData* d = mesh_data();
    if (!d) return false;
    center = m.transform_point(d->bounds_center());
    const Vec3 c0{m.m[0], m.m[1], m.m[2]}, c1{m.m[4], m.m[5], m.m[6]}, c2{m.m[8], m.m[9], m.m[10]};
    const float s0 = c0.length_sq(), s1 = c1.length_sq(), s2 = c2.length_sq();
    // Without shear the longest axis is the largest stretch; a sheared matrix (a rotated
    // child under a parent scaled unevenly) is bounded by the sum of the squares.
    const float skew = std::fabs(dot(c0, c1)) + std::fabs(dot(c1, c2)) + std::fabs(dot(c0, c2));
    // Scale (1, 2, 3) gives squares 1, 4, 9 and no skew, so the radius grows by sqrt(9) = 3; with
    // shear it would grow by sqrt(14), about 3.74.
    const float stretch_sq =
        skew > 1e-4f * (s0 + s1 + s2) ? s0 + s1 + s2 : std::max(s0, std::max(s1, s2));
    radius = d->bounds_radius() * std::sqrt(stretch_sq);
    return true;
}

}  // namespace engine
