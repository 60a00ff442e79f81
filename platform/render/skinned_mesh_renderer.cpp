/*
 * Ties a model's skin to the objects under this one and turns their poses into skinning matrices.
 * mesh_data picks the asset, resolve matches joint paths to children once per asset, and the
 * matrices are worked out from the joints' transforms at each call, so a moved joint needs no
 * notice. They end in this object's space; its own transform goes on afterwards, as in
 * skinned_position.
 */
#include "platform/render/skinned_mesh_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/gltf_model.h"
#include "platform/render/image_io.h"
#include "platform/render/render_codecs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"

namespace engine {

void SkinnedMeshRenderer::reflect(Reflect<SkinnedMeshRenderer>& r) {
    r.field("model", &SkinnedMeshRenderer::model);
    r.field("material", &SkinnedMeshRenderer::material);
    r.field("cast_shadows", &SkinnedMeshRenderer::cast_shadows);
    r.field("receive_shadows", &SkinnedMeshRenderer::receive_shadows);
}

void SkinnedMeshRenderer::set_model(std::shared_ptr<const ModelAsset> asset) {
    // From here on from_code_ keeps mesh_data from loading by name, so later changes of `model`
    // have no effect. The joints found for an earlier skin must be looked up again.
    asset_ = std::move(asset);
    from_code_ = true;
    resolved_ = false;
}

const MeshData* SkinnedMeshRenderer::mesh_data() {
    if (!from_code_ && (!asset_ || loaded_ != model) && !model.empty()) {
        if (loaded_ != model) {
            asset_ = ModelLibrary::instance().get(model);
            // Takes the name even when no asset came back, so a missing model is asked for once,
            // not on each call.
            loaded_ = model;
            resolved_ = false;
        }
    }
    return asset_ && asset_->mesh ? asset_->mesh.get() : nullptr;
}

bool SkinnedMeshRenderer::resolve() {
    const MeshData* m = mesh_data();
    if (!m || !m->skin) return false;
    if (resolved_) return true;
    // Set before the search, so absent joints are logged once. Each still gets an empty entry
    // below, which keeps joints_[i] in step with inverse_bind[i].
    resolved_ = true;
    joints_.clear();
    int missing = 0;
    for (const std::string& path : m->skin->joint_paths) {
        GameObject* j = game_object().find_child(path);
        if (!j) ++missing;
        joints_.push_back(j ? j->ref() : ObjectRef{});
    }
    if (missing > 0) {
        Log::warning(
            "SkinnedMeshRenderer on " + game_object().path() + ": " + std::to_string(missing) +
            " of the model's joints are not among its "
            "children (the first is " +
            quote_for_log(m->skin->joint_paths[static_cast<std::size_t>(
                std::find(joints_.begin(), joints_.end(), ObjectRef{}) - joints_.begin())]) +
            "); they keep the bind pose");
    }
    return true;
}

std::size_t SkinnedMeshRenderer::joint_count() {
    return resolve() ? joints_.size() : 0;
}

Mat4 SkinnedMeshRenderer::joint_matrix(std::size_t i) {
    if (!resolve() || i >= joints_.size()) return Mat4{};
    GameObject* j = joints_[i].get();
    if (!j) return Mat4{};
    const Mat4 to_local = transform().world_to_local();
    // Read from the right: mesh space at bind to the joint's own space, out to the world where the
    // joint is now, then back into this object's space.
    return to_local * j->transform().local_to_world() * mesh_data()->skin->inverse_bind[i];
}

void SkinnedMeshRenderer::joint_rows(float* out) {
    if (!resolve()) return;
    const Mat4 to_local = transform().world_to_local();
    const MeshSkin& skin = *mesh_data()->skin;
    for (std::size_t i = 0; i < joints_.size(); ++i, out += 12) {
        Mat4 m;
        if (GameObject* j = joints_[i].get())
            m = to_local * j->transform().local_to_world() * skin.inverse_bind[i];
        for (int r = 0; r < 3; ++r) {
            // Mat4 keeps columns together and the shader wants rows, so this transposes: the x
            // translation, m.m[12], lands in out[3].
            for (int c = 0; c < 4; ++c)
                out[r * 4 + c] = m.m[c * 4 + r];
        }
    }
}

Vec3 SkinnedMeshRenderer::skinned_position(std::size_t v) {
    const MeshData* m = mesh_data();
    if (!m || v >= m->vertices.size()) return transform().position();
    const Vec3 p = m->vertices[v].position;
    if (!m->skin || v >= m->skin->vertices.size()) return transform().transform_point(p);
    const SkinVertex& s = m->skin->vertices[v];
    Vec3 sum{};
    for (int k = 0; k < 4; ++k) {
        if (s.weights[k] == 0) continue;
        // Weights are bytes out of 255: 128 and 127 become about 0.502 and 0.498, which add up to
        // 1.
        sum += joint_matrix(s.joints[k]).transform_point(p) * (s.weights[k] / 255.0f);
    }
    return transform().transform_point(sum);
}

const Texture* SkinnedMeshRenderer::resolved_texture() {
    if (material.main_texture) return material.main_texture;
    if (material.texture.empty()) return nullptr;
    TextureLibrary& lib = TextureLibrary::instance();
    if (picture_generation_ != lib.generation() || picture_name_ != material.texture) {
        picture_ = lib.get(material.texture);
        picture_name_ = material.texture;
        picture_generation_ = lib.generation();
    }
    return picture_;
}

bool SkinnedMeshRenderer::world_bounds(const Mat4& m, Vec3& center, float& radius) {
    const MeshData* d = mesh_data();
    if (!d) return false;
    center = m.transform_point(d->bounds_center());
    const Vec3 c0{m.m[0], m.m[1], m.m[2]}, c1{m.m[4], m.m[5], m.m[6]}, c2{m.m[8], m.m[9], m.m[10]};
    // The root of all three columns' squares is never less than the largest stretch in any
    // direction; without scaling it is about 1.73.
    const float stretch = std::sqrt(c0.length_sq() + c1.length_sq() + c2.length_sq());
    // Limbs swing out and a falling body tips over: half as much again as the bind pose.
    radius = d->bounds_radius() * stretch * 1.5f;
    return true;
}

}  // namespace engine
