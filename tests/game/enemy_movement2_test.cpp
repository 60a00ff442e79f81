// Patrolling and tower soldiers: the route walk with its idles, the alarm and hit reactions
// and the hand-over to the attack behaviour, the tower soldiers' own alarm paths, and the
// pause for the golden bullet. The animator runs a small machine with short states, wired
// the way the soldiers' own machine is.

#include <string>
#include <type_traits>
#include <vector>

#include "damage_fixture.h"
#include "game/enemies/array_class_of_trans.h"
#include "game/enemies/class_of_trans.h"
#include "game/enemies/enemy_movement2.h"
#include "platform/anim/animator.h"
#include "platform/anim/clip_library.h"

namespace gametest {
namespace {

using game::enemy_movement2;
using game::golden_effect_controller;

// Stands in for the attack behaviour the soldier is handed to (named through the movement's
// `attack_type`, so the real attack behaviours may be linked in beside it).
class patrol_attack_probe : public engine::Component {
  public:
    int spawn_id = -100;
    int calls = 0;
    void my_spawn_id(int id) {
        spawn_id = id;
        ++calls;
    }
    static void reflect(engine::Reflect<patrol_attack_probe>& r) {
        r.on<&patrol_attack_probe::my_spawn_id>("my_spawn_id");
    }
};

// Walk and idle switch on "mover_speed"; the hit and reaction states come from any state and
// leave by themselves; each waited-for state lasts a few frames.
const char* kPatrolMachine = R"({
  "parameters": [
    {"name": "running", "type": "bool"}, {"name": "being_hit", "type": "bool"},
    {"name": "being_react", "type": "bool"}, {"name": "hide", "type": "bool"},
    {"name": "attack", "type": "bool"}, {"name": "shoot", "type": "bool"},
    {"name": "dead", "type": "bool"}, {"name": "scared_run", "type": "bool"},
    {"name": "mover_speed", "type": "float", "default": 0.1},
    {"name": "rand_idle", "type": "float"}, {"name": "rand_reaction", "type": "float"},
    {"name": "rand_running", "type": "float"} ],
  "states": [
    {"name": "stand", "loop": true}, {"name": "walk", "loop": true},
    {"name": "idle_state", "length": 0.25}, {"name": "hit_state", "length": 0.2},
    {"name": "hit_state_2", "length": 0.2}, {"name": "first_reaction_state", "length": 0.2},
    {"name": "death"} ],
  "default_state": "stand",
  "transitions": [
    {"from": "stand", "to": "walk", "conditions": [{"param": "mover_speed", "greater": 0.15}]},
    {"from": "walk", "to": "idle_state", "conditions": [{"param": "mover_speed", "less": 0.15}]},
    {"from": "idle_state", "to": "stand", "exit_time": 1},
    {"from": "hit_state", "to": "stand", "exit_time": 1},
    {"from": "hit_state_2", "to": "stand", "exit_time": 1},
    {"from": "first_reaction_state", "to": "stand", "exit_time": 1} ],
  "any_state_transitions": [
    {"to": "death", "conditions": [{"param": "dead", "is": true}]},
    {"to": "hit_state", "conditions": [{"param": "being_hit", "is": true},
                                       {"param": "mover_speed", "greater": 0.15}]},
    {"to": "hit_state_2", "conditions": [{"param": "being_hit", "is": true},
                                         {"param": "mover_speed", "less": 0.15}]},
    {"to": "first_reaction_state", "conditions": [{"param": "being_react", "is": true}]} ]
})";

struct Patroller {
    engine::GameObject* root = nullptr;
    game::patrol_movement_base* move = nullptr;
    engine::Animator* anim = nullptr;
    patrol_attack_probe* attack = nullptr;
};

class PatrolMovement : public DamageTest {
  protected:
    void SetUp() override {
        DamageTest::SetUp();
        game::register_patrol_movement_types();
        engine::ClipLibrary::instance().add_source("patrol_movement_test", kPatrolMachine);
    }

