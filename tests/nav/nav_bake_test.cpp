// The bake: what the sources make walkable, how the settings shape it, and the path queries.

#include <cmath>

#include "nav_test_util.h"
#include "platform/scene/scene_manager.h"

namespace navtest {
namespace {

using Bake = NavTest;

// Builds small worlds in code or from scene JSON, bakes them, and judges the mesh from outside
// through point samples and paths. A test puts its sources into a World, calls nav::bake or lets
// the first path query do it, and then asks whether a spot is walkable or a goal reachable. The
// nav:: queries take no World argument, so each test keeps a single World alive while it asks. A
// hit depends on the search radius as much as on the mesh, so a changed radius can change what a
// check proves.
TEST_F(Bake, ObstacleIsCutOutOfTheGround) {
    World w;
    ground(w, 40, 40);
    box(w, {0, 0, 0}, {4, 2, 4});
    ASSERT_TRUE(nav::bake(w));
    Vec3 p;
    EXPECT_TRUE(nav::sample_position({10, 0.5f, 10}, 1.0f, p));
    EXPECT_NEAR(p.y, 0.0f, 0.25f);
    // Neither inside the box nor on its top: its footprint plus the agent radius is bare.
    EXPECT_FALSE(nav::sample_position({0, 0, 0}, 1.0f, p));
    EXPECT_FALSE(nav::sample_position({0, 2, 0}, 1.0f, p));
    // The box ends at z = 2, so this spot lies 0.3 outside it and a 0.1 search reaches z = 2.4 at
    // most. It misses because the agent radius widens the footprint, while z = 3.0 on the next
    // line lies past that margin.
    EXPECT_FALSE(nav::sample_position({0, 0, 2.3f}, 0.1f, p));
    EXPECT_TRUE(nav::sample_position({0, 0, 3.0f}, 0.1f, p));
    EXPECT_FALSE(nav::sample_position({60, 0, 0}, 5.0f, p));  // beyond the ground
}

TEST_F(Bake, WalkableBoxTopIsGroundButItsInsideIsNot) {
    World w;
    ground(w, 40, 40);
    box(w, {0, 0, 0}, {10, 3, 10}, /*walkable=*/true);  // a building with a flat roof
    ASSERT_TRUE(nav::bake(w));
    Vec3 p;
    ASSERT_TRUE(nav::sample_position({0, 3, 0}, 0.5f, p));
    EXPECT_NEAR(p.y, 3.0f, 0.3f);
    // The floor under the roof is inside a solid box, not a room.
    EXPECT_FALSE(nav::sample_position({0, 0, 0}, 1.0f, p));
    // And the roof cannot be reached from the ground.
    std::vector<Vec3> corners;
    EXPECT_FALSE(nav::calculate_path({-15, 0, 0}, {0, 3, 0}, corners));
}

TEST_F(Bake, PathBendsAroundAWallAndNeverCrossesIt) {
    World w;
    ground(w, 40, 40);
    box(w, {0, 0, 0}, {2, 2, 10});
    std::vector<Vec3> corners;
    ASSERT_TRUE(nav::calculate_path({-8, 0, 0}, {8, 0, 0}, corners));
    ASSERT_GE(corners.size(), 3u);
    EXPECT_NEAR(corners.front().x, -8, 0.1f);
    EXPECT_NEAR(corners.back().x, 8, 0.1f);
    // The straight line is 16 long. Even a path that grazes the bare wall corners at (-1, 5) and
    // (1, 5) measures 8.6 + 2 + 8.6 = 19.2, so 18 tells a real detour from a line through the
    // wall.
    EXPECT_GT(path_length(corners), 16.0f + 2.0f);
    for (std::size_t i = 1; i < corners.size(); ++i) {
        for (int k = 0; k <= 20; ++k) {
            // The corners could lie outside the wall while a leg between them cuts through it, so
            // each leg is sampled at 21 points, both ends included. On a leg of 10 units that is
            // one every 0.5, too close to step over a wall 2 units thick.
            Vec3 p = lerp(corners[i - 1], corners[i], k / 20.0f);
            EXPECT_FALSE(inside_xz(p, {}, 1.0f, 5.0f)) << p.x << ", " << p.z;
        }
    }
}

TEST_F(Bake, BoxFollowsItsTransformsRotationAndScale) {
    World w;
    ground(w, 40, 40);
    // A unit box stretched to 2 x 2 x 12 and turned 45 degrees: a diagonal wall.
    GameObject& o = w.create("wall");
    o.transform().set_position({0, 0, 0});
    o.transform().set_euler_angles({0, 45, 0});
    o.transform().set_local_scale({2, 2, 12});
    auto* s = o.add_component<NavMeshSource>();
    s->center = {0, 0.5f, 0};
    ASSERT_TRUE(nav::bake(w));
    Vec3 p;
    const Vec3 along_wall = o.transform().transform_point({0, 0, 0.35f});  // 4.2 out
    EXPECT_FALSE(nav::sample_position({along_wall.x, 0, along_wall.z}, 0.3f, p));
    // Inside the footprint an unturned wall would have, far from the turned one.
    const Vec3 unturned{0, 0, 5};
    // The local x is multiplied by 2 to undo the scale: 5 * sin 45 = 3.54 units from the wall's
    // middle line, against a half thickness of 1. The guard proves the point is clear of the
    // turned wall before the sample is judged.
    ASSERT_GT(std::fabs(o.transform().inverse_transform_point(unturned).x) * 2, 3.0f);
    EXPECT_TRUE(nav::sample_position(unturned, 0.3f, p));
}

TEST_F(Bake, HeightSamplesRaiseTheGround) {
    World w;
    // 2 x 2 samples rising from 0 at z = -10 to 4 at z = +10.
    NavMeshSource& g = ground(w, 20, 20);
    g.samples_x = 2;
    g.samples_z = 2;
    // Samples go row by row along z with x running fastest, so the first pair is the edge at z =
    // -10 and the second the edge at z = 10. Read the other way round, the same list would tilt
    // the ground along x.
    g.heights = {0, 0, 4, 4};
    ASSERT_TRUE(nav::bake(w));
    for (float z : {-5.0f, 0.0f, 5.0f}) {
        Vec3 p;
        ASSERT_TRUE(nav::sample_position({0, 10, z}, 12.0f, p));
        EXPECT_NEAR(p.y, 2.0f + z * 0.2f, 0.3f) << "at z " << z;
    }
}

TEST_F(Bake, AnIslandCannotBeReached) {
    World w;
    ground(w, 20, 20);
    ground(w, 10, 10, {25, 0, 0});  // 10 units of nothing between
    std::vector<Vec3> corners;
    EXPECT_FALSE(nav::calculate_path({0, 0, 0}, {25, 0, 0}, corners));
    EXPECT_TRUE(corners.empty());
    EXPECT_TRUE(nav::calculate_path({23, 0, 0}, {27, 0, 2}, corners));
    Vec3 p;
    EXPECT_TRUE(nav::sample_position({25, 0, 0}, 0.5f, p));
}

// Each row: a level and settings, and whether the far side can be reached.
struct SettingsCase {
    const char* name;
    float agent_radius, max_climb, max_slope;
    enum Level { gap_1_6, step_0_3, ramp_30 } level;
    bool reachable;
};

class BakeSettings : public NavTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(BakeSettings, DecideWhatCanBeReached) {
    const SettingsCase& c = GetParam();
    World w;
    // This local hides the nav namespace, so the query below is the member function of this
    // world's NavigationWorld. The settings are written before a source is added and no bake is
    // called; the query has to bake with them.
    NavigationWorld& nav = NavigationWorld::of(w);
    nav.agent_radius = c.agent_radius;
    nav.max_climb = c.max_climb;
    nav.max_slope = c.max_slope;
    Vec3 from{0, 0, -8}, to{0, 0, 8};
    switch (c.level) {
        case SettingsCase::gap_1_6:  // a wall across the ground with a 1.6 unit gap
            ground(w, 20, 20);
            // Centre -5.4 and width 9.2 span x from -10 to -0.8, and the other box mirrors it. The
            // outer ends meet the ground's edges, so the gap is the sole way across: a radius of
            // 0.3 leaves 1.0 of its 1.6 units, while a radius of 1.0 would need 2.0.
            box(w, {-5.4f, 0, 0}, {9.2f, 2, 1});
            box(w, {5.4f, 0, 0}, {9.2f, 2, 1});
            break;
        case SettingsCase::step_0_3:  // a platform 0.3 high with the goal on it
            ground(w, 20, 20);
            box(w, {0, 0, 6}, {8, 0.3f, 8}, /*walkable=*/true);
            to = {0, 0.3f, 6};
            break;
        case SettingsCase::ramp_30: {  // a slope of 30 degrees up to a plateau
            NavMeshSource& g = ground(w, 10, 20);
            g.samples_x = 2;
            g.samples_z = 3;
            // Three rows over a depth of 20 lie 10 apart, so rising 10 * tan 30 = 5.77 between the
            // last two makes a slope of 30 degrees, between the limits of 20 and 40 in the table.
            const float h = 10 * std::tan(30 * kDeg2Rad);
            g.heights = {0, 0, 0, 0, h, h};  // flat to z = 0, then up
            g.center = {0, 0, 0};
            to = {0, h, 9};
            break;
        }
    }
    std::vector<Vec3> corners;
    EXPECT_EQ(nav.calculate_path(from, to, corners), c.reachable);
}

INSTANTIATE_TEST_SUITE_P(
    Bake, BakeSettings,
    ::testing::Values(
        SettingsCase{"thin_agent_fits_the_gap", 0.3f, 0.4f, 45, SettingsCase::gap_1_6, true},
        SettingsCase{"wide_agent_does_not", 1.0f, 0.4f, 45, SettingsCase::gap_1_6, false},
        SettingsCase{"climbs_a_low_step", 0.5f, 0.4f, 45, SettingsCase::step_0_3, true},
        SettingsCase{"not_with_a_short_climb", 0.5f, 0.15f, 45, SettingsCase::step_0_3, false},
        SettingsCase{"walks_up_a_gentle_ramp", 0.5f, 0.4f, 40, SettingsCase::ramp_30, true},
        SettingsCase{"not_when_it_is_too_steep", 0.5f, 0.4f, 20, SettingsCase::ramp_30, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bake, SourcesAndSettingsComeFromTheSceneFile) {
    World w;
    w.scenes().add_scene_source("nav_level", R"({"objects": [
        {"name": "nav", "components": [{"type": "NavigationWorld", "agent_radius": 1.0,
                                        "cell_size": 0.2, "use_cache": false}]},
        {"name": "ground", "components": [{"type": "NavMeshSource", "shape": "ground",
                                           "width": 40, "depth": 40, "samples_x": 2,
                                           "samples_z": 2, "heights": [0, 0, 0, 0]}]},
        {"name": "soldier", "position": [-8, 0, 0],
         "components": [{"type": "NavMeshAgent", "speed": 5, "acceleration": 20,
                         "angular_speed": 360, "stopping_distance": 1, "radius": 0.4,
                         "height": 1.8, "base_offset": 0, "update_rotation": true,
                         "avoidance": false}]},
        {"name": "wall", "position": [0, 0, 0], "rotation": [0, 90, 0],
         "components": [{"type": "NavMeshSource", "shape": "box", "center": [0, 1, 0],
                         "size": [10, 2, 2], "walkable": false}]}
    ]})");
    ASSERT_TRUE(w.scenes().load_now("nav_level"));
    NavigationWorld* nav = NavigationWorld::find(w);
    ASSERT_NE(nav, nullptr);
    EXPECT_FLOAT_EQ(nav->agent_radius, 1.0f);
    ASSERT_TRUE(nav::bake(w));
    // Turned 90 degrees, the wall runs along z and blocks the straight line along x.
    std::vector<Vec3> corners;
    ASSERT_TRUE(nav::calculate_path({-8, 0, 0}, {8, 0, 0}, corners));
    EXPECT_GE(corners.size(), 3u);
    Vec3 p;
    EXPECT_FALSE(nav::sample_position({0, 0, 5.5f}, 0.3f, p));  // within the radius of 1

    auto* soldier = w.find("soldier")->get_component<NavMeshAgent>();
    ASSERT_NE(soldier, nullptr);
    EXPECT_FLOAT_EQ(soldier->speed, 5.0f);
    EXPECT_FALSE(soldier->avoidance);
    ASSERT_TRUE(soldier->set_destination({8, 0, 0}));
    // Ten seconds of frames as an upper limit. The way round the wall is about 20 units, some 4
    // seconds at speed 5, so running out of frames means the soldier is stuck.
    for (int i = 0; i < 60 * 10 && !soldier->has_arrived(); ++i)
        w.step(kStep);
    EXPECT_TRUE(soldier->has_arrived());
    // Arriving means coming to rest at the stopping_distance of 1 from the scene file, so the
    // distance left is 1 and not 0.
    EXPECT_NEAR(distance(soldier->transform().position(), Vec3{8, 0, 0}), 1.0f, 0.1f);
}

TEST_F(Bake, BadSourcesAreLoggedAndSkipped) {
    World w;
    ground(w, 20, 20);
    NavMeshSource& odd = ground(w, 20, 20, {30, 0, 0});
    odd.shape = "sphere";
    NavMeshSource& short_heights = ground(w, 20, 20, {-30, 0, 0});
    short_heights.samples_x = 3;
    short_heights.samples_z = 3;
    short_heights.heights = {0, 1, 2};
    box(w, {0, 0, 30}, {0, 1, 1});
    ASSERT_TRUE(nav::bake(w));
    EXPECT_TRUE(Log::contains("unknown shape \"sphere\""));
    EXPECT_TRUE(Log::contains("samples_x * samples_z"));
    EXPECT_TRUE(Log::contains("a box needs a positive size"));
    Vec3 p;
    EXPECT_TRUE(nav::sample_position({0, 0, 0}, 0.5f, p));
    // The good ground ends at x = 10, so a hit at 30 could come from nothing but the source with
    // the unknown shape.
    EXPECT_FALSE(nav::sample_position({30, 0, 0}, 0.5f, p));
}

TEST_F(Bake, NoSourcesMeansNoMeshAndStillAnswers) {
    World w;
    EXPECT_FALSE(nav::bake(w));
    EXPECT_TRUE(Log::contains("no NavMeshSource"));
    std::vector<Vec3> corners{{1, 2, 3}};
    EXPECT_FALSE(nav::calculate_path({0, 0, 0}, {1, 0, 0}, corners));
    EXPECT_TRUE(corners.empty());
    NavMeshAgent& a = agent(w, {0, 0, 0});
    run(w, 0.1f);
    EXPECT_FALSE(a.set_destination({5, 0, 0}));
    EXPECT_FALSE(a.is_on_nav_mesh());
}

TEST_F(Bake, EnablingASourceBakesAgainOnNextUse) {
    World w;
    ground(w, 40, 40);
    ASSERT_TRUE(nav::bake(w));
    std::vector<Vec3> corners;
    ASSERT_TRUE(nav::calculate_path({-8, 0, 0}, {8, 0, 0}, corners));
    EXPECT_EQ(corners.size(), 2u);
    box(w, {0, 0, 0}, {2, 2, 10});  // enabling marks the mesh out of date
    EXPECT_TRUE(NavigationWorld::of(w).dirty());
    // No bake call in between: the query itself has to notice the dirty mark, or it would return
    // the old line through the new wall.
    ASSERT_TRUE(nav::calculate_path({-8, 0, 0}, {8, 0, 0}, corners));
    EXPECT_GE(corners.size(), 3u);
}

}  // namespace
}  // namespace navtest
