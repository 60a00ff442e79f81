// Ray casts, overlaps and camera rays: what the gun's aim and the blasts rely on.

#include "physics_fixture.h"

namespace phystest {
namespace {

class PhysicsQueries : public PhysicsTest {};

TEST_F(PhysicsQueries, RayHitsTheNearestColliderAndSkipsMaskedLayers) {
    box("Near", {0, 0, 5}, {1, 1, 1}, 0);
    box("Middle", {0, 0, 10}, {1, 1, 1}, 8);
    box("Far", {0, 0, 15}, {1, 1, 1}, 3);
    GameObject& zone = object("Zone", {0, 0, 2});
    zone.add_component<SphereCollider>()->set_trigger(true);

    struct Case {
        std::uint32_t mask;
        float max_distance;
        bool triggers;
        const char* expected;  // nullptr: no hit
        float distance;
    };
    const Case cases[] = {
        {kAllLayers, 1500, false, "Near", 4.5f},
        {~layer_bit(0), 1500, false, "Middle", 9.5f},
        {~(layer_bit(0) | layer_bit(8)), 1500, false, "Far", 14.5f},
        {layer_bit(5), 1500, false, nullptr, 0},
        {kAllLayers, 4.0f, false, nullptr, 0},  // stops short of the first box
        {kAllLayers, 1500, true, "Zone", 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : "none");
        RaycastHit hit;
        const bool got =
            physics.raycast({0, 0, 0}, {0, 0, 1}, c.max_distance, c.mask, hit, c.triggers);
        ASSERT_EQ(got, c.expected != nullptr);
        if (!got) {
            EXPECT_EQ(hit.collider, nullptr);
            continue;
        }
        ASSERT_TRUE(hit.object);
        EXPECT_EQ(hit.object->name(), c.expected);
        EXPECT_EQ(&hit.collider->game_object(), hit.object.get());
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    }
}

// A collider switched off and on again (a pooled projectile) is found where it is when it
// comes back, with a size changed while it was off; while off nothing finds it.
TEST_F(PhysicsQueries, AColliderComingBackIsFoundWhereItIsAtItsSize) {
    BoxCollider& b = box("Shot", {0, 0, 5});
    auto hit_at = [&](float x) {
        RaycastHit hit;
        return physics.raycast({x, 0, 0}, {0, 0, 1}, 100, kAllLayers, hit) ? hit.distance : -1;
    };
    run(1);
    EXPECT_NEAR(hit_at(0), 4.5f, 1e-3f);
    b.game_object().set_active(false);
    run(1);
    EXPECT_EQ(hit_at(0), -1);

    b.game_object().transform().set_position({3, 0, 8});
    b.game_object().set_active(true);
    run(1);
    EXPECT_EQ(hit_at(0), -1);
    EXPECT_NEAR(hit_at(3), 7.5f, 1e-3f);

    b.game_object().set_active(false);
    b.set_size({4, 4, 4});
    b.game_object().set_active(true);
    run(1);
    EXPECT_NEAR(hit_at(1.5f), 6.0f, 1e-3f);
}

TEST_F(PhysicsQueries, RayStartingInsideAColliderPassesThroughIt) {
    box("Shell", {0, 0, 0}, {2, 2, 2});
    box("Wall", {0, 0, 10});
    RaycastHit hit;
    ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.object->name(), "Wall");
}

// A helicopter's parts carry their own tags under one body; the ray reports the part.
TEST_F(PhysicsQueries, RayReportsThePartOfABodyItHit) {
    GameObject& heli = object("Heli", {0, 10, 20});
    auto* rb = heli.add_component<Rigidbody>();
    rb->set_use_gravity(false);
    GameObject& hull = object("Hull", {}, &heli);
    hull.set_tag("metal");
    hull.transform().set_local_position({0, 0, 0});
    hull.add_component<BoxCollider>()->set_size({2, 2, 2});
    GameObject& tail = object("Tail", {}, &heli);
    tail.set_tag("wood");
    tail.transform().set_local_position({4, 0, 0});
    tail.add_component<BoxCollider>()->set_size({2, 1, 1});

    RaycastHit hit;
    ASSERT_TRUE(physics.raycast({0, 10, 0}, {0, 0, 1}, 1500, hit));
    EXPECT_EQ(hit.object->tag_name(), "metal");
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_NEAR(hit.distance, 19.0f, 1e-3f);
    ASSERT_TRUE(physics.raycast({4, 10, 0}, {0, 0, 1}, 1500, hit));
    EXPECT_EQ(hit.object->tag_name(), "wood");
    EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
}

TEST_F(PhysicsQueries, RaycastAllListsEachColliderOnceNearestFirst) {
    box("B", {0, 0, 10});
    box("A", {0, 0, 5});
    GameObject& floor = object("Floor", {0, 0, 20});
    auto* mesh = floor.add_component<MeshCollider>();
    mesh->set_box({4, 4, 4});  // two faces on the ray, one entry
    std::vector<RaycastHit> hits;
    ASSERT_EQ(physics.raycast_all({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, hits), 3u);
    EXPECT_EQ(hits[0].object->name(), "A");
    EXPECT_EQ(hits[1].object->name(), "B");
    EXPECT_EQ(hits[2].object->name(), "Floor");
    EXPECT_NEAR(hits[2].distance, 18.0f, 1e-3f);
}

TEST_F(PhysicsQueries, OverlapSphereFindsWhatTouchesTheBall) {
    box("Close", {2, 0, 0});
    box("Edge", {0, 0, 3.4f});  // its near face at 2.9
    box("Outside", {0, 0, 4.0f});
    box("Masked", {-2, 0, 0}, {1, 1, 1}, 8);
    GameObject& barrel = object("Barrel", {0, 1, 0});
    barrel.add_component<Rigidbody>()->set_use_gravity(false);
    barrel.add_component<CapsuleCollider>();

    std::vector<Collider*> found;
    physics.overlap_sphere({0, 0, 0}, 3.0f, ~layer_bit(8), found);
    std::vector<std::string> names;
    for (Collider* c : found)
        names.push_back(c->game_object().name());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Barrel", "Close", "Edge"}));
}

TEST_F(PhysicsQueries, MeshLevelPiecesFromCode) {
    // A 4 x 4 grid of 2-unit cells whose far corner point is raised.
    std::vector<float> heights(25, 0.0f);
    heights[24] = 4.0f;
    GameObject& terrain = object("Terrain", {0, 1, 0});
    terrain.add_component<MeshCollider>()->set_grid(4, 4, 2.0f, heights);
    GameObject& block = object("Block", {20, 0, 0});
    block.transform().set_local_scale({2, 2, 2});
    block.add_component<MeshCollider>()->set_box({1, 1, 1});

    RaycastHit hit;
    ASSERT_TRUE(physics.raycast({-3, 10, -3}, {0, -1, 0}, 100, hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    // Half way up the slope to the raised corner: (3.5, 3.5) lies on 2 of its 4 units.
    ASSERT_TRUE(physics.raycast({3.5f, 10, 3.5f}, {0, -1, 0}, 100, hit));
    EXPECT_NEAR(hit.point.y, 3.0f, 1e-3f);
    ASSERT_TRUE(physics.raycast({20, 10, 0}, {0, -1, 0}, 100, hit));  // scaled box top
    EXPECT_EQ(hit.object->name(), "Block");
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);

    std::vector<Vec3> v;
    std::vector<int> idx;
    ASSERT_TRUE(block.get_component<MeshCollider>()->build_triangles(v, idx));
    EXPECT_EQ(v.size(), 8u);
    EXPECT_EQ(idx.size(), 36u);
    // Every face is wound outward.
    for (std::size_t t = 0; t < idx.size(); t += 3) {
        Vec3 n = cross(v[idx[t + 1]] - v[idx[t]], v[idx[t + 2]] - v[idx[t]]);
        Vec3 mid = (v[idx[t]] + v[idx[t + 1]] + v[idx[t + 2]]) / 3.0f;
        EXPECT_GT(dot(n, mid), 0.0f);
    }
}

TEST_F(PhysicsQueries, BrokenMeshDataIsLoggedAndCollidesWithNothing) {
    Log::set_echo(false);
    GameObject& a = object("Bad", {0, 0, 5});
    a.add_component<MeshCollider>()->set_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 7});
    GameObject& b = object("Odd", {0, 0, 6});
    b.add_component<MeshCollider>()->set_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1});
    GameObject& c = object("Grid", {0, 0, 7});
    c.add_component<MeshCollider>()->set_grid(0, 3, 1.0f, {});
    Log::set_echo(true);
    EXPECT_TRUE(Log::contains("MeshCollider on Bad: index 7 is outside the 3 vertices"));
    EXPECT_TRUE(Log::contains("MeshCollider on Odd: 2 indices is not a whole number"));
    EXPECT_TRUE(Log::contains("MeshCollider on Grid: a grid of 0 x 3 cells"));
    RaycastHit hit;
    EXPECT_FALSE(physics.raycast({0.2f, 0.2f, 0}, {0, 0, 1}, 100, hit));
    run(2);
}