    // "dest_wand" with the route of spawn id 2: points 3 units apart along +X.
    void make_route(int points) {
        engine::GameObject& wand = world->create("DestWand");
        wand.set_tag("dest_wand");
        engine::GameObject& route = world->create("Route2", &wand);
        auto* list = route.add_component<game::class_of_trans>();
        for (int i = 0; i < points; ++i) {
            engine::GameObject& p = world->create("P" + std::to_string(i), &route);
            p.transform().set_position({3.0f * static_cast<float>(i + 1), 0, 0});
            list->trasn.push_back(&p);
        }
        auto* routes = wand.add_component<game::array_class_of_trans>();
        routes->class_of_trans_array = {{}, {}, &route};
    }

    // A soldier as the templates build it: movement on the root, the animator on "Model",
    // the attack behaviour present and switched off.
    template <class Movement>
    Patroller make_patroller(engine::GameObject* parent = nullptr) {
        Patroller p;
        TestSoldier s = make_soldier();
        p.root = s.root;
        if (parent) p.root->set_parent(parent, false);
        engine::GameObject& model = world->create("Model", p.root);
        p.anim = model.add_component<engine::Animator>();
        p.anim->controller = "patrol_movement_test";
        p.attack = p.root->add_component<patrol_attack_probe>();
        p.attack->set_enabled(false);
        auto* m = p.root->add_component<Movement>();
        m->attack_type = "patrol_attack_probe";
        if constexpr (std::is_base_of_v<game::enemy_movement_tower, Movement>)
            m->tower_attack_type = "patrol_attack_probe";
        m->my_spawn_id(2);
        p.move = m;
        return p;
    }

    std::string state(const Patroller& p) const { return p.anim->current_state_info().name.str(); }

    // Runs frames until `done` holds (false if it never does).
    template <class Pred>
    bool run_until(Pred done, int max_frames = 200) {
        for (int i = 0; i < max_frames; ++i) {
            if (done()) return true;
            world->step(1.0f / 60);
        }
        return done();
    }

    // Runs until the soldier has been handed over, noting the waited-for states it plays.
    std::vector<std::string> reactions_until_hand_over(const Patroller& p) {
        std::vector<std::string> seen;
        run_until([&] {
            std::string s = state(p);
            if ((s == "hit_state" || s == "hit_state_2" || s == "first_reaction_state") &&
                (seen.empty() || seen.back() != s))
                seen.push_back(s);
            return !p.move->enabled();
        });
        return seen;
    }

    void expect_handed_over(const Patroller& p) {
        EXPECT_FALSE(p.move->enabled());
        EXPECT_TRUE(p.attack->enabled());
        EXPECT_EQ(p.attack->calls, 1);
        EXPECT_EQ(p.attack->spawn_id, 2);
    }
};

TEST_F(PatrolMovement, WalksItsRouteInOrderAndIdlesAtEveryPoint) {
    make_route(3);
    Patroller p = make_patroller<enemy_movement2>();
    std::vector<std::string> trail;  // targets taken and idles played, in order
    std::string last_state;
    engine::GameObject* last_target = nullptr;
    run_until(
        [&] {
            engine::GameObject* t = p.move->target_transform.get();
            if (t && t != last_target) {
                trail.push_back(t->name());
                last_target = t;
            }
            std::string s = state(p);
            if (s == "idle_state" && last_state != s && last_target) {
                trail.push_back("idle");
                EXPECT_NEAR(engine::distance(p.root->transform().position(),
                                             last_target->transform().position()),
                            0.0f, 1e-4f);
            }
            last_state = s;
            return trail.size() == 7;
        },
        600);
    EXPECT_EQ(trail, (std::vector<std::string>{"P0", "idle", "P1", "idle", "P2", "idle", "P0"}));
    EXPECT_TRUE(p.move->enabled());
    EXPECT_FALSE(p.attack->enabled());
    // Walking toward P0 from P2 faces back along -X.
    world->step(1.0f / 60);
    EXPECT_LT(p.root->transform().forward().x, -0.99f);
}

