// Humvees driving over the navigation mesh to their end points and dying once, route
// followers looping over their points with the speeds, reveals, alerts and fail points those
// points carry, and the steering component running its points back and forth.

#include <cmath>
#include <string>
#include <vector>

#include "game/core/game_manager.h"
#include "game/enemies/class_of_trans.h"
#include "game/vehicles/bird_movement.h"
#include "game/vehicles/humvee_controller.h"
#include "game/vehicles/moving_car_script.h"
#include "game/vehicles/speed_giver.h"
#include "game/weapon/golden_effect_controller.h"
#include "game_fixture.h"
#include "platform/nav/nav.h"
#include "platform/nav/nav_cache.h"

namespace gametest {
namespace {

using engine::GameObject;
using engine::Vec3;

// Counts the route and humvee messages that reach its object.
class route_probe : public engine::Component {
  public:
    // Tests read these counts straight from the probe. They count messages instead of setting a
    // flag, so a test can tell one start_firing from two.
    int show_enemy = 0, game_lost_called = 0, start_action = 0, start_firing = 0;
    void on_show_enemy() { ++show_enemy; }
    void on_game_lost_called() { ++game_lost_called; }
    void on_start_action() { ++start_action; }
    void on_start_firing() { ++start_firing; }
    // The strings are the message names a sender uses, and they leave out the on_ prefix of the
    // methods. With a misspelt one the count would stay at 0, which a test expecting 0 would not
    // notice.
    static void reflect(engine::Reflect<route_probe>& r) {
        r.on<&route_probe::on_show_enemy>("show_enemy");
        r.on<&route_probe::on_game_lost_called>("game_lost_called");
        r.on<&route_probe::on_start_action>("start_action");
        r.on<&route_probe::on_start_firing>("start_firing");
    }
};

// Tests fill this by position, so the order of the fields matters: {{0, 0, 60}, 6, true} is a
// point at z = 60 with speed 6 that is an interjection point. Fields left out keep the defaults,
// so {{0, 0, 20}} has speed 5 and no flags.
struct RoutePoint {
    Vec3 at;
    float speed = 5;
    bool interjection = false;
    bool alert = false;
    bool fail = false;
};

class RouteTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::register_types<route_probe>();
        // Both flags are static and outlive the world. One left true would hold the followers of a
        // later test still, so they are cleared before the test as well as after it.
        game::golden_effect_controller::is_golden_bullet = false;
        game::route_follower::is_tut_running = false;
    }
    void TearDown() override {
        game::golden_effect_controller::is_golden_bullet = false;
        game::route_follower::is_tut_running = false;
        GameTest::TearDown();
    }
    // A new world for the next case of a table.
    virtual void fresh_world() {
        // Replacing the world ends the old one with its objects, so probes, followers and routes
        // from the case before must not be used after this call.
        world = std::make_unique<engine::World>();
        world->make_current();
        // The fixed seed makes draws from the world's generator repeat from case to case and from
        // run to run.
        world->random().seed(7);
    }
    // The world owns the probe. Callers drop the pointer when the object only has to exist under
    // its tag, and keep it when they want to read its counts.
    route_probe* probe(const char* name, const char* tag) {
        GameObject& o = world->create(name);
        o.set_tag(tag);
        return o.add_component<route_probe>();
    }
    // A route container with one child per point, each carrying its speed_giver.
    GameObject& route(const char* tag, const std::vector<RoutePoint>& points) {
        GameObject& c = world->create("Route");
        c.set_tag(tag);
        // Names count from 1 to match the follower's numbering: its list holds the container at
        // index 0, so Point1 is way_points[1], the entry current_pt gives as 1.
        for (std::size_t k = 0; k < points.size(); ++k) {
            GameObject& p = world->create("Point" + std::to_string(k + 1), &c);
            p.transform().set_position(points[k].at);
            auto* g = p.add_component<game::speed_giver>();
            g->speed = points[k].speed;
            g->interjection_point = points[k].interjection;
            g->can_alert = points[k].alert;
            g->can_fail_level = points[k].fail;
        }
        return c;
    }
    // T also decides which route is needed: bird_movement_1 goes with the tag heli_wandering_pos
    // and bird_movement_Boat with boat_wandering_pos. Tests put the route in place first and run a
    // frame before they read the follower's route fields.
    template <class T>
    T* follower(Vec3 at = {}) {
        GameObject& o = world->create("Follower");
        o.transform().set_position(at);
        return o.add_component<T>();
    }
};

