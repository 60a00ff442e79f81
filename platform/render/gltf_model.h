#pragma once
// Models made in the content tools, read from glTF 2.0 binaries (.glb): one mesh (every
// triangle primitive of the scene's meshes, joined), its skin when it has one, its
// animations as clips, and the scene's extras. Pictures inside a file are not read; a
// model's colours come from its material's picture, its vertex colours and its materials'
// base colours.
//
// glTF is right-handed, the game left-handed with the same up and forward: x is mirrored on
// the way in (positions, normals, rotations, matrices) and the triangles turn round, so
// a model faces +z in both. Each joint's path is its node's name path under the skin's
// common root ("Hips/Spine/Head"), which is where the drawing object finds it among its
// children and where a clip's track names it. Vertices are put in cache order for the GPU.
//
// Files live in content/models/NAME.glb (ModelLibrary, read on first use and kept).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/clip.h"
#include "platform/render/mesh.h"

namespace engine {

struct ModelAsset {
    std::shared_ptr<MeshData> mesh;  // finished; its skin set when the file has one
    std::vector<Clip> clips;         // one per animation, tracks by joint path
    // The scene's extras that are strings (a generator's name, its sources' hashes).
    std::map<std::string, std::string, std::less<>> extras;
    const Clip* clip(std::string_view name) const;
};

struct ModelLimits {
    std::size_t max_bytes = 32u << 20;
    std::size_t max_vertices = 1u << 18;
    std::size_t max_indices = 3u << 18;
    std::size_t max_keys = 1u << 18;  // animation keys over all tracks
};

// Reads a .glb from memory. `name` names the model in `error` when it is refused.
bool parse_glb(const std::uint8_t* data, std::size_t size, std::string_view name, ModelAsset& out,
               std::string& error, const ModelLimits& limits = {});

class ModelLibrary {
  public:
    static ModelLibrary& instance();
    // The model of content/models/NAME.glb (the content folder is the pictures' one);
    // nullptr when it is missing or broken (logged once).
    std::shared_ptr<const ModelAsset> get(std::string_view name);
    // A model made in code (tests), found by `name` before the files.
    void add(std::string name, std::shared_ptr<const ModelAsset> model);
    void clear();

  private:
    std::map<std::string, std::shared_ptr<const ModelAsset>, std::less<>> cache_;  // null: bad
};

// FNV-1a 64 of some bytes as 16 lower-case hex digits (the content tools record their
// sources' hashes this way).
std::string fnv1a64_hex(const std::uint8_t* data, std::size_t size);

}  // namespace engine