TEST_F(PatrolMovement, SoldierWithoutRouteStandsAndSaysWhy) {
    Patroller p = make_patroller<enemy_movement2>();
    run_until([] { return false; }, 30);
    EXPECT_FALSE(p.move->is_normal_moving);
    EXPECT_TRUE(engine::Log::contains("no patrol routes"));
    // The alarm still reaches it: a standing soldier goes straight to its attack.
    p.move->start_action();
    expect_handed_over(p);
}

TEST_F(PatrolMovement, AlarmWhileIdlingHandsOverInTheSameCall) {
    make_route(3);
    Patroller p = make_patroller<enemy_movement2>();
    ASSERT_TRUE(run_until([&] { return state(p) == "idle_state"; }));
    p.move->start_action();
    expect_handed_over(p);
    EXPECT_TRUE(p.anim->get_bool("running"));
    EXPECT_FLOAT_EQ(p.anim->get_float("mover_speed"), 0.2f);

    // Messages still reach the disabled movement; they no longer steer the soldier.
    p.root->send_message("request_for_next_pos");
    p.root->send_message("start_action");
    EXPECT_FALSE(p.move->is_normal_moving);
    EXPECT_EQ(p.attack->calls, 1);
}

TEST_F(PatrolMovement, AlarmWhileWalkingPlaysTheReactionFirst) {
    make_route(3);
    Patroller p = make_patroller<enemy_movement2>();
    ASSERT_TRUE(run_until([&] { return state(p) == "walk"; }));
    p.move->start_action();
    EXPECT_TRUE(p.move->enabled());
    EXPECT_FALSE(p.attack->enabled());
    EXPECT_TRUE(p.anim->get_bool("being_react"));
    const engine::Vec3 stopped = p.root->transform().position();

    EXPECT_EQ(reactions_until_hand_over(p), std::vector<std::string>{"first_reaction_state"});
    expect_handed_over(p);
    EXPECT_FALSE(p.anim->get_bool("being_react"));
    EXPECT_NEAR(engine::distance(p.root->transform().position(), stopped), 0.0f, 1e-5f);
}

struct HitCase {
    const char* name;
    const char* hit_in;  // the state the soldier is hit in
    std::vector<std::string> reactions;
};

class PatrolHit : public PatrolMovement, public ::testing::WithParamInterface<HitCase> {};

