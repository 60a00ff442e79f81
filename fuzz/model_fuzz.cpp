// Feeds its bytes to the .glb reader content/models go through, and checks what it accepts:
// indices inside the mesh, weights summing to 255 on joints the skin has, clip keys in order.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/render/gltf_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::ModelAsset model;
    std::string error;
    engine::ModelLimits small;
    small.max_vertices = 1 << 14;
    small.max_indices = 1 << 16;
    small.max_keys = 1 << 14;
    if (!engine::parse_glb(data, size, "fuzz", model, error, small)) return 0;
    const engine::MeshData& m = *model.mesh;
    for (std::uint32_t i : m.indices) {
        if (i >= m.vertices.size()) std::abort();
    }
    if (m.skin) {
        if (m.skin->vertices.size() != m.vertices.size()) std::abort();
        for (const engine::SkinVertex& s : m.skin->vertices) {
            int sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += s.weights[k];
                if (s.weights[k] && s.joints[k] >= m.skin->joint_paths.size()) std::abort();
            }
            if (sum != 255) std::abort();
        }
    }
    for (const engine::Clip& c : model.clips) {
        for (const engine::ClipTrack& t : c.tracks) {
            for (std::size_t k = 1; k < t.position.times.size(); ++k) {
                if (t.position.times[k] < t.position.times[k - 1]) std::abort();
            }
        }
    }
    return 0;
}