TEST_F(PhysicsQueries, ScreenPointRaysFromTheCamera) {
    CameraView view;
    view.position = {0, 2, 0};
    view.rotation = Quat::euler(0, 90, 0);  // looking along +X
    view.field_of_view = 60;
    view.screen_size = {1280, 800};

    Ray centre = screen_point_to_ray(view, 640, 400);
    EXPECT_NEAR(centre.direction.x, 1.0f, 1e-5f);
    EXPECT_NEAR(centre.origin.x, view.near_clip, 1e-5f);
    // The top edge is half the field of view up; the left edge is to the camera's left.
    Ray top = screen_point_to_ray(view, 640, 800);
    EXPECT_NEAR(std::asin(top.direction.y) * kRad2Deg, 30.0f, 1e-3f);
    Ray left = screen_point_to_ray(view, 0, 400);
    EXPECT_GT(left.direction.z, 0.0f);  // with +X forward and Y up, left is +Z
    // Back to pixels.
    Vec3 p = world_to_screen_point(view, left.point(50));
    EXPECT_NEAR(p.x, 0.0f, 1e-2f);
    EXPECT_NEAR(p.y, 400.0f, 1e-2f);

    // The gun's shot: through the screen centre, up to 1500 units, not on layer 8.
    box("Soldier", {300, 2, 0}, {1, 2, 1}).game_object().set_tag("enemy_soldier");
    box("PlayerBox", {1, 2, 0}, {0.5f, 0.5f, 0.5f}, 8);
    RaycastHit hit;
    ASSERT_TRUE(physics.raycast(centre, 1500, ~layer_bit(8), hit));
    EXPECT_TRUE(hit.object->compare_tag("enemy_soldier"));
}

}  // namespace
}  // namespace phystest
