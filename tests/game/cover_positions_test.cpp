// Wandering points and firing positions handed out one soldier per point, patrol routes,
// attack spots and the firing positions' cover kinds.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/enemies/array_class_of_trans.h"
#include "game/enemies/class_of_trans.h"
#include "game/enemies/cover_allocation.h"
#include "game/enemies/cover_types.h"
#include "game/enemies/dest_positions.h"
#include "game/enemies/position_distributor.h"
#include "game/enemies/target_properties.h"
#include "game_fixture.h"

namespace gametest {
namespace {

// A soldier as the distributors see it: what it was handed, and the index it holds.
struct soldier_probe : game::cover_point_receiver {
    int held = -1;
    int calls = 0;
    engine::GameObject* point = nullptr;
    void set_next_firing_pos(engine::GameObject* p, int index) override { take(p, index); }
    void set_next_firing_pos_for_firing(engine::GameObject* p, int index) override {
        take(p, index);
    }
    void take(engine::GameObject* p, int index) {
        point = p;
        held = index;
        ++calls;
    }
};

// Both exclusive distributors behind one face, so every allocation case runs on each.
struct wandering {
    using component = game::position_distributor;
    static std::vector<engine::ObjectRef>& points(component& c) { return c.wandering_pos; }
    static std::vector<bool>& locks(component& c) { return c.pos_free_lock_wand; }
    static bool request(component& c, soldier_probe& s) { return c.get_random_position(s, s.held); }
    static constexpr const char* full_line = "every wandering point is held";
};
struct firing {
    using component = game::dest_positions;
    static std::vector<engine::ObjectRef>& points(component& c) { return c.dest_pos; }
    static std::vector<bool>& locks(component& c) { return c.pos_free_lock_fired; }
    static bool request(component& c, soldier_probe& s) {
        return c.get_random_position_for_firing(s, s.held);
    }
    static constexpr const char* full_line = "every firing position is held";
};

template <class Kind>
class CoverAllocation : public GameTest {
  protected:
    using component = typename Kind::component;

    void SetUp() override {
        GameTest::SetUp();
        game::register_cover_types();
    }

