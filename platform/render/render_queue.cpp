/*
 * Gathers what the world has to draw into flat lists, then culls, sorts and batches those lists
 * for one view or one light at a time. collect() has to run first; build_view() and
 * build_shadow_casters() can then be called repeatedly on the same items. Both builds write to the
 * same instance, batch and joint-row lists, so one build's results must be used before the next
 * replaces them. The items hold plain pointers to meshes and textures, which must outlive every
 * build made from them.
 */
#include "platform/render/render_queue.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/render/billboard_effect.h"
#include "platform/render/image_io.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/scene/world.h"

namespace engine {
namespace {

void put(float* dst, Color c) {
    dst[0] = c.r;
    dst[1] = c.g;
    dst[2] = c.b;
    dst[3] = c.a;
}

}  // namespace

void RenderQueue::collect(World& world) {
    items_.clear();
    effects_.clear();
    world.for_each_of_type(type_of<MeshRenderer>(), false, [&](Component* c) {
        if (!c->enabled()) return;
        auto* r = static_cast<MeshRenderer*>(c);
        const MeshData* mesh = r->mesh_data();
        if (!mesh || mesh->indices.empty()) return;
        Item it;
        const Mat4 m = r->transform().local_to_world();
        if (!r->world_bounds(m, it.center, it.radius)) return;
        std::memcpy(it.instance.model, m.m, sizeof m.m);
        const Material& mat = r->material;
        put(it.instance.color, mat.color);
        put(it.instance.emission, mat.emission);
        // Emission needs only rgb, so its fourth float carries the receive-shadows flag.
        it.instance.emission[3] = r->receive_shadows ? 1.0f : 0.0f;
        it.instance.uv_transform[0] = mat.tiling.x;
        it.instance.uv_transform[1] = mat.tiling.y;
        it.instance.uv_transform[2] = mat.offset.x;
        it.instance.uv_transform[3] = mat.offset.y;
        // `full` stays the renderer's own mesh; `mesh` is rewritten by each build with the level
        // of detail it picks.
        it.mesh = it.full = mesh;
        it.texture = r->resolved_texture();
        // The mask keeps the shift within 32 bits: layer 33 lands on bit 1.
        it.layer_bit = 1u << (r->game_object().layer() & 31);
        it.cast_shadows = r->cast_shadows;
        it.transparent = mat.transparent;
        // Zero joints marks a rigid item, for which emit() copies no rows.
        it.joints = 0;
        it.rows = 0;
        items_.push_back(it);
    });
    frame_rows_.clear();
    world.for_each_of_type(type_of<SkinnedMeshRenderer>(), false, [&](Component* c) {
        if (!c->enabled()) return;
        auto* r = static_cast<SkinnedMeshRenderer*>(c);
        const MeshData* mesh = r->mesh_data();
        if (!mesh || mesh->indices.empty() || !mesh->skin) return;
        const auto joints = static_cast<std::uint32_t>(r->joint_count());
        // One item must fit in a single draw by itself, because emit() checks the limit only when
        // it adds to an existing batch.
        if (joints == 0 || joints * 3 > kSkinRowsPerDraw) return;
        Item it;
        const Mat4 m = r->transform().local_to_world();
        if (!r->world_bounds(m, it.center, it.radius)) return;
        std::memcpy(it.instance.model, m.m, sizeof m.m);
        const Material& mat = r->material;
        put(it.instance.color, mat.color);
        put(it.instance.emission, mat.emission);
        it.instance.emission[3] = r->receive_shadows ? 1.0f : 0.0f;
        it.instance.uv_transform[0] = mat.tiling.x;
        it.instance.uv_transform[1] = mat.tiling.y;
        it.instance.uv_transform[2] = mat.offset.x;
        it.instance.uv_transform[3] = mat.offset.y;
        it.mesh = it.full = mesh;
        it.texture = r->resolved_texture();
        it.layer_bit = 1u << (r->game_object().layer() & 31);
        it.cast_shadows = r->cast_shadows;
        it.transparent = mat.transparent;
        it.joints = joints;
        // Counted in rows of four floats, three rows to a joint. After one item with 20 joints the
        // list holds 240 floats, so the next item starts at row 60.
        it.rows = static_cast<std::uint32_t>(frame_rows_.size() / 4);
        frame_rows_.resize(frame_rows_.size() + joints * 12);
        // The pointer is taken after the resize, which may move the storage, and must have room
        // for joints * 12 floats.
        r->joint_rows(frame_rows_.data() + static_cast<std::size_t>(it.rows) * 4);
        items_.push_back(it);
    });
    world.for_each_of_type(type_of<BillboardEffect>(), false, [&](Component* c) {
        if (!c->enabled()) return;
        auto* e = static_cast<BillboardEffect*>(c);
        const Color col = e->current_color();
        const float size = e->current_size();
        // Effects too faint or without size are dropped before their picture is looked up.
        if (col.a <= 0.001f || size <= 0) return;
        Effect fx;
        fx.texture = e->main_texture;
        if (!fx.texture && !e->texture.empty())
            fx.texture = TextureLibrary::instance().get(e->texture);
        const Vec3 p = e->current_position();
        fx.instance.position_size[0] = p.x;
        fx.instance.position_size[1] = p.y;
        fx.instance.position_size[2] = p.z;
        fx.instance.position_size[3] = size;
        put(fx.instance.color, col);
        fx.instance.params[0] = e->spin();
        // 1 when there is a picture, 0 when the effect is drawn without one.
        fx.instance.params[1] = fx.texture ? 1.0f : 0.0f;
        fx.instance.params[2] = 0;
        fx.instance.params[3] = 0;
        fx.layer_bit = 1u << (e->game_object().layer() & 31);
        fx.additive = e->look().additive;
        effects_.push_back(fx);
    });
}

// Appends one instance and either grows the last batch of `out` or opens a new one. Only the last
// batch is considered, so the order of calls decides how much is merged.
void RenderQueue::emit(std::vector<MeshBatch>& out, std::uint32_t item, const Texture* texture) {
    const Item& it = items_[item];
    const auto at = static_cast<std::uint32_t>(instances_.size());
    instances_.push_back(it.instance);
    const std::uint32_t rows = it.joints * 3;
    auto add_rows = [&] {
        const float* src = frame_rows_.data() + static_cast<std::size_t>(it.rows) * 4;
        view_rows_.insert(view_rows_.end(), src, src + static_cast<std::size_t>(rows) * 4);
    };
    if (!out.empty()) {
        MeshBatch& last = out.back();
        // A batch is one unbroken run of instances, hence the test that it ends at `at`. Its joint
        // rows must also fit one draw: a third instance with 20 joints needs 3 * 60 = 180 rows.
        // Rigid items need 0 and pass.
        if (last.mesh == it.mesh && last.texture == texture && last.first + last.count == at &&
            last.joints == it.joints && (last.count + 1) * rows <= kSkinRowsPerDraw) {
            ++last.count;
            // Rows follow directly on those of the previous instance, so instance k of a batch
            // starts at first_row + k * rows.
            if (rows) add_rows();
            return;
        }
    }
    std::uint32_t first_row = 0;
    if (rows) {
        // Each batch's rows start where the GPU can bind them.
        const auto used = static_cast<std::uint32_t>(view_rows_.size() / 4);
        // Rounds up to a multiple of row_align_, which must not be 0. With 70 rows used and an
        // alignment of 16 this gives 85 / 16 * 16 = 80, and the resize fills rows 70 to 79 with
        // zeros.
        first_row = (used + row_align_ - 1) / row_align_ * row_align_;
        view_rows_.resize(static_cast<std::size_t>(first_row) * 4);
        add_rows();
    }
    out.push_back({it.mesh, texture, at, 1, it.joints, first_row});
}

void RenderQueue::build_view(const QueueView& view) {
    const Frustum frustum = Frustum::from_matrix(view.view_proj);
    order_.clear();
    sorted_.clear();
    for (std::uint32_t i = 0; i < items_.size(); ++i) {
        Item& it = items_[i];
        if (!(it.layer_bit & view.layer_mask) || !frustum.intersects_sphere(it.center, it.radius)) {
            continue;
        }
        // An earlier view or shadow build may have left the coarser mesh here.
        it.mesh = it.full;
        if (it.full->lod && view.lod_scale > 0) {
            // The mesh's sphere across, as a share of the view's height.
            const float d = std::max((it.center - view.eye).length(), 1e-3f);
            // With a radius of 1, a lod_scale of 2 and a distance of 40 the share is 0.05, so a
            // lod_below of 0.1 picks the coarser mesh. The clamp on `d` avoids dividing by zero
            // when the eye is at the centre.
            if (it.full->bounds_radius() * view.lod_scale / d < it.full->lod_below)
                it.mesh = it.full->lod.get();
        }
        if (it.transparent) {
            // Negated so that an ascending sort puts the farthest first: distances 10 and 2 give
            // -100 and -4. Squared lengths order the same way without a root.
            sorted_.push_back({-(it.center - view.eye).length_sq(), i});
        } else {
            order_.push_back(i);
        }
    }
    // Brings equal textures and meshes together so emit() can merge them; this has to follow the
    // choice of mesh above. std::less gives unrelated pointers a proper order, and the index
    // settles ties because std::sort is not stable.
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Item& x = items_[a];
        const Item& y = items_[b];
        if (x.texture != y.texture) return std::less<const Texture*>()(x.texture, y.texture);
        if (x.mesh->serial != y.mesh->serial) return x.mesh->serial < y.mesh->serial;
        return a < b;
    });
    // Far to near; equal distances keep their gathering order.
    std::sort(sorted_.begin(), sorted_.end(), [](const Sorted& a, const Sorted& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    instances_.clear();
    opaque_.clear();
    transparent_.clear();
    view_rows_.clear();
    for (std::uint32_t i : order_)
        emit(opaque_, i, items_[i].texture);
    // Depth order comes before batching here: mesh A, then B, then A again makes three batches.
    for (const Sorted& s : sorted_)
        emit(transparent_, s.index, items_[s.index].texture);

    // Reused for the effects; from here the indices point into effects_, not items_.
    sorted_.clear();
    for (std::uint32_t i = 0; i < effects_.size(); ++i) {
        const Effect& fx = effects_[i];
        const Vec3 p{fx.instance.position_size[0], fx.instance.position_size[1],
                     fx.instance.position_size[2]};
        // The effect's size serves as its culling radius.
        if (!(fx.layer_bit & view.layer_mask) ||
            !frustum.intersects_sphere(p, fx.instance.position_size[3])) {
            continue;
        }
        sorted_.push_back({-(p - view.eye).length_sq(), i});
    }
    std::sort(sorted_.begin(), sorted_.end(), [](const Sorted& a, const Sorted& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    billboards_.clear();
    billboard_batches_.clear();
    for (const Sorted& s : sorted_) {
        const Effect& fx = effects_[s.index];
        const auto at = static_cast<std::uint32_t>(billboards_.size());
        billboards_.push_back(fx.instance);
        if (!billboard_batches_.empty()) {
            BillboardBatch& last = billboard_batches_.back();
            // Only neighbours in depth order merge, since regrouping by picture would break
            // far-to-near blending.
            if (last.texture == fx.texture && last.additive == fx.additive) {
                ++last.count;
                continue;
            }
        }
        billboard_batches_.push_back({fx.texture, fx.additive, at, 1});
    }
}

// Lists what a light's view has to draw. Layers are not consulted, and effects take no part, so
// the billboard lists keep what the last build_view() put there.
void RenderQueue::build_shadow_casters(const Mat4& light_view_proj) {
    const Frustum frustum = Frustum::from_matrix(light_view_proj);
    order_.clear();
    for (std::uint32_t i = 0; i < items_.size(); ++i) {
        Item& it = items_[i];
        if (it.cast_shadows && !it.transparent && frustum.intersects_sphere(it.center, it.radius)) {
            // Shadows are soft and small: the coarser mesh casts them where there is one.
            it.mesh = it.full->lod ? it.full->lod.get() : it.full;
            order_.push_back(i);
        }
    }
    // Textures play no part in this order, so the mesh alone decides which casters become
    // neighbours.
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
        const auto sa = items_[a].mesh->serial, sb = items_[b].mesh->serial;
        return sa != sb ? sa < sb : a < b;
    });
    instances_.clear();
    opaque_.clear();
    transparent_.clear();
    view_rows_.clear();
    // Passing no texture lets casters of one mesh share a batch even when their pictures differ.
    for (std::uint32_t i : order_)
        emit(opaque_, i, nullptr);
}

}  // namespace engine
