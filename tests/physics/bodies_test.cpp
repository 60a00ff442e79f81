// Rigid bodies, forces and explosions; colliders following their Transforms; components
// coming and going at any time.

#include <limits>

#include "physics_fixture.h"

namespace phystest {
namespace {

// Fixture for the tests of bodies and moving colliders. Tests build their scene with crate() and
// the inherited helpers, advance it with run(), one fixed step of kFrame (0.02 s) per count, then
// read bodies back through their Transforms or probe the world with hits().
class PhysicsBodies : public PhysicsTest {
  protected:
    // The default box is one unit wide, so a crate resting on a surface at y = 0 has its centre at
    // 0.5. The reference is to a component on a world object and must not be used once that object
    // is destroyed.
    Rigidbody& crate(const char* name, Vec3 pos, float mass = 1) {
        GameObject& o = object(name, pos);
        o.add_component<BoxCollider>();
        auto* rb = o.add_component<Rigidbody>();
        rb->set_mass(mass);
        return *rb;
    }
    // False means either that the ray met nothing or that something else was nearer, so a negative
    // check proves just that the named object is not the first hit.
    bool hits(Vec3 from, Vec3 dir, const char* name, float max = 100) {
        RaycastHit hit;
        return physics.raycast(from, dir, max, hit) && hit.object->name() == name;
    }
};

TEST_F(PhysicsBodies, FallsUnderGravityAndComesToRestOnTheGround) {
    ground();
    Rigidbody& rb = crate("Crate", {0, 3, 0});
    run(10);  // 0.2 s of free fall: 1/2 g t^2
    // The formula gives 2.804. A stepper that updates velocity before position falls 0.216 in ten
    // steps instead of 0.196, and the tolerance of 0.03 has to cover that gap.
    EXPECT_NEAR(rb.transform().position().y, 3.0f - 0.5f * 9.81f * 0.2f * 0.2f, 0.03f);
    EXPECT_LT(rb.velocity().y, -1.9f);
    // Four more seconds: the remaining fall takes about half a second, and the rest gives the
    // crate time to settle and go to sleep.
    run(200);
    EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(rb.velocity().length(), 0.0f, 0.05f);
    EXPECT_TRUE(rb.is_sleeping());
    EXPECT_NEAR(angle_between(rb.transform().rotation(), Quat::identity()), 0.0f, 1.0f);
}

// A body asleep on a platform falls once the platform goes or slides away.
TEST_F(PhysicsBodies, SleepingBodyWakesWhenItsSupportGoes) {
    for (int how = 0; how < 2; ++how) {
        SCOPED_TRACE(how == 0 ? "disabled" : "moved");
        BoxCollider& platform = box("Platform", {0, -0.5f, 0}, {4, 1, 4});
        Rigidbody& rb = crate("Crate", {0, 0.5f, 0});
        run(150);
        // Without this check the test could pass with a crate that was still awake and so prove
        // nothing about waking.
        ASSERT_TRUE(rb.is_sleeping());
        if (how == 0) {
            platform.set_enabled(false);
        } else {
            // Twelve moves of 0.5 take the platform 6 units, so it ends spanning x = 4 to 8, well
            // clear of a crate that spans -0.5 to 0.5. A step after each move lets the simulation
            // see a slide instead of one jump.
            for (int i = 0; i < 12; ++i) {
                platform.transform().translate({0.5f, 0, 0}, true);
                run(1);
            }
        }
        // Half a second of free fall is about 1.2 units, from 0.5 to roughly -0.7. Reaching -0.5
        // takes 23 of the 25 steps, so a crate that wakes more than a couple of steps late fails.
        run(25);
        EXPECT_LT(rb.transform().position().y, -0.5f);
        // Both must be gone before the second round builds its pair in the same place, or the
        // leftovers would collide with the new ones.
        world.destroy(platform.game_object());
        world.destroy(rb.game_object());
        run(1);
    }
}

TEST_F(PhysicsBodies, GravityIsSettableAndCanBeSwitchedOffPerBody) {
    Rigidbody& falls = crate("Falls", {0, 0, 0});
    Rigidbody& floats = crate("Floats", {5, 0, 0});
    floats.set_use_gravity(false);
    physics.set_gravity({0, -2, 0});
    // Fifty steps make one second, so the speed equals the gravity set above: 2 units per second
    // downward.
    run(50);
    EXPECT_NEAR(falls.velocity().y, -2.0f, 0.01f);
    EXPECT_NEAR(floats.transform().position().y, 0.0f, 1e-4f);
}

TEST_F(PhysicsBodies, ForceModes) {
    physics.set_gravity({});
    struct Case {
        ForceMode mode;
        float mass;
        float expected_speed;  // after one step, for a push of 10 along X
    };
    // Mass 2 tells the modes apart: the speeds are 0.1, 0.2, 5 and 10. With mass 1, Force would
    // match Acceleration and Impulse would match VelocityChange.
    const Case cases[] = {
        {ForceMode::Force, 2, 10.0f / 2 * kFrame},
        {ForceMode::Acceleration, 2, 10.0f * kFrame},
        {ForceMode::Impulse, 2, 5.0f},
        {ForceMode::VelocityChange, 2, 10.0f},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Earlier boxes stay in the world and drift on without gravity, so new ones start 5 units
        // further along to keep them from touching.
        Rigidbody& rb = crate("Box", {i * 5.0f, 0, 0}, c.mass);
        ++i;
        rb.add_force({10, 0, 0}, c.mode);
        run(1);
        EXPECT_NEAR(rb.velocity().x, c.expected_speed, 1e-3f) << static_cast<int>(c.mode);
        run(1);  // a force lasts one step only
        EXPECT_NEAR(rb.velocity().x, c.expected_speed, 1e-3f) << static_cast<int>(c.mode);
    }

    // In the body's own frame: turned 90 degrees about Y, its forward is world +X.
    Rigidbody& turned = crate("Turned", {0, 10, 0});
    turned.transform().set_rotation(Quat::euler(0, 90, 0));
    // VelocityChange leaves mass and step length out of the result, so the speeds expected below
    // are the pushed values themselves: 3 along X and 2 about Y.
    turned.add_relative_force({0, 0, 3}, ForceMode::VelocityChange);
    turned.add_torque({0, 2, 0}, ForceMode::VelocityChange);
    run(1);
    EXPECT_NEAR(turned.velocity().x, 3.0f, 1e-3f);
    EXPECT_NEAR(turned.angular_velocity().y, 2.0f, 0.01f);
}

TEST_F(PhysicsBodies, FrozenRotationAndKinematicBodiesIgnorePushes) {
    physics.set_gravity({});
    Rigidbody& frozen = crate("Frozen", {0, 0, 0});
    frozen.set_freeze_rotation(true);
    // The push acts one unit off centre and would spin a free body about Y. Freezing removes the
    // spin but keeps the linear part: 10 / mass 1 = 10 along Z.
    frozen.add_force_at_position({0, 0, 10}, {1, 0, 0}, ForceMode::Impulse);
    Rigidbody& kin = crate("Kinematic", {5, 0, 0});
    kin.set_kinematic(true);
    // On a dynamic crate of mass 1 this would give 100 units per second, or 10 units of travel in
    // the five steps below; the position must stay exactly the same.
    kin.add_force({100, 0, 0}, ForceMode::Impulse);
    run(5);
    EXPECT_NEAR(frozen.angular_velocity().length(), 0.0f, 1e-5f);
    EXPECT_NEAR(frozen.velocity().z, 10.0f, 1e-3f);
    EXPECT_EQ(kin.transform().position(), Vec3(5, 0, 0));
}

TEST_F(PhysicsBodies, ExplosionPushesNearbyBodiesAwayAndSparesFarOnes) {
    physics.set_gravity({});
    Rigidbody& near_side = crate("Near", {3, 0, 0});
    Rigidbody& behind = crate("Behind", {-6, 0, 0});
    Rigidbody& far_off = crate("Far", {30, 0, 0});
    Rigidbody& lifted = crate("Lifted", {0, 0, 5});
    for (Rigidbody* rb : {&near_side, &behind, &far_off}) {
        rb->add_explosion_force(1000, {0, 0, 0}, 20, 0, ForceMode::Impulse);
    }
    lifted.add_explosion_force(1000, {0, 0, 0}, 20, 3, ForceMode::Impulse);
    // One step is enough and more would spoil the test: at 850 units per second the near crate
    // covers 17 units per step, so a second step would carry it past Far at x = 30.
    run(1);
    EXPECT_GT(near_side.velocity().x, 0.0f);
    EXPECT_LT(behind.velocity().x, 0.0f);
    EXPECT_NEAR(near_side.velocity().y, 0.0f, 1e-3f);
    // Linear fall-off: at 3 of 20 units 85 % of the push, at 6 units 70 %.
    EXPECT_NEAR(near_side.velocity().length(), 1000 * 0.85f, 1.0f);
    // Distance counts to the body's centre, not its nearest face: measured to the face, the near
    // crate would get 87.5 % and miss the tolerance.
    EXPECT_NEAR(behind.velocity().length(), 1000 * 0.70f, 1.0f);
    // Beyond the radius of 20 the push is exactly zero, not merely small, hence the exact
    // comparison.
    EXPECT_EQ(far_off.velocity(), Vec3());
    EXPECT_EQ(far_off.transform().position(), Vec3(30, 0, 0));
    // The upward modifier lowers the blast point, so the push also lifts.
    EXPECT_GT(lifted.velocity().y, 0.0f);
    // With the blast point 3 lower, the direction to the crate is (0, 3, 5), so both parts are
    // positive.
    EXPECT_GT(lifted.velocity().z, 0.0f);
}

TEST_F(PhysicsBodies, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    ground();
    GameObject& paddle = object("Paddle", {-3, 0.5f, 0});
    // Three units deep in Z, so the pushed crate cannot easily slip round the side.
    paddle.add_component<BoxCollider>()->set_size({1, 1, 3});
    Rigidbody* kin = paddle.add_component<Rigidbody>();
    kin->set_kinematic(true);
    Rigidbody& ball = crate("Ball", {0, 0.5f, 0});
    run(5);
    // 40 moves of 0.1 take the paddle from x = -3 to 1 at 5 units per second. The gap between the
    // faces is 2 units, so contact comes about half way.
    for (int i = 0; i < 40; ++i) {
        paddle.transform().translate({0.1f, 0, 0}, true);
        run(1);
    }
    // The Transform alone decides where a kinematic body is; pushing the crate must not hold it
    // back.
    EXPECT_NEAR(paddle.transform().position().x, 1.0f, 1e-4f);
    EXPECT_GT(ball.transform().position().x, 1.5f);  // pushed ahead of the paddle
}

TEST_F(PhysicsBodies, CollidersFollowTheirMovedTransforms) {
    BoxCollider& wall = box("Wall", {0, 0, 10});
    RaycastHit hit;
    ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100, hit));

