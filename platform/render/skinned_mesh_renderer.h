#pragma once
// Draws a skinned model (content/models/NAME.glb) at its object, bent by the joint objects
// under it: joint i of the model's skin is the child at its path ("Hips/Spine/Head"), so
// whatever moves those objects - an Animator playing clips, a script - moves the skin, and
// anything hung from a joint (a hit collider, a muzzle) goes with the part of the mesh
// around it. The GPU does the skinning; headless runs move the joints and draw nothing (the
// model is read only when a renderer asks for it). Renderers of one model and picture are
// drawn together in instanced draws, as meshes are.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace engine {

struct ModelAsset;

class SkinnedMeshRenderer : public Component {
  public:
    std::string model;  // content/models/NAME.glb
    Material material;  // colour, picture (each kind of soldier has its own palette)
    bool cast_shadows = true;
    bool receive_shadows = true;

    static void reflect(Reflect<SkinnedMeshRenderer>& r);

    // The model's mesh (read on first use); nullptr when it is missing or broken.
    const MeshData* mesh_data();
    // A model made in code instead of the file `model` names.
    void set_model(std::shared_ptr<const ModelAsset> asset);

    std::size_t joint_count();
    // Joint i's skinning matrix: from the mesh's space at bind to this object's space now.
    // A joint whose object is missing keeps the bind pose.
    Mat4 joint_matrix(std::size_t i);
    // The skinning matrices as the vertex shader reads them: three rows (x, y, z of an
    // affine matrix) of four floats a joint, `joint_count() * 12` floats into `out`.
    void joint_rows(float* out);
    // Where vertex `v` of the mesh is now, in world space (the GPU's sum, on the CPU).
    Vec3 skinned_position(std::size_t v);

    const Texture* resolved_texture();
    // A sphere that holds the mesh in any pose its joints take near their bind places.
    bool world_bounds(const Mat4& local_to_world, Vec3& center, float& radius);

  private:
    bool resolve();

    std::shared_ptr<const ModelAsset> asset_;
    std::string loaded_;  // the `model` asset_ came from
    bool from_code_ = false;
    bool resolved_ = false;
    std::vector<ObjectRef> joints_;
    const Texture* picture_ = nullptr;
    std::string picture_name_;
    std::uint64_t picture_generation_ = 0;
};

}  // namespace engine
