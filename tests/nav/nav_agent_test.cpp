// Agents walking the mesh: routes around obstacles, arrival, stop and resume, time scale,
// unreachable targets, the surface height, turning, and agents or the navigation going away.

#include <cmath>

#include "nav_test_util.h"

namespace navtest {
namespace {

// A 40 x 40 ground with a wall 2 wide and 10 long across the straight line from A to B.
class Agent : public NavTest {
  protected:
    void SetUp() override {
        NavTest::SetUp();
        ground(w, 40, 40);
        // The wall covers x from -1 to 1 and z from -5 to 5, so the way along z = 0 is blocked.
        // Tests that want a straight run use lanes at z 8 or 12, clear of its ends.
        box(w, {0, 0, 0}, {2, 2, 10});
    }
    World w;
    const Vec3 a_{-8, 0, 0};
    const Vec3 b_{8, 0, 0};
};

TEST_F(Agent, WalksAroundTheWallAndStopsAtItsDestination) {
    NavMeshAgent& a = agent(w, a_);
    w.step(kStep);
    ASSERT_TRUE(a.is_on_nav_mesh());
    ASSERT_TRUE(a.set_destination(b_));
    EXPECT_TRUE(a.has_path());
    // The route is found within the set_destination call, so nothing is pending afterwards.
    EXPECT_FALSE(a.path_pending());
    std::vector<Vec3> corners;
    ASSERT_TRUE(nav::calculate_path(a_, b_, corners));
    // The remaining distance is measured along the corners of the route round the wall, not along
    // the straight line of 16 units.
    EXPECT_NEAR(a.remaining_distance(), path_length(corners), 0.3f);

    float widest = 0, last_remaining = a.remaining_distance();
    int frames = 0;
    while (!a.has_arrived() && frames < 60 * 30) {
        w.step(kStep);
        ++frames;
        const Vec3 p = a.transform().position();
        // The wall's footprint, and half the agent's radius around it, is never entered.
        ASSERT_FALSE(inside_xz(p, {}, 1.25f, 5.25f))
            << "frame " << frames << " at " << p.x << ", " << p.z;
        widest = std::max(widest, std::fabs(p.z));
        const float r = a.remaining_distance();
        // Compared with the frame before, so the agent may not turn back or take a longer way;
        // 0.05 is left for small corrections.
        EXPECT_LE(r, last_remaining + 0.05f);
        last_remaining = r;
    }
    ASSERT_TRUE(a.has_arrived()) << "still " << a.remaining_distance() << " to go";
    EXPECT_GT(widest, 5.0f);  // it went round the end of the wall
    EXPECT_LT(distance(a.transform().position(), b_), 0.15f);
    // Arriving does not drop the path; has_path alone therefore cannot tell a walking agent from
    // one that is done.
    EXPECT_TRUE(a.has_path());
    EXPECT_LE(a.remaining_distance(), 0.15f);
    // It stays there.
    const Vec3 there = a.transform().position();
    run(w, 1.0f);
    EXPECT_LT(distance(a.transform().position(), there), 1e-3f);
    EXPECT_LT(a.velocity().length(), 1e-3f);
}

TEST_F(Agent, StopsAtItsStoppingDistance) {
    NavMeshAgent& a = agent(w, {-8, 0, 8});
    a.stopping_distance = 3;
    ASSERT_TRUE(a.set_destination({8, 0, 8}));
    run(w, 10);
    ASSERT_TRUE(a.has_arrived());
    const float left = distance(a.transform().position(), Vec3{8, 0, 8});
    // The lower bound shows that it halted early and did not walk to the target, the upper one
    // that it did come within its 3 units.
    EXPECT_GT(left, 2.5f);
    EXPECT_LE(left, 3.05f);
    EXPECT_LE(a.remaining_distance(), 3.0f);
}

TEST_F(Agent, StopHaltsAtOnceAndResumeWalksOn) {
    NavMeshAgent& a = agent(w, a_);
    ASSERT_TRUE(a.set_destination(b_));
    run(w, 1.0f);
    // The agent has to be moving well, or the halt below would prove nothing.
    ASSERT_GT(a.velocity().length(), 2.0f);
    a.stop();
    EXPECT_TRUE(a.is_stopped());
    // Read right after stop, with no step between. At 2 units a second a single frame of gliding
    // covers 0.033, far over the 0.001 allowed.
    const Vec3 held = a.transform().position();
    const float left = a.remaining_distance();
    run(w, 2.0f);
    EXPECT_LT(distance(a.transform().position(), held), 1e-3f);
    EXPECT_LT(a.velocity().length(), 1e-3f);
    EXPECT_TRUE(a.has_path());
    EXPECT_NEAR(a.remaining_distance(), left, 0.01f);
    a.resume();
    EXPECT_FALSE(a.is_stopped());
    run(w, 1.0f);
    EXPECT_GT(distance(a.transform().position(), held), 1.5f);
    run(w, 10);
    EXPECT_TRUE(a.has_arrived());
}

TEST_F(Agent, TimeScaleZeroFreezesAndHalfSlows) {
    NavMeshAgent& a = agent(w, {-15, 0, 12});
    ASSERT_TRUE(a.set_destination({15, 0, 12}));  // a straight, open run
    run(w, 1.0f);                                 // up to speed
    const Vec3 p0 = a.transform().position();
    run(w, 1.0f);
    const float full = distance(a.transform().position(), p0);
    EXPECT_NEAR(full, a.speed, 0.3f);

    w.time().time_scale = 0;
    const Vec3 p1 = a.transform().position();
    run(w, 1.0f);
    // An exact comparison: with no game time passing, the position must not change even by
    // rounding. That also lets p1 serve as the start of the half-speed measurement.
    EXPECT_EQ(a.transform().position(), p1);

    w.time().time_scale = 0.5f;
    run(w, 1.0f);
    EXPECT_NEAR(distance(a.transform().position(), p1), full * 0.5f, 0.2f);
}

TEST_F(Agent, SpeedEditedInPlayTakesEffect) {
    NavMeshAgent& a = agent(w, {-15, 0, 12}, 2.0f);
    // High enough that going from 2 to 5 takes about 0.03 s, well within the 0.2 s left before the
    // second measurement.
    a.acceleration = 100;
    ASSERT_TRUE(a.set_destination({15, 0, 12}));
    run(w, 1.0f);
    Vec3 p = a.transform().position();
    run(w, 1.0f);
    EXPECT_NEAR(distance(a.transform().position(), p), 2.0f, 0.2f);
    a.speed = 5.0f;
    run(w, 0.2f);
    p = a.transform().position();
    run(w, 1.0f);
    EXPECT_NEAR(distance(a.transform().position(), p), 5.0f, 0.3f);
}

TEST_F(Agent, UnreachableDestinationsLeaveItStandingWithoutAPath) {
    ground(w, 6, 6, {40, 0, 0});  // an island beyond the ground's edge
    // Baked again so that the island is part of the mesh. The first target then fails because no
    // route leads across the gap, the second because no mesh is near it.
    NavigationWorld::of(w).bake();
    NavMeshAgent& a = agent(w, a_);
    w.step(kStep);
    const Vec3 start = a.transform().position();
    EXPECT_FALSE(a.set_destination({40, 0, 0}));
    EXPECT_FALSE(a.set_destination({0, 0, 500}));  // off every mesh
    EXPECT_FALSE(a.has_path());
    EXPECT_EQ(a.remaining_distance(), 0.0f);
    run(w, 2.0f);
    EXPECT_LT(distance(a.transform().position(), start), 1e-3f);
    // Walking somewhere, a bad new target clears the route and it halts.
    ASSERT_TRUE(a.set_destination(b_));
    run(w, 1.0f);
    EXPECT_FALSE(a.set_destination({40, 0, 0}));
    EXPECT_FALSE(a.has_path());
    // Taken before any step, so the agent has to halt at the refused call and may not coast on.
    const Vec3 held = a.transform().position();
    run(w, 1.0f);
    EXPECT_LT(distance(a.transform().position(), held), 1e-3f);
}

TEST_F(Agent, ResetPathHaltsAndClears) {
    NavMeshAgent& a = agent(w, a_);
    ASSERT_TRUE(a.set_destination(b_));
    run(w, 1.0f);
    a.reset_path();
    EXPECT_FALSE(a.has_path());
    // The remaining distance is 0 here as well, so it cannot stand for arrival on its own;
    // has_arrived tells the two apart.
    EXPECT_FALSE(a.has_arrived());
    EXPECT_EQ(a.remaining_distance(), 0.0f);
    const Vec3 held = a.transform().position();
    run(w, 1.0f);
    EXPECT_LT(distance(a.transform().position(), held), 1e-3f);
}

TEST_F(Agent, FacesWhereItWalksUnlessToldNotTo) {
    NavMeshAgent& turning = agent(w, {-15, 0, 12});
    NavMeshAgent& fixed = agent(w, {-15, 0, -12});
    fixed.update_rotation = false;
    ASSERT_TRUE(turning.set_destination({15, 0, 12}));
    ASSERT_TRUE(fixed.set_destination({15, 0, -12}));
    run(w, 2.0f);
    // Walking along +x, it must face within about 11 degrees of that direction.
    EXPECT_GT(dot(turning.transform().forward(), Vec3{1, 0, 0}), 0.98f);
    // It walks the same way but still looks along +z, the direction it was created with.
    EXPECT_GT(dot(fixed.transform().forward(), Vec3{0, 0, 1}), 0.999f);
}

TEST_F(Agent, WarpMovesItOntoTheMeshAndClearsItsPath) {
    NavMeshAgent& a = agent(w, a_);
    ASSERT_TRUE(a.set_destination(b_));
    run(w, 0.5f);
    ASSERT_TRUE(a.warp({10, 1.5f, -10}));
    EXPECT_FALSE(a.has_path());
    EXPECT_NEAR(a.transform().position().x, 10, 0.01f);
    EXPECT_NEAR(a.transform().position().y, 0, 0.25f);  // dropped onto the ground
    EXPECT_FALSE(a.warp({0, 0, 500}));
    // The refused warp leaves the agent where the first one put it.
    EXPECT_NEAR(a.transform().position().x, 10, 0.01f);
    ASSERT_TRUE(a.set_destination({10, 0, 10}));
    run(w, 8);
    EXPECT_TRUE(a.has_arrived());
}

TEST_F(Agent, MovedByOtherCodeItWalksOnFromThere) {
    NavMeshAgent& a = agent(w, a_);
    ASSERT_TRUE(a.set_destination(b_));
    run(w, 0.5f);
    a.transform().set_position({12, 0, -12});  // a teleport by game code
    run(w, 0.3f);
    EXPECT_GT(distance(a.transform().position(), Vec3{12, 0, -12}), 0.2f);
    // More than 0.2 shows that it is walking again, less than 1.5 that it was not pulled back to
    // where it stood before the teleport.
    EXPECT_LT(distance(a.transform().position(), Vec3{12, 0, -12}), 1.5f);
    run(w, 8);
    // No new destination was given: the agent finds its way to the old one from the new place.
    EXPECT_TRUE(a.has_arrived());
    EXPECT_LT(distance(a.transform().position(), b_), 0.15f);
}

TEST_F(Agent, TwoAgentsHeadOnPassWithoutOverlapping) {
    NavMeshAgent& a = agent(w, {-12, 0, 12});
    NavMeshAgent& b = agent(w, {12, 0, 12});
    ASSERT_TRUE(a.set_destination({12, 0, 12}));
    ASSERT_TRUE(b.set_destination({-12, 0, 12}));
    float closest = 1e9f;
    for (int i = 0; i < 60 * 12; ++i) {
        w.step(kStep);
        closest = std::min(closest, distance(a.transform().position(), b.transform().position()));
    }
    // Up to a fifth of the summed radii may overlap while they squeeze past each other.
    EXPECT_GT(closest, (a.radius + b.radius) * 0.8f);
    EXPECT_TRUE(a.has_arrived());
    EXPECT_TRUE(b.has_arrived());
}

TEST_F(Agent, MoreAgentsThanTheFirstCrowdHoldsAllWalk) {
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 80; ++i) {
        // Ten columns and eight rows, 1.5 apart, with x from -18 to -4.5. All of them stay left of
        // the wall, so each can walk its 20 units along z without a detour.
        agents.push_back(&agent(w, {-18.0f + (i % 10) * 1.5f, 0, -18.0f + (i / 10) * 1.5f}));
    }
    w.step(kStep);
    for (NavMeshAgent* a : agents) {
        // An agent that found no room in the crowd would fail here, before any walking is checked.
        ASSERT_TRUE(a->is_on_nav_mesh());
        ASSERT_TRUE(a->set_destination(a->transform().position() + Vec3{0, 0, 20}));
    }
    run(w, 1.0f);
    for (NavMeshAgent* a : agents)
        EXPECT_GT(a->velocity().length(), 0.5f);
}

TEST_F(Agent, AgentOrNavigationDestroyedMidWalk) {
    NavMeshAgent& a = agent(w, a_);
    NavMeshAgent& b = agent(w, {-8, 0, 8});
    ASSERT_TRUE(a.set_destination(b_));
    ASSERT_TRUE(b.set_destination({8, 0, 8}));
    run(w, 0.5f);
    // The reference a must not be used from here on, as its object is going away.
    w.destroy(a.game_object());
    run(w, 0.5f);
    EXPECT_EQ(NavigationWorld::find(w)->agent_count(), 1u);
    // The navigation goes (its object destroyed); the agent stays where it was.
    w.destroy(NavigationWorld::find(w)->game_object());
    run(w, 0.1f);
    EXPECT_EQ(NavigationWorld::find(w), nullptr);
    const Vec3 held = b.transform().position();
    run(w, 0.5f);
    EXPECT_EQ(b.transform().position(), held);
    // A new destination brings up a fresh navigation, baked from the same sources.
    ASSERT_TRUE(b.set_destination({8, 0, 8}));
    run(w, 10);
    EXPECT_TRUE(b.has_arrived());
}

TEST_F(Agent, ANewObstacleMidWalkIsWalkedAround) {
    NavMeshAgent& a = agent(w, {-8, 0, 12});
    ASSERT_TRUE(a.set_destination({8, 0, 12}));
    run(w, 0.3f);
    // Neither a bake nor a new destination follows: the navigation has to notice the box and the
    // agent has to change its route by itself.
    box(w, {0, 0, 12}, {2, 2, 6});  // drops in across its way
    int frames = 0;
    while (!a.has_arrived() && frames++ < 60 * 20) {
        w.step(kStep);
        ASSERT_FALSE(inside_xz(a.transform().position(), {0, 0, 12}, 1.0f, 3.0f));
    }
    EXPECT_TRUE(a.has_arrived());
}

// A ramp rising 4 units over 20 along z, then flat.
class AgentOnARamp : public NavTest {
  protected:
    void SetUp() override {
        NavTest::SetUp();
        NavMeshSource& g = ground(w, 20, 30);
        g.samples_x = 2;
        g.samples_z = 4;
        // Row by row along z, two equal samples across x in each row. The rows are 10 apart, so
        // the whole rise of 4 lies between z = -5 and z = 5.
        g.heights = {0, 0, 0, 0, 4, 4, 4, 4};  // z = -15, -5, 5, 15
    }
    // The expected height at z: 0.4 per unit from z = -5 on, held between 0 and 4. At z = 0 this
    // gives 5 × 0.4 = 2.
    static float ground_y(float z) { return std::clamp((z + 5) * 0.4f, 0.0f, 4.0f); }
    World w;
};

TEST_F(AgentOnARamp, KeepsItsTransformOnTheSurface) {
    NavMeshAgent& a = agent(w, {0, 0, -12});
    NavMeshAgent& raised = agent(w, {3, 0, -12});
    // Keeps the transform 1 unit above the surface, on the flat parts and the slope alike.
    raised.base_offset = 1.0f;
    ASSERT_TRUE(a.set_destination({0, 4, 12}));
    ASSERT_TRUE(raised.set_destination({3, 4, 12}));
    // All 600 frames are checked, so the bends at both ends of the slope and the standing after
    // arrival are covered too.
    for (int i = 0; i < 60 * 10; ++i) {
        w.step(kStep);
        const Vec3 p = a.transform().position();
        ASSERT_NEAR(p.y, ground_y(p.z), 0.25f) << "at z " << p.z;
        const Vec3 q = raised.transform().position();
        ASSERT_NEAR(q.y, ground_y(q.z) + 1.0f, 0.25f) << "at z " << q.z;
    }
    EXPECT_TRUE(a.has_arrived());
    EXPECT_TRUE(raised.has_arrived());
}

}  // namespace
}  // namespace navtest