    // Moved by code: the next query sees it, with or without a step between.
    wall.transform().set_position({5, 0, 10});
    run(1);
    EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_TRUE(hits({5, 0, 0}, {0, 0, 1}, "Wall"));
    wall.transform().set_position({-5, 0, 10});
    physics.sync_transforms();
    EXPECT_TRUE(hits({-5, 0, 0}, {0, 0, 1}, "Wall"));

    // Scaled: the shape grows.
    wall.transform().set_local_scale({1, 1, 4});
    run(1);
    ASSERT_TRUE(physics.raycast({-5, 0, 0}, {0, 0, 1}, 100, hit));
    // Scale 4 on a unit box reaches 2 units either way from z = 10, so the near face is at 8.
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);

    // Under a parent that turns and moves, with an offset center.
    GameObject& arm = object("Arm", {0, 20, 0});
    GameObject& hand = object("Hand", {}, &arm);
    hand.transform().set_local_position({0, 0, 2});
    hand.add_component<SphereCollider>()->set_center({0, 0, 1});
    arm.transform().set_rotation(Quat::euler(0, 90, 0));  // local +Z now points along +X
    run(1);
    // The sphere's centre is 2 + 1 = 3 units along the arm, at (3, 20, 0) after the turn. Without
    // the offset it would reach just x = 2.5 and the ray would miss.
    EXPECT_TRUE(hits({3, 30, 0}, {0, -1, 0}, "Hand"));
    arm.transform().set_position({0, 20, 50});
    run(1);
    EXPECT_TRUE(hits({3, 30, 50}, {0, -1, 0}, "Hand"));
}

