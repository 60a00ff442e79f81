// The draw queue: what each camera draws and how it batches, without a GPU.

#include <gtest/gtest.h>

#include "platform/render/billboard_effect.h"
#include "platform/render/image_io.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_queue.h"
#include "platform/scene/world.h"

namespace {

using namespace engine;

// A camera at the origin looking along +Z.
QueueView ahead(std::uint32_t mask = ~0u) {
    // The product puts the projection on the left, so a point goes through the view matrix first.
    // The mask holds one bit per layer, as the layer test below shows with 1u << 8, so the default
    // of all ones lets every layer through.
    return {perspective(60, 1.6f, 0.3f, 500) * view_matrix({}, Quat::identity()), {}, mask};
}

// Makes one object holding one renderer and returns the renderer, which stays in the world. The
// tests set colours, layers and switches through the returned reference before collect() reads the
// world.
MeshRenderer& add(World& w, PrimitiveType mesh, Vec3 at, const Texture* tex = nullptr) {
    auto* r = w.create("m").add_component<MeshRenderer>();
    r->mesh = mesh;
    r->material.main_texture = tex;
    r->transform().set_position(at);
    return *r;
}

TEST(RenderQueue, IdenticalMeshesWithOnePictureDrawInOneBatch) {
    World w;
    Texture bark, stone;
    // Interleaved in the world: 150 boxes of each picture, 100 plain spheres.
    for (int i = 0; i < 300; ++i) {
        // A grid of 20 by 15: x runs from -10 to 9 and y from -7 to 7, all at depth 40 and inside
        // the view, so culling cannot change the counts. The two pictures alternate, so the queue
        // has to gather boxes that were not created next to each other.
        add(w, PrimitiveType::Box, {float(i % 20) - 10, float(i / 20) - 7, 40},
            i % 2 ? &bark : &stone);
        if (i % 3 == 0) add(w, PrimitiveType::Sphere, {float(i % 20) - 10, 3, 30});
    }
    RenderQueue q;
    q.collect(w);
    q.build_view(ahead());
    // Bark boxes, stone boxes and plain spheres: a batch needs both the same mesh and the same
    // picture.
    ASSERT_EQ(q.opaque().size(), 3u);
    std::uint32_t total = 0, next = 0;
    for (const MeshBatch& b : q.opaque()) {
        EXPECT_EQ(b.first, next) << "batches cover the instances in order";
        next += b.count;
        total += b.count;
        // The batch keeps a mesh pointer, so this compares addresses with the shared primitive
        // mesh.
        const bool box = b.mesh == primitive_mesh(PrimitiveType::Box).get();
        EXPECT_EQ(b.count, box ? 150u : 100u);
        EXPECT_EQ(box, b.texture != nullptr);
    }
    EXPECT_EQ(total, 400u);
    EXPECT_EQ(q.instances().size(), 400u);
    EXPECT_TRUE(q.transparent().empty());

    // A steady frame reuses the same storage.
    const MeshInstance* storage = q.instances().data();
    // The world has not changed, so the second frame needs the same 400 instances, and equal
    // addresses show that the buffer was not allocated again.
    q.collect(w);
    q.build_view(ahead());
    EXPECT_EQ(q.instances().data(), storage);
}

TEST(RenderQueue, EachInstanceCarriesItsPlaceColourAndShadowSwitch) {
    World w;
    MeshRenderer& r = add(w, PrimitiveType::Cone, {1, 2, 10});
    r.transform().set_local_scale({2, 2, 2});
    r.material.color = {0.25f, 0.5f, 0.75f, 1};
    // The fourth number is 1 here, yet the instance must hold 0 in that place: the slot carries
    // the shadow switch and not the material's own value.
    r.material.emission = {0.1f, 0.2f, 0.3f, 1};
    r.material.tiling = {3, 4};
    r.receive_shadows = false;
    RenderQueue q;
    q.collect(w);
    q.build_view(ahead());
    ASSERT_EQ(q.instances().size(), 1u);
    const MeshInstance& m = q.instances()[0];
    // The matrix is stored by columns: element 0 is the x scale, and elements 12 and 14 are the x
    // and z of the position.
    EXPECT_FLOAT_EQ(m.model[0], 2);
    EXPECT_FLOAT_EQ(m.model[12], 1);
    EXPECT_FLOAT_EQ(m.model[14], 10);
    EXPECT_FLOAT_EQ(m.color[2], 0.75f);
    EXPECT_FLOAT_EQ(m.emission[1], 0.2f);
    EXPECT_FLOAT_EQ(m.emission[3], 0);  // does not receive shadows
    EXPECT_FLOAT_EQ(m.uv_transform[1], 4);
}

TEST(RenderQueue, CamerasSeeOnlyTheirLayersAndWhatIsInFront) {
    World w;
    add(w, PrimitiveType::Box, {0, 0, 10});                             // ahead
    add(w, PrimitiveType::Box, {0, 0, -10});                            // behind
    add(w, PrimitiveType::Box, {200, 0, 10});                           // far off to the side
    add(w, PrimitiveType::Box, {0, 0, 12}).game_object().set_layer(8);  // the weapon's layer
    MeshRenderer& off = add(w, PrimitiveType::Box, {0, 0, 14});
    off.set_enabled(false);
    add(w, PrimitiveType::Box, {0, 0, 16}).game_object().set_active(false);
    RenderQueue q;
    q.collect(w);
    // Of six boxes, the disabled renderer and the inactive object are dropped here. Layers and the
    // view are left to build_view(), so one collect() can serve several cameras.
    EXPECT_EQ(q.collected_meshes(), 4u);
    q.build_view(ahead(~(1u << 8)));
    ASSERT_EQ(q.opaque().size(), 1u);
    EXPECT_EQ(q.opaque()[0].count, 1u);
    EXPECT_FLOAT_EQ(q.instances()[0].model[14], 10);
    // A second camera builds from the same collect(), and its result replaces the first camera's:
    // one instance, not two.
    q.build_view(ahead(1u << 8));
    ASSERT_EQ(q.instances().size(), 1u);
    EXPECT_FLOAT_EQ(q.instances()[0].model[14], 12);
}

TEST(RenderQueue, TransparentMeshesAndEffectsDrawFarToNear) {
    World w;
    // The depths are added as 20, 60, 40, so neither creation order nor its reverse would pass for
    // far to near.
    for (float z : {20.0f, 60.0f, 40.0f}) {
        add(w, PrimitiveType::Sphere, {0, 0, z}).material.transparent = true;
    }
    add(w, PrimitiveType::Sphere, {0, 0, 30});  // opaque: not in the sorted list
    Texture spark;
    BillboardEffect::spawn(w, BillboardKind::Smoke, {0, 0, 15});
    BillboardEffect::spawn(w, BillboardKind::Smoke, {0, 0, 45});
    BillboardEffect::spawn(w, BillboardKind::Explosion, {0, 0, 25}).main_texture = &spark;
    w.step(0.1f);  // effects fade in
    RenderQueue q;
    q.collect(w);
    q.build_view(ahead());
    // One mesh and picture: one instanced draw, its instances in drawing order.
    ASSERT_EQ(q.transparent().size(), 1u);
    const MeshBatch& b = q.transparent()[0];
    ASSERT_EQ(b.count, 3u);
    const float zs[3] = {60, 40, 20};
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(q.instances()[b.first + i].model[14], zs[i]);
    // The effects sort to depths 45, 25, 15. The two smokes look alike but cannot share a run,
    // because the explosion has to be drawn between them.
    ASSERT_EQ(q.billboards().size(), 3u);
    EXPECT_FLOAT_EQ(q.billboards()[0].position_size[2], 45);
    EXPECT_FLOAT_EQ(q.billboards()[2].position_size[2], 15);
    // Smoke, the textured additive explosion, smoke: three runs.
    ASSERT_EQ(q.billboard_batches().size(), 3u);
    EXPECT_TRUE(q.billboard_batches()[1].additive);
    EXPECT_EQ(q.billboard_batches()[1].texture, &spark);
    EXPECT_FLOAT_EQ(q.billboards()[1].params[1], 1);  // textured
    EXPECT_FLOAT_EQ(q.billboards()[0].params[1], 0);  // a soft puff
}

TEST(RenderQueue, OnlyOpaqueCastersGoIntoTheShadowMap) {
    World w;
    add(w, PrimitiveType::Box, {0, 0, 10});
    add(w, PrimitiveType::Box, {2, 0, 10}).cast_shadows = false;
    add(w, PrimitiveType::Box, {4, 0, 10}).material.transparent = true;
    add(w, PrimitiveType::Sphere, {6, 0, 10});
    add(w, PrimitiveType::Box, {-6, 0, 10});
    // The light hangs 100 above the boxes and looks straight down, so +Z serves as its up
    // direction; +Y would be parallel to the view. The volume reaches 50 to each side, which holds
    // every x from -6 to 6.
    const Mat4 light = orthographic(-50, 50, -50, 50, 0, 200) *
                       view_matrix({0, 100, 10}, Quat::look_rotation({0, -1, 0}, {0, 0, 1}));
    RenderQueue q;
    q.collect(w);
    q.build_shadow_casters(light);
    // The casters left are the boxes at x 0 and -6 and the sphere at 6: two batches with three
    // instances between them.
    ASSERT_EQ(q.opaque().size(), 2u);  // boxes, then the sphere
    EXPECT_EQ(q.opaque()[0].count + q.opaque()[1].count, 3u);
    for (const MeshInstance& m : q.instances()) {
        EXPECT_NE(m.model[12], 2);
        EXPECT_NE(m.model[12], 4);
    }
}

}  // namespace