TEST_P(PatrolHit, PlaysItsHitReactionsThenHandsOverAndIgnoresAlarms) {
    make_route(3);
    Patroller p = make_patroller<enemy_movement2>();
    ASSERT_TRUE(run_until([&] { return state(p) == GetParam().hit_in; }));
    p.move->hit_play_2();
    EXPECT_TRUE(p.anim->get_bool("being_hit"));
    EXPECT_FALSE(p.move->is_normal_moving);

    // A hit soldier does not react to the alarm.
    p.move->start_action();
    EXPECT_TRUE(p.move->enabled());
    EXPECT_FALSE(p.anim->get_bool("being_react"));
    EXPECT_FALSE(p.move->is_chukanna);

    EXPECT_EQ(reactions_until_hand_over(p), GetParam().reactions);
    expect_handed_over(p);
    EXPECT_FALSE(p.anim->get_bool("being_hit"));
    EXPECT_FALSE(p.anim->get_bool("being_react"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatrolHit,
    ::testing::Values(HitCase{"walking", "walk", {"hit_state", "first_reaction_state"}},
                      HitCase{"idling", "idle_state", {"hit_state_2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PatrolMovement, HoldsStillDuringTheGoldenBulletAndWalksOnAfterIt) {
    make_route(3);
    Patroller p = make_patroller<enemy_movement2>();
    ASSERT_TRUE(run_until([&] { return state(p) == "walk"; }));
    engine::GameObject* point = p.move->target_transform.get();
    golden_effect_controller::is_golden_bullet = true;
    p.move->stop_movement();
    const engine::Vec3 held = p.root->transform().position();
    run_until([] { return false; }, 60);
    EXPECT_NEAR(engine::distance(p.root->transform().position(), held), 0.0f, 1e-6f);

    golden_effect_controller::is_golden_bullet = false;
    ASSERT_TRUE(run_until([&] { return state(p) == "idle_state"; }));
    EXPECT_EQ(p.move->target_transform.get(), point);
    EXPECT_NEAR(engine::distance(p.root->transform().position(), point->transform().position()),
                0.0f, 1e-4f);
}

TEST_F(PatrolMovement, TowerSoldierLeavesItsTowerAndAttacksOnTheFirstAlarm) {
    // Built the way a level builds it: inside the tower's template, with more of the tower
    // after it.
    add_template("test_tower",
                 {{"name", "Tower"},
                  {"children",
                   {{{"name", "Guard"},
                     {"position", {1, 4, 0}},
                     {"components",
                      {{{"type", "patrol_attack_probe"}, {"enabled", false}},
                       {{"type", "enemy_movement_tower"},
                        {"attack_type", "patrol_attack_probe"},
                        {"tower_attack_type", "patrol_attack_probe"}}}}},
                    {{"name", "Roof"}, {"components", {{{"type", "patrol_attack_probe"}}}}}}}});
    engine::register_types<patrol_attack_probe>();
    engine::GameObject* tower =
        scenes().instantiate("test_tower", {10, 0, 0}, engine::Quat::euler(0, 90, 0));
    ASSERT_NE(tower, nullptr);
    engine::GameObject* guard = tower->find_child("Guard");
    engine::GameObject* roof = tower->find_child("Roof");
    ASSERT_NE(guard, nullptr);
    const engine::Vec3 placed = guard->transform().position();
    world->step(1.0f / 60);
    EXPECT_EQ(guard->parent(), nullptr);
    EXPECT_NEAR(engine::distance(guard->transform().position(), placed), 0.0f, 1e-5f);
    EXPECT_TRUE(roof->active_in_hierarchy());  // the rest of the tower is built as usual

    // The alarm arrives through the damage component, as "start_shooting" does.
    auto* damage = guard->add_component<game::enemy_damage>();
    auto* move = guard->get_component<game::enemy_movement_tower>();
    auto* attack = guard->get_component<patrol_attack_probe>();
    move->my_spawn_id(4);
    damage->start_shooting();
    EXPECT_FALSE(move->enabled());
    EXPECT_TRUE(attack->enabled());
    EXPECT_EQ(attack->spawn_id, 4);

    // Alarmed before its first frame, it still leaves the tower.
    engine::GameObject* second = scenes().instantiate("test_tower", {}, engine::Quat::identity());
    engine::GameObject* early = second->find_child("Guard");
    early->send_message("start_action");
    EXPECT_EQ(early->parent(), nullptr);
    EXPECT_TRUE(early->get_component<patrol_attack_probe>()->enabled());
}

TEST_F(PatrolMovement, IslandSoldierStaysOnItsParentAndTakesOnlyStartAction) {
    engine::GameObject& boat = world->create("Boat");
    boat.transform().set_position({0, 0, 20});
    Patroller p = make_patroller<game::enemy_movement_tower_island>(&boat);
    run_until([] { return false; }, 5);
    EXPECT_EQ(p.root->parent(), &boat);

    p.root->send_message("start_shooting");  // the damage component's alarm path
    EXPECT_TRUE(p.move->enabled());
    EXPECT_FALSE(p.attack->enabled());

    p.root->send_message("start_action");
    expect_handed_over(p);
}

}  // namespace
}  // namespace gametest