// The sync looks again only at colliders below a Transform that was written since the last
// one; every way of moving a collider through its hierarchy must still reach Bullet, also
// after a sync that found nothing to do.
TEST_F(PhysicsBodies, EveryWayOfMovingAnAncestorMovesTheCollider) {
    struct Case {
        const char* what;
        void (*move)(GameObject& top, GameObject& mid, GameObject& spare);
    };
    const Case cases[] = {
        {"top moved",
         [](GameObject& top, GameObject&, GameObject&) {
             top.transform().set_local_position({0, 0, 40});
         }},
        {"middle turned in place",
         [](GameObject&, GameObject& mid, GameObject&) {
             mid.transform().rotate({0, 180, 0});
         }},
        {"middle turned by angles",
         [](GameObject&, GameObject& mid, GameObject&) {
             mid.transform().set_local_euler_angles({0, 180, 0});
         }},
        {"middle hung from a moved object",
         [](GameObject&, GameObject& mid, GameObject& spare) { mid.set_parent(&spare, false); }},
        {"top scaled",
         [](GameObject& top, GameObject&, GameObject&) {
             top.transform().set_local_scale({1, 1, 5});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& top = object("Top", {0, 0, 0});
        GameObject& mid = object("Mid", {}, &top);
        GameObject& leaf = object("Leaf", {0, 0, 8}, &mid);
        leaf.add_component<SphereCollider>();
        GameObject& spare = object("Spare", {0, 0, 40});
        run(2);
        physics.sync_transforms();  // nothing moved: nothing to do
        ASSERT_TRUE(hits({0, 10, 8}, {0, -1, 0}, "Leaf"));
        c.move(top, mid, spare);
        run(1);
        EXPECT_FALSE(hits({0, 10, 8}, {0, -1, 0}, "Leaf"));
        RaycastHit hit;
        // Reading the leaf's own world position lets one check serve all cases: z ends at 48, -8,
        // -8, 48 and 40.
        const Vec3 at = leaf.transform().position();
        ASSERT_TRUE(physics.raycast(at + Vec3{0, 10, 0}, {0, -1, 0}, 100, hit));
        EXPECT_EQ(hit.object->name(), "Leaf");
        world.destroy(top);
        // Destroyed separately because in the re-parenting case the middle and leaf hang under
        // this object and no longer go with the top one.
        world.destroy(spare);
        run(1);
    }
}

// Hit boxes under one kinematic body move together in a frame; the body's bounds follow
// all of them, so a ray finds each box where it went.
TEST_F(PhysicsBodies, ChildrenOfAKinematicBodyAreFoundWhereTheyMoved) {
    GameObject& soldier = object("Soldier", {0, 0, 0});
    soldier.add_component<Rigidbody>()->set_kinematic(true);
    GameObject& head = object("Head", {0, 2, 0}, &soldier);
    GameObject& arm = object("Arm", {1, 1, 0}, &soldier);
    head.add_component<BoxCollider>()->set_size({0.5f, 0.5f, 0.5f});
    arm.add_component<BoxCollider>()->set_size({0.5f, 0.5f, 0.5f});
    run(1);
    head.transform().set_local_position({0, 2, 30});
    arm.transform().set_local_position({-20, 1, 0});
    RaycastHit hit;
    ASSERT_TRUE(physics.raycast({0, 10, 30}, {0, -1, 0}, 100, hit));  // before any step
    EXPECT_EQ(hit.object->name(), "Head");
    run(1);
    ASSERT_TRUE(physics.raycast({-20, 10, 0}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.object->name(), "Arm");
    EXPECT_FALSE(hits({0, 10, 0}, {0, -1, 0}, "Head"));

    // The body grows: so do its parts, the one on the body's own object too.
    soldier.add_component<SphereCollider>()->set_radius(0.5f);
    run(1);
    EXPECT_FALSE(hits({2, 10, 0}, {0, -1, 0}, "Soldier"));
    // The radius grows from 0.5 to 2.5, so the ray at x = 2 that just missed now hits. The arm's
    // offset scales too, from -20 to -100.
    soldier.transform().set_local_scale({5, 5, 5});
    run(1);
    EXPECT_TRUE(hits({2, 10, 0}, {0, -1, 0}, "Soldier"));
    EXPECT_TRUE(hits({-100, 10, 0}, {0, -1, 0}, "Arm", 200));
}

TEST_F(PhysicsBodies, TeleportingADynamicBodyMovesIt) {
    Rigidbody& rb = crate("Crate", {0, 0, 0});
    rb.set_use_gravity(false);
    rb.set_velocity({1, 0, 0});
    run(1);
    rb.transform().set_position({100, 0, 0});
    run(1);
    // The written position replaces the simulated one, then the step adds 1 unit per second for
    // 0.02 s: 100.02.
    EXPECT_NEAR(rb.transform().position().x, 100.0f + kFrame, 1e-3f);
    // The jump must not be read as motion; 100 units in one step would be about 5000 units per
    // second.
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-4f);
    EXPECT_TRUE(hits({100, 10, 0}, {0, -1, 0}, "Crate"));
}

TEST_F(PhysicsBodies, ComponentsComingAndGoingKeepTheWorldConsistent) {
    BoxCollider& wall = box("Wall", {0, 0, 10});
    const Vec3 o{0, 0, 0}, fwd{0, 0, 1};
    wall.set_enabled(false);
    EXPECT_FALSE(hits(o, fwd, "Wall"));
    wall.set_enabled(true);
    EXPECT_TRUE(hits(o, fwd, "Wall"));
    wall.game_object().set_active(false);
    EXPECT_FALSE(hits(o, fwd, "Wall"));
    EXPECT_EQ(physics.collider_count(), 0u);
    wall.game_object().set_active(true);
    EXPECT_TRUE(hits(o, fwd, "Wall"));

    // A body added over it takes it in; removed, the collider is static again.
    Rigidbody* rb = wall.game_object().add_component<Rigidbody>();
    rb->set_use_gravity(false);
    RaycastHit hit;
    ASSERT_TRUE(physics.raycast(o, fwd, 100, hit));
    EXPECT_EQ(hit.rigidbody, rb);
    // Disabling the body does not take the collider out of the world: the ray still finds it, now
    // without a rigidbody.
    rb->set_enabled(false);
    ASSERT_TRUE(physics.raycast(o, fwd, 100, hit));
    EXPECT_EQ(hit.rigidbody, nullptr);
    rb->set_enabled(true);
    rb->set_kinematic(true);
    rb->set_kinematic(false);
    wall.set_trigger(true);  // a trigger leaves the body's shape
    EXPECT_FALSE(hits(o, fwd, "Wall"));
    wall.set_trigger(false);
    wall.set_size({1, 1, 4});
    ASSERT_TRUE(physics.raycast(o, fwd, 100, hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);
    // The toggles above take the body out and put it back; a count of one shows that none of them
    // left a duplicate.
    EXPECT_EQ(physics.body_count(), 1u);

    // Re-parented under another body, a collider joins it.
    GameObject& heli = object("Heli", {30, 0, 0});
    Rigidbody* heli_rb = heli.add_component<Rigidbody>();
    heli_rb->set_kinematic(true);
    GameObject& rider = box("Rider", {0, 0, 20}).game_object();
    // The world pose is kept here: Rider stays at (0, 0, 20), which is 30 units to the side of its
    // new parent.
    rider.set_parent(&heli);
    run(1);
    // The ray starts at z = 15 because Wall now reaches from 8 to 12 and would be hit first.
    ASSERT_TRUE(physics.raycast({0, 0, 15}, fwd, 100, hit));
    EXPECT_EQ(hit.object->name(), "Rider");
    EXPECT_EQ(hit.rigidbody, heli_rb);
    heli.transform().set_position({40, 0, 0});
    run(1);
    EXPECT_TRUE(hits({10, 0, 15}, fwd, "Rider"));

    // Destroyed components and objects leave nothing behind.
    world.destroy(*rb);
    world.destroy(heli);
    run(1);
    EXPECT_EQ(physics.body_count(), 0u);
    // Rider went with its parent, while Wall outlives the loss of its Rigidbody and is hit again
    // below.
    EXPECT_EQ(physics.collider_count(), 1u);
    EXPECT_TRUE(hits(o, fwd, "Wall"));
    world.destroy(wall.game_object());
    run(1);
    EXPECT_EQ(physics.collider_count(), 0u);
}

TEST_F(PhysicsBodies, PlacementsThatAreNotNumbersAreLoggedAndSkipped) {
    // Silences the errors this test provokes; they are still recorded, which the contains() checks
    // rely on.
    Log::set_echo(false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    BoxCollider& wall = box("Wall", {0, 0, 10});
    Rigidbody& rb = crate("Crate", {5, 0, 0});
    rb.set_use_gravity(false);
    run(1);
    wall.transform().set_position({nan, 0, 0});
    rb.add_force({nan, 0, 0}, ForceMode::Impulse);
    run(3);
    Log::set_echo(true);
    EXPECT_TRUE(Log::contains("physics: Collider on Wall has a placement that is not a number"));
    EXPECT_TRUE(Log::contains("Rigidbody simulation on Crate"));
    EXPECT_TRUE(hits({0, 0, 0}, {0, 0, 1}, "Wall"));  // where it last was
    EXPECT_NEAR(rb.transform().position().x, 5.0f, 1e-4f);
    // The bad push must leave no trace: once a NaN got into the velocity, each later step would
    // spread it to the position.
    EXPECT_EQ(rb.velocity(), Vec3());
    // Skipping is not permanent: the next valid placement is taken up, and 20 - 0.5 gives the
    // distance below.
    wall.transform().set_position({0, 0, 20});
    run(1);
    RaycastHit hit;
    ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
}

// The physics world may come after the objects, and go before them.
TEST(PhysicsWorldLifetime, AdoptsExistingCollidersAndLeavesCleanly) {
    // This test does not use the fixture, so it has to register the component types itself before
    // creating any.
    register_physics_types();
    World world;
    Log::set_echo(false);
    GameObject& wall = world.create("Wall");
    wall.transform().set_position({0, 0, 10});
    wall.add_component<BoxCollider>();
    GameObject& crate = world.create("Crate");
    crate.add_component<BoxCollider>();
    crate.add_component<Rigidbody>();
    Log::set_echo(true);
    {
        // The inner scope ends this physics world while the World and its objects live on. The
        // counts below show that the constructor took in the components already there.
        PhysicsWorld physics(world);
        EXPECT_EQ(PhysicsWorld::find(world), &physics);
        EXPECT_EQ(PhysicsWorld::current(), &physics);
        EXPECT_EQ(physics.collider_count(), 2u);
        EXPECT_EQ(physics.body_count(), 1u);
        RaycastHit hit;
        EXPECT_TRUE(physics.raycast({0, 0, 5}, {0, 0, 1}, 100, hit));
        world.step(kFrame);
        EXPECT_LT(crate.transform().position().y, 0.0f);
        // Declared later, so it is destroyed first at the closing brace, while the accepted one
        // still exists.
        PhysicsWorld second(world);  // refused
        EXPECT_TRUE(Log::contains("already has a physics world"));
        EXPECT_EQ(PhysicsWorld::find(world), &physics);
    }
    EXPECT_EQ(PhysicsWorld::find(world), nullptr);
    const Vec3 before = crate.transform().position();
    world.step(kFrame);  // no physics now: nothing moves, nothing breaks
    EXPECT_EQ(crate.transform().position(), before);
    // The component survives the physics world and reports itself as out of the simulation.
    EXPECT_FALSE(crate.get_component<Rigidbody>()->in_simulation());
}

}  // namespace
}  // namespace phystest
