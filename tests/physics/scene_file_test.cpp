// Colliders and bodies declared in scene files.

#include "physics_fixture.h"
#include "platform/scene/scene_manager.h"

namespace phystest {
namespace {

// The content folder does not exist, so scenes and templates can come only from the text that each
// test adds.
class PhysicsSceneFiles : public PhysicsTest {
  protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        world.scenes().set_content_dir("/nonexistent");
    }
};

TEST_F(PhysicsSceneFiles, DeclaredCollidersLoadAndAreHitByRays) {
    world.scenes().add_template_source("barrel", R"({
        "name": "Barrel", "tag": "explosion_barrel", "layer": 2,
        "components": [
          {"type": "CapsuleCollider", "radius": 0.4, "height": 1.2, "center": [0, 0.6, 0]},
          {"type": "Rigidbody", "mass": 20, "drag": 0.5, "use_gravity": true}
        ]})");
    // The hill has 2 x 2 cells and so 3 x 3 corner heights; the fifth of the nine, the middle
    // point, is the one raised to 3.
    world.scenes().add_scene_source("range", R"({
        "objects": [
          {"name": "Ground", "position": [0, -0.5, 0],
           "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
          {"name": "Hill", "position": [0, 0, 60],
           "components": [{"type": "MeshCollider", "shape": "grid", "columns": 2, "rows": 2,
                           "cell_size": 5, "heights": [0, 0, 0, 0, 3, 0, 0, 0, 0]}]},
          {"name": "Zone", "position": [0, 1, 30],
           "components": [{"type": "SphereCollider", "radius": 2, "is_trigger": true}]},
          {"template": "barrel", "position": [0, 0, 20]}
        ]})");
    ASSERT_TRUE(world.scenes().load_now("range"));
    run(20);

    RaycastHit hit;
    ASSERT_TRUE(physics.raycast({0, 0.6f, 0}, {0, 0, 1}, 1500, kAllLayers, hit));
    EXPECT_EQ(hit.object->tag_name(), "explosion_barrel");
    // The capsule stands at z = 20 with radius 0.4, so its near side is at 19.6. The ray runs at y
    // = 0.6, half way up the barrel.
    EXPECT_NEAR(hit.distance, 19.6f, 0.05f);
    auto* rb = hit.object->get_component<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->mass(), 20.0f);
    EXPECT_NEAR(hit.object->transform().position().y, 0.0f, 0.02f);  // standing on the ground

    // The last argument lets the ray report triggers; without it the ray would pass through the
    // zone and reach the ground.
    ASSERT_TRUE(physics.raycast({0, 5, 30}, {0, -1, 0}, 100, kAllLayers, hit, true));
    EXPECT_EQ(hit.object->name(), "Zone");
    ASSERT_TRUE(physics.raycast({0, 10, 60}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.object->name(), "Hill");
    // The grid is centred on its object, so the raised middle point lies right under this ray.
    EXPECT_NEAR(hit.point.y, 3.0f, 1e-3f);
}

TEST_F(PhysicsSceneFiles, WrongFieldTypesAreRefused) {
    Log::set_echo(false);
    world.scenes().add_scene_source("bad", R"({
        "objects": [{"name": "Wall",
                     "components": [{"type": "BoxCollider", "size": "big"}]}]})");
    // One field of the wrong type refuses the load, and no collider is left behind from it.
    EXPECT_FALSE(world.scenes().load_now("bad"));
    Log::set_echo(true);
    EXPECT_TRUE(Log::contains("size"));
    EXPECT_EQ(physics.collider_count(), 0u);
}

}  // namespace
}  // namespace phystest