TEST_F(RouteTest, RouteLoopsOverItsPointsAndNeverTargetsTheContainer) {
    probe("Env", "env");
    route("heli_wandering_pos", {{{0, 0, 20}}, {{0, 0, 40}}, {{0, 0, 60}}});
    auto* f = follower<game::bird_movement_1>();
    frames(1);
    // Three points and the container make four entries. The container stays in the list at index
    // 0, so the wrap after the last point has to go to 1 and not to 0.
    ASSERT_EQ(f->way_points.size(), 4u);
    EXPECT_EQ(f->way_points[0]->name(), "Route");
    // next_pt is called directly, with no flight in between. Six calls from point 1 make two full
    // laps and end on point 1 again, whose position is then the target.
    std::vector<int> visited{f->current_pt};
    for (int k = 0; k < 6; ++k) {
        f->next_pt();
        visited.push_back(f->current_pt);
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(f->current_target, (Vec3{0, 0, 20}));
}

TEST_F(RouteTest, FollowerFliesToEachPointInTurnAtThePointsSpeed) {
    probe("Env", "env");
    route("heli_wandering_pos", {{{0, 0, 20}, 4}, {{0, 0, 40}, 8}});
    auto* f = follower<game::bird_movement_1>();
    frames(1);
    // The speed comes from the point being flown to, so it is 4 on the way to point 1 and becomes
    // 8 when point 2 becomes the target.
    EXPECT_EQ(f->chasing_speed, 4);
    // 20 units at 4 per second: the arrival test within 3.3 passes near 4.2 s.
    frames(240);
    // After 241 frames at 60 a second the follower is near z = 16, about 4 units short, so point 1
    // is still its target. Thirty more frames take it past z = 16.7, which is 20 less the 3.3 of
    // the arrival test.
    EXPECT_EQ(f->current_pt, 1);
    frames(30);
    EXPECT_EQ(f->current_pt, 2);
    EXPECT_EQ(f->chasing_speed, 8);
    EXPECT_GT(f->transform().position().z, 16.7f);
}

// Speed and reveals over a route A, B, C(interjection) with a speed-up before B: the raised
// speed holds over the ordinary point and ends at the interjection point, which reveals once
// more. bird_movement_1 reveals at every set-out, the boat only at that interjection point,
// and an enemy gunship's follower (reveals_enemies off) never: its laps uncover nobody.
TEST_F(RouteTest, SpeedUpHoldsUntilTheNextInterjectionPointWhichRevealsOnceMore) {
    struct Case {
        const char* name;
        bool boat;
        bool reveals_enemies;
        std::vector<int> reveals;  // after start, after B, after C, after A again
    };
    // The numbers are running totals, not reveals per step. For bird_movement_1, 1, 2, 4, 5 means
    // one reveal at the start, one on setting out for B, two for C (the set-out and the
    // interjection) and one for A.
    const Case cases[] = {{"bird_movement_1", false, true, {1, 2, 4, 5}},
                          {"boat", true, true, {0, 0, 1, 1}},
                          {"gunship", false, false, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_world();
        auto* env = probe("Env", "env");
        route(c.boat ? "boat_wandering_pos" : "heli_wandering_pos",
              {{{0, 0, 20}, 3}, {{0, 0, 40}, 4}, {{0, 0, 60}, 6, true}});
        // The cast to the shared base gives both arms of the conditional one pointer type, so the
        // checks below serve all the cases.
        game::route_follower* f =
            c.boat ? static_cast<game::route_follower*>(follower<game::bird_movement_Boat>())
                   : follower<game::bird_movement_1>();
        // This has to be set before the first frame, because that frame already reveals once for
        // bird_movement_1 and the gunship case expects 0 there.
        f->reveals_enemies = c.reveals_enemies;
        frames(1);
        EXPECT_EQ(f->chasing_speed, 3);
        EXPECT_EQ(env->show_enemy, c.reveals[0]);
        // The raised speed is 10 whatever the point asked for: here it replaces A's 3, and then
        // outlasts B's 4.
        f->game_object().send_message(engine::NameId("increase_speed"));
        EXPECT_EQ(f->chasing_speed, 10);
        f->next_pt();  // B, ordinary
        EXPECT_EQ(f->chasing_speed, 10);
        EXPECT_TRUE(f->increase_speed_bool);
        EXPECT_EQ(env->show_enemy, c.reveals[1]);
        f->next_pt();  // C, interjection
        // C ends the speed-up by setting its own speed, 6. The 3 at A afterwards shows that the
        // raised speed does not come back on the next lap.
        EXPECT_EQ(f->chasing_speed, 6);
        EXPECT_FALSE(f->increase_speed_bool);
        EXPECT_FALSE(f->slow_speed);
        EXPECT_EQ(env->show_enemy, c.reveals[2]);
        f->next_pt();  // A again, no speed-up
        EXPECT_EQ(f->chasing_speed, 3);
        EXPECT_EQ(env->show_enemy, c.reveals[3]);
    }
}

TEST_F(RouteTest, AlertAndFailPointsActOnArrival) {
    struct Case {
        bool alert, fail, hud;
        int actions, lost;
    };
    const Case cases[] = {
        {true, false, true, 1, 0},
        {false, true, true, 0, 1},
        {false, true, false, 0, 0},  // no HUD: the fail point is passed
        {false, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "alert " << c.alert << " fail " << c.fail << " hud " << c.hud);
        fresh_world();
        probe("Env", "env");
        // Without a HUD there is no probe to read, hence the null check further down. That case is
        // judged by the follower reaching point 2 like the others.
        route_probe* hud = c.hud ? probe("HUD", "ingamegui") : nullptr;
        route_probe* soldier = probe("Soldier", "enemy_soldier");
        route_probe* dead = probe("Dead", "dead_soldier");
        route("boat_wandering_pos", {{{0, 0, 5}, 5, false, c.alert, c.fail}, {{0, 0, 60}}});
        auto* f = follower<game::bird_movement_Boat>();
        // In 90 frames, 1.5 s, the boat covers at most about 7.5 units at this speed: enough to
        // pass the first point, far too little to reach the second at z = 60. So current_pt is 2
        // in each case, even when the point has called the game lost.
        frames(90);  // 5 units at 5 per second
        EXPECT_EQ(f->current_pt, 2);
        EXPECT_EQ(soldier->start_action, c.actions);
        // An alert goes to the object tagged enemy_soldier and must leave the one tagged
        // dead_soldier alone.
        EXPECT_EQ(dead->start_action, 0);
        if (hud) {
            EXPECT_EQ(hud->game_lost_called, c.lost);
        }
    }
}

TEST_F(RouteTest, FollowersHoldStillForTheGoldenBulletAndTheTutorial) {
    // Looping over the addresses of the two flags tests each alone: a flag is cleared again before
    // the next pass sets the other.
    for (bool* flag : {&game::golden_effect_controller::is_golden_bullet,
                       &game::route_follower::is_tut_running}) {
        fresh_world();
        probe("Env", "env");
        route("heli_wandering_pos", {{{0, 0, 20}}, {{0, 0, 40}}});
        auto* f = follower<game::bird_movement_1>();
        frames(1);
        *flag = true;
        // The position is taken after a first frame, with the follower under way. The check then
        // wants exactly the same position a second later, so even a slow drift would fail.
        const Vec3 at = f->transform().position();
        frames(60);
        EXPECT_EQ(f->transform().position(), at);
        *flag = false;
        frames(10);
        EXPECT_GT(f->transform().position().z, at.z);
    }
}

TEST_F(RouteTest, MissingContainerOrEnvironmentIsLoggedAndTheFollowerGoesOn) {
    auto* f = follower<game::bird_movement_Boat>();
    frames(10);
    EXPECT_TRUE(engine::Log::contains("boat_wandering_pos Container Could not found"));
    EXPECT_FALSE(f->is_moving);

    // This world has a route but no env object, the reverse of the case above. The follower still
    // flies, but the first point's speed of 2 is not taken up.
    world = std::make_unique<engine::World>();
    world->make_current();
    route("heli_wandering_pos", {{{0, 0, 20}, 2}, {{0, 0, 40}, 7}});
    auto* g = follower<game::bird_movement_1>();
    frames(10);
    EXPECT_TRUE(engine::Log::contains("Bird_Movement_1 ::: Not able to get env"));
    EXPECT_TRUE(g->is_moving);
    EXPECT_EQ(g->chasing_speed, 10);  // speed kept from before
    EXPECT_GT(g->transform().position().z, 0.5f);
}

// A bad route is one clear line, however long the follower flies: a route with no points (it
// stays put), a point without its speed_giver (flown at the speed it had), a point removed
// during the flight (it stops there).
TEST_F(RouteTest, BadRoutesAreLoggedOnceAndTheFollowerCarriesOn) {
    struct Case {
        const char* name;
        const char* logged;
        bool moving_after;
    };
    const Case cases[] = {{"no points", "the route has no points", false},
                          {"point without a speed_giver", "has no speed_giver", true},
                          {"point removed in flight", "is gone; it stays where it is", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_world();
        // The log is not part of the world, so a new world does not empty it, and the count below
        // must start from zero.
        engine::Log::clear();
        probe("Env", "env");
        // A std::string makes the comparisons below compare text; == on two const char pointers
        // would compare addresses.
        const std::string name = c.name;
        GameObject& r = name == "no points"
                            ? route("heli_wandering_pos", {})
                            : route("heli_wandering_pos", {{{0, 0, 4}, 4}, {{0, 0, 12}, 4}});
        if (name == "point without a speed_giver")
            world->create("Bare", &r).transform().set_position({4, 0, 20});
        auto* f = follower<game::bird_movement_1>();
        frames(1);
        // children() does not hold the container, so index 1 is the second point. It goes after
        // the follower has gathered its points and while it is still flying to the first, so the
        // loss shows when the route moves on.
        if (name == "point removed in flight") world->destroy(*r.children()[1]);
        // Twelve seconds bring the follower past the bare point again and again, so a message
        // logged on each pass would push the count above 1.
        frames(60 * 12);  // several laps of the route
        EXPECT_EQ(engine::Log::count(c.logged), 1u);
        EXPECT_EQ(f->is_moving, c.moving_after);
    }
}

// ---- humvees ----------------------------------------------------------------------------

class HumveeTest : public RouteTest {
  protected:
    void SetUp() override {
        RouteTest::SetUp();
        // The cache directory is static and shared by the whole test program, so the old value is
        // kept here and put back in TearDown.
        saved_cache_ = engine::NavMeshCache::directory();
        engine::NavMeshCache::set_directory("");
        add_templates();
    }
    // A table test replaces the world for each case, and the templates are added again each time
    // so that humvee() can find them by name.
    void fresh_world() override {
        RouteTest::fresh_world();
        add_templates();
    }
    // The tags are what the tests count: a wreck or blast made from a template carries its tag,
    // and tagged() gives the number in the world.
    void add_templates() {
        add_template("test_wreck", json{{"name", "Wreck"}, {"tag", "wreck"}});
        add_template("test_blast", json{{"name", "Blast"}, {"tag", "blast"}});
    }
    void TearDown() override {
        engine::NavMeshCache::set_directory(saved_cache_);
        RouteTest::TearDown();
    }
    // Spawn points lie at z = -40 and end points at z = 40, so a humvee has about 80 units to
    // drive. Call this after fresh_world and before end_index_of, which reads the end_list set
    // here. With ends = 0 the list exists but is empty.
    void build(int spawns, int ends) {
        auto* ground = world->create("Ground").add_component<engine::NavMeshSource>();
        ground->shape = "ground";
        ground->width = 120;
        ground->depth = 120;
        point_list("humvee_spawn_pos", spawns, -40);
        end_list = &point_list("humvee_end_pos", ends, 40);
    }
    GameObject& point_list(const char* tag, int n, float z) {
        GameObject& list = world->create(tag);
        list.set_tag(tag);
        auto* points = list.add_component<game::class_of_trans>();
        for (int k = 0; k < n; ++k) {
            GameObject& p = world->create("P" + std::to_string(k), &list);
            // Points stand 20 apart in x, at -30, -10, 10 and so on. No two share a position,
            // which end_index_of needs to tell them apart.
            p.transform().set_position({-30.0f + 20.0f * static_cast<float>(k), 0, z});
            // The component's list and the children are filled in the same order, so an index
            // means the same point in both.
            points->trasn.push_back(p.ref());
        }
        return list;
    }
    game::humvee_controller* humvee(int spawn_id, Vec3 at = {0, 0, -40}) {
        GameObject& h = world->create("Humvee");
        h.transform().set_position(at);
        h.add_component<engine::NavMeshAgent>();
        auto* c = h.add_component<game::humvee_controller>();
        // The probe stands in for the weapon and counts the start_firing messages. gun_probe
        // follows the latest humvee made, so a test that makes two can read the second one's gun
        // only.
        GameObject& gun = world->create("Gun", &h);
        gun_probe = gun.add_component<route_probe>();
        c->weapon = gun.ref();
        c->destroyed_car = templ("test_wreck");
        c->air_strike_explosion = templ("test_blast");
        // With -1 no message is sent, which leaves the controller with no spawn id from the test.
        // Otherwise the id arrives before the first frame, after which the tests read the chosen
        // end point.
        if (spawn_id != -1) h.send_message(engine::NameId("set_spawn_id"), spawn_id);
        return c;
    }
    // The comparison is exact, so it relies on target_point holding an end point's position
    // unchanged. A result of -1 means the target is none of them.
    int end_index_of(Vec3 target) const {
        for (std::size_t k = 0; k < end_list->children().size(); ++k) {
            if (end_list->children()[k]->transform().position() == target)
                return static_cast<int>(k);
        }
        return -1;
    }
    // Both pointers refer to objects in the current world and are stale after fresh_world until
    // build and humvee set them again.
    GameObject* end_list = nullptr;
    route_probe* gun_probe = nullptr;
    std::string saved_cache_;
};

TEST_F(HumveeTest, SpawnIdPicksTheMatchingEndPointElseARandomOne) {
    struct Case {
        int spawn_id, ends, expected;  // -1: any end point
    };
    // Id 2 with three end points gives index 2. With two end points the indices stop at 1, so id 2
    // has no match and any end point will do, as it does when no id is sent.
    const Case cases[] = {{2, 3, 2}, {0, 3, 0}, {2, 2, -1}, {-1, 3, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spawn " << c.spawn_id << " ends " << c.ends);
        fresh_world();
        build(3, c.ends);
        auto* h = humvee(c.spawn_id);
        frames(1);
        const int end = end_index_of(h->target_point);
        ASSERT_GE(end, 0);
        ASSERT_LT(end, c.ends);
        if (c.expected != -1) {
            EXPECT_EQ(end, c.expected);
        }
        EXPECT_TRUE(h->is_moving);
        EXPECT_GE(h->stopping_distance, 5);
        EXPECT_LE(h->stopping_distance, 14);
        // A number equal to its own floor is whole, so the distance is one of 5, 6 and so on up to
        // 14.
        EXPECT_EQ(h->stopping_distance, std::floor(h->stopping_distance));
    }
}

TEST_F(HumveeTest, DrivesToItsEndPointStopsShortAndOpensFireOnce) {
    build(1, 1);
    auto* h = humvee(0);
    frames(1);
    const Vec3 start = h->transform().position();
    int frame = 0;
    // The frame limit turns a humvee that never arrives into a failed check instead of an endless
    // loop.
    while (h->is_moving && frame < 60 * 20) {
        frames(1);
        ++frame;
    }
    ASSERT_FALSE(h->is_moving) << "still driving after 20 s";
    // With a stopping distance of 10, for example, the humvee must halt between about 9.24 and 10
    // units from its target.
    const float left = engine::distance(h->transform().position(), h->target_point);
    EXPECT_LE(left, h->stopping_distance);
    // The test runs on every 5th frame, so it stops within five frames' drive of the mark.
    EXPECT_GT(left, h->stopping_distance - 5 * 9.0f / 60 - 0.01f);
    // The drive from (0, 0, -40) to the end point at (-30, 0, 40) is about 85 units. Less a
    // stopping distance of at most 14, some 71 remain, so 50 leaves a wide margin.
    EXPECT_GT(engine::distance(start, h->transform().position()), 50);
    EXPECT_EQ(gun_probe->start_firing, 1);
    const Vec3 stopped = h->transform().position();
    frames(120);
    EXPECT_EQ(h->transform().position(), stopped);
    EXPECT_EQ(gun_probe->start_firing, 1);
}

TEST_F(HumveeTest, DiesOnceByDamageOrExplosionLeavingAWreck) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> hits;  // message, amount
        int kills, wrecks, blasts;
    };
    // Death comes below zero health, not at it: 100 damage is survived and 101 is not. Death by
    // damage leaves a blast and a wreck, while an explode message leaves the wreck alone.
    const Case cases[] = {
        {"health 0 survives", {{"damage", 100}}, 0, 0, 0},
        {"one more kills", {{"damage", 100}, {"damage", 1}}, 1, 1, 1},
        {"bullets", {{"damage_is", 50}, {"damage_is", 50}, {"damage_is", 50}}, 1, 1, 1},
        {"explode at full health", {{"explode", 0}}, 1, 1, 0},
        {"two explosions in a frame", {{"explode", 0}, {"explode", 0}}, 1, 1, 0},
        {"damage after death", {{"explode", 0}, {"damage", 500}}, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_world();
        // The kill count is static and survives the change of world, so each case sets it back.
        game::GameManager::humvee_destroyed = 0;
        build(1, 1);
        auto* h = humvee(0);
        frames(1);
        GameObject& obj = h->game_object();
        // The heading is read before the hits, because a killed humvee is gone by the time its
        // wreck is checked.
        const Vec3 euler = obj.transform().local_euler_angles();
        // The hits are sent with no frame between them, so a second one reaches a humvee that has
        // already died, and it must add no second kill, wreck or blast.
        for (const auto& [message, amount] : c.hits)
            obj.send_message(engine::NameId(message), amount);
        frames(1);
        EXPECT_EQ(game::GameManager::humvee_destroyed, c.kills);
        EXPECT_EQ(tagged("wreck"), static_cast<std::size_t>(c.wrecks));
        EXPECT_EQ(tagged("blast"), static_cast<std::size_t>(c.blasts));
        EXPECT_EQ(world->find("Humvee") == nullptr, c.kills == 1);
        if (GameObject* wreck = world->find_with_tag("wreck")) {
            const Vec3 e = wreck->transform().local_euler_angles();
            EXPECT_NEAR(e.y, euler.y, 0.01f);
        }
    }
}

TEST_F(HumveeTest, WithoutEndPointsOrRoadItFightsWhereItStands) {
    struct Case {
        const char* what;
        int ends;
        Vec3 end_point;
    };
    const Case cases[] = {{"no end points", 0, {}}, {"end point off the mesh", 1, {0, 0, 400}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_world();
        engine::Log::clear();
        build(1, c.ends);
        // The ground is 120 deep, so z = 400 lies far outside it. The point is moved before the
        // first frame, so the humvee finds no road from the start.
        if (c.ends) end_list->children()[0]->transform().set_position(c.end_point);
        auto* h = humvee(0);
        frames(30);
        EXPECT_FALSE(h->is_moving);
        EXPECT_EQ(gun_probe->start_firing, 1);
        EXPECT_TRUE(engine::Log::contains("the humvee stays at its spawn point"));
        // A humvee that never drove must still be open to destruction. The kill is checked with no
        // frame in between, so it has to be counted while the message is handled.
        h->game_object().send_message(engine::NameId("explode"));
        EXPECT_EQ(game::GameManager::humvee_destroyed, 1);
        game::GameManager::humvee_destroyed = 0;
    }
}

// ---- steering ---------------------------------------------------------------------------

TEST_F(RouteTest, SteeringRunsItsPointsBackAndForth) {
    GameObject& car = world->create("Car");
    auto* steer = car.add_component<game::moving_car_script>();
    const char* names[] = {"A", "B", "C"};
    for (int k = 0; k < 3; ++k) {
        GameObject& p = world->create(names[k]);
        // The points stand at x = 0, 10 and 20 in a row, and the car starts 10 units behind A.
        p.transform().set_position({10.0f * static_cast<float>(k), 0, 5});
        steer->position.push_back(p.ref());
    }
    car.transform().set_position({0, 0, -5});
    frames(1);
    ASSERT_EQ(steer->target_transform->name(), "A");
    // Forward motion comes from elsewhere: here the test sets the car on its target.
    std::string visits = "A";
    // This holds stop_for_seconds from the frame before. A letter is added when a pause ends, so a
    // pause of many frames adds a single letter.
    bool waiting = false;
    for (int f = 0; f < 400 && visits.size() < 9; ++f) {
        car.transform().set_position(steer->target_transform->transform().position());
        frames(1);
        if (waiting && !steer->stop_for_seconds) visits += steer->target_transform->name();
        waiting = steer->stop_for_seconds;
    }
    // The end points appear twice in a row because the run turns round on them: after C the next
    // target is C again, then B. Nine letters cover the way out, the way back and the start of a
    // second run.
    EXPECT_EQ(visits, "ABCCBAABC");
}

TEST_F(RouteTest, SteeringTurnsTowardItsTarget) {
    GameObject& car = world->create("Car");
    auto* steer = car.add_component<game::moving_car_script>();
    GameObject& p = world->create("A");
    p.transform().set_position({20, 0, 0});
    steer->position.push_back(p.ref());
    frames(2);
    // The target lies straight along x, so a forward x of 1 means the car faces it fully, and it
    // has two frames to get there.
    EXPECT_NEAR(car.transform().forward().x, 1, 1e-4f);
}

}  // namespace
}  // namespace gametest