    // A distributor with `n` points, started as at level start-up.
    component& make(int n) {
        engine::GameObject& holder = world->create("Points");
        auto* c = holder.add_component<component>();
        for (int i = 0; i < n; ++i) {
            engine::GameObject& p = world->create("P" + std::to_string(i), &holder);
            Kind::points(*c).emplace_back(&p);
        }
        frames(1);
        return *c;
    }
    std::set<int> locked(component& c) {
        std::set<int> out;
        auto& l = Kind::locks(c);
        for (std::size_t i = 0; i < l.size(); ++i)
            if (l[i]) out.insert(static_cast<int>(i));
        return out;
    }
};

using kinds = ::testing::Types<wandering, firing>;
TYPED_TEST_SUITE(CoverAllocation, kinds);

TYPED_TEST(CoverAllocation, LocksStartClearAndFirstRequestsTakeDistinctPoints) {
    auto& c = this->make(3);
    ASSERT_EQ(TypeParam::locks(c), std::vector<bool>(3, false));
    soldier_probe a, b, s3;
    for (soldier_probe* s : {&a, &b, &s3})
        ASSERT_TRUE(TypeParam::request(c, *s));
    EXPECT_EQ((std::set<int>{a.held, b.held, s3.held}), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(this->locked(c), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(a.point, TypeParam::points(c)[static_cast<std::size_t>(a.held)].get());
}

TYPED_TEST(CoverAllocation, NeverHandsOutAHeldPointAndLocksFollowHolders) {
    // Five soldiers asking again and again over seven points: the points held are always
    // distinct, a soldier never gets back the point it holds, and exactly the held points
    // are locked.
    auto& c = this->make(7);
    std::vector<soldier_probe> soldiers(5);
    for (int round = 0; round < 300; ++round) {
        soldier_probe& s = soldiers[static_cast<std::size_t>(this->world->random().range(0, 5))];
        int before = s.held;
        ASSERT_TRUE(TypeParam::request(c, s));
        ASSERT_NE(s.held, before);
        std::set<int> held;
        for (auto& o : soldiers)
            if (o.held >= 0) {
                ASSERT_TRUE(held.insert(o.held).second) << "point shared";
            }
        ASSERT_EQ(this->locked(c), held);
    }
}

TYPED_TEST(CoverAllocation, OldPointIsReleasedOnlyAfterTheNewOneIsTaken) {
    // With two points, one soldier always gets the point it does not hold: its own point is
    // still locked while the new one is drawn.
    auto& c = this->make(2);
    soldier_probe s;
    ASSERT_TRUE(TypeParam::request(c, s));
    for (int i = 0; i < 20; ++i) {
        int before = s.held;
        ASSERT_TRUE(TypeParam::request(c, s));
        EXPECT_EQ(s.held, 1 - before);
        EXPECT_EQ(this->locked(c), std::set<int>{s.held});
    }
}

TYPED_TEST(CoverAllocation, ReleaseOfPointThreeAndDeadSoldiersKeepTheirs) {
    auto& c = this->make(5);
    soldier_probe s, dead;
    s.held = 3;
    TypeParam::locks(c)[3] = true;
    ASSERT_TRUE(TypeParam::request(c, dead));  // never asks again
    ASSERT_TRUE(TypeParam::request(c, s));
    EXPECT_NE(s.held, 3);
    EXPECT_NE(s.held, dead.held);
    EXPECT_EQ(this->locked(c), (std::set<int>{s.held, dead.held}));
}

TYPED_TEST(CoverAllocation, EveryPointHeldKeepsTheCurrentPoint) {
    auto& c = this->make(2);
    soldier_probe a, b;
    ASSERT_TRUE(TypeParam::request(c, a));
    ASSERT_TRUE(TypeParam::request(c, b));
    auto locks = TypeParam::locks(c);

    // Asked again and again (as a soldier's per-frame step would), the request returns at
    // once each time, hands nothing over and leaves every lock as it was.
    int held = a.held;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(TypeParam::request(c, a));
    soldier_probe late;
    EXPECT_FALSE(TypeParam::request(c, late));
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.held, held);
    EXPECT_EQ(late.calls, 0);
    EXPECT_EQ(TypeParam::locks(c), locks);
    EXPECT_EQ(engine::Log::count(TypeParam::full_line), 1u);

    // A point freed later is handed out again.
    TypeParam::locks(c)[static_cast<std::size_t>(b.held)] = false;
    b.held = -1;
    EXPECT_TRUE(TypeParam::request(c, late));
    EXPECT_EQ(this->locked(c), (std::set<int>{0, 1}));
}

TYPED_TEST(CoverAllocation, NoPointsOrEmptySlotsAreNeverHandedOut) {
    auto& none = this->make(0);
    soldier_probe s;
    EXPECT_FALSE(TypeParam::request(none, s));
    EXPECT_EQ(s.calls, 0);

    // A slot whose point is gone (a level data error) is skipped.
    auto& c = this->make(3);
    TypeParam::points(c)[1] = engine::ObjectRef();
    soldier_probe a, b, d;
    ASSERT_TRUE(TypeParam::request(c, a));
    ASSERT_TRUE(TypeParam::request(c, b));
    EXPECT_EQ((std::set<int>{a.held, b.held}), (std::set<int>{0, 2}));
    EXPECT_FALSE(TypeParam::request(c, d));
}

TYPED_TEST(CoverAllocation, PointsAddedBeforeStartUpStartClear) {
    // A soldier asking before the holder's start-up still finds clear locks.
    engine::GameObject& holder = this->world->create("Points");
    auto* c = holder.add_component<typename TypeParam::component>();
    for (int i = 0; i < 2; ++i)
        TypeParam::points(*c).emplace_back(&this->world->create("P", &holder));
    soldier_probe s;
    ASSERT_TRUE(TypeParam::request(*c, s));
    this->frames(1);
    EXPECT_EQ(this->locked(*c), std::set<int>{s.held});
}

class CoverRoutes : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        game::register_cover_types();
    }
    // An object carrying a point list of `n` points; its points are its children.
    engine::GameObject& list(int n) {
        engine::GameObject& o = world->create("List");
        auto* l = o.add_component<game::class_of_trans>();
        for (int i = 0; i < n; ++i)
            l->trasn.emplace_back(&world->create("R", &o));
        return o;
    }
};

TEST_F(CoverRoutes, PatrolRoutesWalkInOrderAndStartOver) {
    struct route_case {
        int points;
        std::vector<int> walk;
    };
    const route_case cases[] = {{3, {0, 1, 2, 0, 1, 2, 0}}, {1, {0, 0, 0}}, {2, {0, 1, 0, 1}}};
    for (const route_case& rc : cases) {
        engine::GameObject& routes_obj = world->create("dest_wand");
        auto* routes = routes_obj.add_component<game::array_class_of_trans>();
        engine::GameObject& route = list(rc.points);
        routes->class_of_trans_array = {engine::ObjectRef(), engine::ObjectRef(&route)};
        auto* pts = route.get_component<game::class_of_trans>();
        int switcher = -1;
        for (int expected : rc.walk) {
            engine::GameObject* p = game::next_route_point(*routes, 1, switcher);
            EXPECT_EQ(switcher, expected) << rc.points << " points";
            EXPECT_EQ(p, pts->point(expected));
        }
    }
}

TEST_F(CoverRoutes, MissingOrEmptyRouteGivesNoPoint) {
    engine::GameObject& routes_obj = world->create("dest_wand");
    auto* routes = routes_obj.add_component<game::array_class_of_trans>();
    routes->class_of_trans_array = {engine::ObjectRef(&list(0))};
    for (int spawn_id : {0, 1, -1}) {
        int switcher = -1;
        EXPECT_EQ(game::next_route_point(*routes, spawn_id, switcher), nullptr);
        EXPECT_EQ(switcher, -1);
    }
    EXPECT_TRUE(engine::Log::contains("no patrol route for spawn id 1"));
}

TEST_F(CoverRoutes, SceneContentWiresAttackSpotsAndCoverKinds) {
    // As a level carries them: firing positions with their cover kinds and, per spawn id,
    // attack spot lists.
    json pillar = {
        {"type", "target_properties"}, {"is_pillar", true}, {"pillar_new_destination", ref(12)}};
    json wall = {{"type", "target_properties"}, {"is_blocker", true}};
    json positions = json::array(
        {{{"id", 10},
          {"name", "Pillar"},
          {"components", {pillar}},
          {"children", json::array({point(12, "Beside", 2, 0, 0)})}},
         {{"id", 11}, {"name", "Wall"}, {"components", {wall}}},
         {{"id", 20},
          {"name", "Spots0"},
          {"components", {{{"type", "class_of_trans"}, {"trasn", {ref(21), ref(22)}}}}},
          {"children", json::array({point(21, "S0", 5, 0, 5), point(22, "S0b", 6, 0, 6)})}},
         {{"id", 30}, {"name", "Spots1"}, {"components", {{{"type", "class_of_trans"}}}}}});
    add_scene("cover", json::array({{{"name", "DestPos"},
                                     {"tag", "dest_pos"},
                                     {"components",
                                      {{{"type", "dest_positions"},
                                        {"dest_pos", {ref(10), ref(11)}},
                                        {"array_class_of_trans", {ref(20), ref(30)}}}}},
                                     {"children", positions}}}));
    load("cover");
    frames(1);
    auto* dp =
        world->find_with_tag(engine::NameId("dest_pos"))->get_component<game::dest_positions>();
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(dp->pos_free_lock_fired, std::vector<bool>(2, false));

    engine::GameObject* spot = dp->attack_spot(0);
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->name(), "S0");
    EXPECT_EQ(dp->attack_spot(0), spot);  // every soldier of spawn id 0 runs there
    EXPECT_EQ(dp->attack_spot(1), nullptr);
    EXPECT_EQ(dp->attack_spot(2), nullptr);
    EXPECT_TRUE(engine::Log::contains("no attack spot for spawn id 2"));

    // Handing out both positions: one is a pillar with its firing spot, one a low wall.
    soldier_probe a, b;
    ASSERT_TRUE(dp->get_random_position_for_firing(a, -1));
    ASSERT_TRUE(dp->get_random_position_for_firing(b, -1));
    std::set<std::pair<bool, bool>> kinds;
    for (soldier_probe* s : {&a, &b}) {
        auto* tp = s->point->get_component<game::target_properties>();
        ASSERT_NE(tp, nullptr);
        kinds.insert({tp->is_blocker, tp->is_pillar});
        if (tp->is_pillar) {
            ASSERT_NE(tp->get_pillar_new_destination(), nullptr);
            EXPECT_EQ(tp->get_pillar_new_destination()->name(), "Beside");
        } else {
            EXPECT_EQ(tp->get_pillar_new_destination(), nullptr);
        }
    }
    EXPECT_EQ(kinds, (std::set<std::pair<bool, bool>>{{true, false}, {false, true}}));
}

}  // namespace
}  // namespace gametest
