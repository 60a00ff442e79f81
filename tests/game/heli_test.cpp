// Helicopters: their health and destruction, the approach to the route, the placements and
// the flight model.

#include <algorithm>
#include <string>
#include <vector>

#include "game/core/game_starter.h"
#include "game/core/names.h"
#include "game/vehicles/heli_controller.h"
#include "game/vehicles/heli_mov.h"
#include "game/vehicles/heli_movement.h"
#include "game/vehicles/heli_orientation.h"
#include "game/vehicles/humvee_controller.h"
#include "game_fixture.h"
#include "platform/app/engine_systems.h"
#include "platform/nav/nav_cache.h"
#include "platform/physics/physics.h"
#include "platform/ui/text.h"

namespace gametest {
namespace {

using engine::GameObject;
using engine::Vec3;
using game::GameManager;
using game::heli_controller;

// Notes each "damage_is" and blast cue its object takes.
class heli_probe : public engine::Component {
  public:
    // These lists hold the messages in arrival order, so comparing a whole list with one expected
    // value checks the amount and also that nothing else arrived.
    std::vector<int> damage;
    int blasts = 0;
    void damage_is(int amount) { damage.push_back(amount); }
    void building_blast_sound() { ++blasts; }
    // The names given here are the ones `send_message` uses to find a method, so they must match
    // the message names exactly. `SetUp` registers the type before a test adds the component.
    static void reflect(engine::Reflect<heli_probe>& r) {
        r.on<&heli_probe::damage_is>("damage_is");
        r.on<&heli_probe::building_blast_sound>("building_blast_sound");
    }
};

class Heli : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::register_types<heli_probe>();
        // The systems are built from `*world`, so this has to come after the base `SetUp`;
        // `TearDown` goes the other way and lets them go before the base fixture takes down its
        // own things.
        systems = std::make_unique<engine::EngineSystems>(*world, true);
        // This is the broken model that `heli()` gives its destructible. It has one child with a
        // collider and a rigidbody, which is enough for the destruction test to find live pieces.
        add_template("t_wreck",
                     {{"name", "Wreck"},
                      {"children",
                       json::array({{{"name", "Piece"},
                                     {"components", json::array({{{"type", "BoxCollider"}},
                                                                 {{"type", "Rigidbody"}}})}}})}});
    }
    void TearDown() override {
        systems.reset();
        GameTest::TearDown();
    }

    // A helicopter with a model part, a destructible and `riders` probe riders.
    heli_controller& heli(int riders = 1, bool destructible = true, GameObject* parent = nullptr) {
        // The object is built completely before a frame runs. Tests rely on that gap: they can
        // alter riders or send messages before the controller has started, and call `frames(1)`
        // when they need it started.
        GameObject& h = world->create("Heli", parent);
        h.set_tag("metal");
        world->create("Model", &h);
        if (destructible) {
            auto* d = h.add_component<engine::Destructible>();
            d->broken = templ("t_wreck");
        }
        auto* c = h.add_component<heli_controller>();
        for (int i = 0; i < riders; ++i) {
            GameObject& r = world->create("Rider" + std::to_string(i), &h);
            // The probe pointers pile up over calls to `heli()`, so an index here matches the one
            // in `enemy_in_tower` only for the first helicopter of a test. A pointer must not be
            // read once its rider is destroyed.
            rider_probes.push_back(r.add_component<heli_probe>());
            c->enemy_in_tower.push_back(r.ref());
        }
        return *c;
    }

    std::unique_ptr<engine::EngineSystems> systems;
    std::vector<heli_probe*> rider_probes;
};

// The expected values fit a starting health of 999 with each hit cut to a whole number. Nine hits
// of 100 leave 99 and the tenth gives -1; 500 and 499.9 count as 500 and 499, leaving 0, so the
// last 1 is what kills.
TEST_F(Heli, HealthGoesBelowZeroOnlyOnTheKillingHit) {
    struct Case {
        std::vector<float> hits;  // as the player's bullets send them
        int destroyed_on;         // index of the killing hit, -1 for none
        int health_after;
    };
    const Case cases[] = {
        {std::vector<float>(9, 100), -1, 99},
        {std::vector<float>(10, 100), 9, -1},
        {{1000}, 0, -1},
        {{5001}, 0, -4002},
        {{999}, -1, 0},  // exactly 0 still flies
        {{999, 1}, 1, -1},
        {{500, 499.9f, 1}, 2, -1},  // a fraction is dropped
    };
    for (const Case& c : cases) {
        // Each case gets a new helicopter without riders, since health and `is_destroyed` would
        // otherwise carry over from the case before.
        heli_controller& h = heli(0);
        frames(1);
        for (std::size_t i = 0; i < c.hits.size(); ++i) {
            h.game_object().send_message(game::msg::damage_is, c.hits[i]);
            // The flag must be false before the killing index and stay true from it on. With ten
            // hits of 100, indices 0 to 8 expect false and 9 expects true; an index of -1 expects
            // false throughout.
            EXPECT_EQ(h.is_destroyed, c.destroyed_on >= 0 && static_cast<int>(i) >= c.destroyed_on)
                << "hit " << i << " of case " << c.hits.size();
        }
        if (c.destroyed_on < 0) {
            EXPECT_EQ(h.total_health, c.health_after);
        }
        // The survivors have to be removed too, and the extra frame lets the destruction finish
        // before the next case creates its own "Heli".
        world->destroy(h.game_object());
        frames(1);
    }
}

TEST_F(Heli, DestructionHappensOnceAndTellsEveryoneOnce) {
    // The cue is linked to the helicopter by nothing but its tag, so the tag set on the next line
    // is what lets the blast message reach it.
    heli_probe* cue = world->create("Cue").add_component<heli_probe>();
    cue->game_object().set_tag("interactive_sound");
    heli_controller& h = heli(2);
    frames(1);
    EXPECT_EQ(h.enemy_count, 2);
    // The rider is destroyed after the controller has started and counted two, so the list still
    // holds a reference to an object that is gone when the helicopter falls.
    world->destroy(*h.enemy_in_tower[1].get());  // a rider already gone is skipped
    frames(1);
    GameObject& self = h.game_object();
    // The reference is taken while the object lives because `self` can't be used once the wreck is
    // removed, whereas an `ObjectRef` can still be asked whether its object is alive.
    const engine::ObjectRef wreck = self.ref();
    // One hit of 1000 takes health from 999 to -1. The three hits that follow land on a helicopter
    // already destroyed and must not raise the counter, tell the riders again or repeat the blast.
    self.send_message(game::msg::damage_is, 1000.0f);
    for (int i = 0; i < 3; ++i)
        self.send_message(game::msg::damage_is, 100);

    // The counter is static and shared by every helicopter, so an expected value of 1 depends on
    // it being zero when the test begins.
    EXPECT_EQ(GameManager::heli_destroyed, 1);
    EXPECT_EQ(rider_probes[0]->damage, std::vector<int>{1000});
    EXPECT_EQ(cue->blasts, 1);
    // The "metal" tag set by `heli()` is dropped at destruction, so a lookup by that tag no longer
    // finds the wreck while it waits to be removed.
    EXPECT_TRUE(self.compare_tag("Untagged"));
    auto* d = self.get_component<engine::Destructible>();
    EXPECT_TRUE(d->is_broken());
    EXPECT_TRUE(d->pieces().alive());
    EXPECT_FALSE(self.find_child("Model")->active_self());
    // The wreck goes once its pieces have had their time.
    frames(static_cast<int>(d->pieces_lifetime * 60) + 5);
    // By now the wait of `pieces_lifetime` seconds at 60 frames each, plus five spare frames, is
    // over. `self` and `d` belong to the removed object, so only the reference is read.
    EXPECT_FALSE(wreck.alive());
}

// A rider listed in the content but not there when the helicopter starts is one log line;
// the helicopter fights and falls as usual, telling the riders that are there.
TEST_F(Heli, ARiderMissingAtStartIsLoggedOnceAndSkipped) {
    heli_controller& h = heli(2);
    // Removal has to be immediate and come before the first frame, so that the controller already
    // finds a dead reference when it starts. The test above removes its rider after the start
    // instead.
    world->destroy_immediate(*h.enemy_in_tower[0].get());
    // Thirty frames, not one, show that the line isn't written again on each update. The second
    // count at the end of the test shows the same for the pass over the riders at destruction.
    frames(30);
    EXPECT_EQ(engine::Log::count("lists a rider that is not there"), 1u);
    h.game_object().send_message(game::msg::damage_is, 1000.0f);
    frames(1);
    EXPECT_TRUE(h.is_destroyed);
    EXPECT_EQ(GameManager::heli_destroyed, 1);
    EXPECT_EQ(rider_probes[1]->damage, std::vector<int>{1000});
    EXPECT_EQ(engine::Log::count("lists a rider that is not there"), 1u);
}

TEST_F(Heli, WithoutRidersOrDestructibleItIsStillDestroyed) {
    heli_controller& h = heli(0, false);
    frames(1);
    h.damage_is(1000);
    EXPECT_TRUE(h.is_destroyed);
    EXPECT_EQ(GameManager::heli_destroyed, 1);
    EXPECT_EQ(engine::Log::count("has no destructible model"), 1u);
    // The repeated hit must stop at the destroyed check; if it ran the destruction again, the
    // missing model would be logged a second time.
    h.damage_is(1000);
    EXPECT_EQ(engine::Log::count("has no destructible model"), 1u);
}

TEST_F(Heli, AParentGoesWithTheHelicopter) {
    GameObject& carrier = world->create("Carrier");
    heli_controller& h = heli(1, true, &carrier);
    frames(1);
    // The parent is watched through a reference because it is expected to be gone one frame after
    // the hit, without the wait for the pieces that a helicopter with no parent gets.
    const engine::ObjectRef gone = carrier.ref();
    h.damage_is(2000);
    frames(1);
    EXPECT_FALSE(gone.alive());
}

TEST_F(Heli, SpawnIdIsKept) {
    heli_controller& h = heli(0);
    h.game_object().send_message(game::msg::my_spawn_id, 3);
    // The helicopter accepts the explode message but isn't brought down by it; in these tests only
    // damage sets `is_destroyed`. Both messages are sent before a frame has run.
    h.game_object().send_message(game::msg::explode);
    EXPECT_EQ(h.my_pos_id, 3);
    EXPECT_FALSE(h.is_destroyed);
}

// ---- the approach ----

class HeliApproach : public Heli {
  protected:
    // The route container at the origin with points under it.
    GameObject& route(const std::vector<Vec3>& points) {
        // The container is found by its tag and its children are flown in the order they are
        // created, so `points[0]` becomes "P0". It must exist before the flyer's first frame.
        GameObject& r = world->create("Route");
        r.set_tag("heli_wandering_pos");
        for (std::size_t i = 0; i < points.size(); ++i) {
            GameObject& p = world->create("P" + std::to_string(i), &r);
            p.transform().set_position(points[i]);
        }
        return r;
    }
    game::heli_movement& flyer(Vec3 at) {
        // Only the movement component is added, with no route follower beside it. That is why the
        // handover in the next test ends in a log line. Callers set speed and way points before
        // the first frame.
        GameObject& h = world->create("Heli");
        h.transform().set_position(at);
        return *h.add_component<game::heli_movement>();
    }
};

TEST_F(HeliApproach, FliesStraightToTheFirstPointWithoutOvershootingAndHandsOver) {
    route({{0, 30, 0}, {50, 30, 50}});
    // 1 unit in 1/60 s: 12.5 units to go, the 13th frame arrives, the 15th tests it.
    game::heli_movement& m = flyer({0, 30, 12.5f});
    m.speed = 60;
    frames(1);
    // Two points give three entries in the list, yet the target is "P0", so an index into
    // `way_points` isn't the same as a point's number.
    EXPECT_EQ(m.way_points.size(), 3u);
    EXPECT_EQ(m.target_transform.get()->name(), "P0");
    // Twelve frames bring z from 12.5 to 0.5, and a full thirteenth step would end at -0.5.
    // Requiring z to stay at or above 0 proves that the last step is cut to the distance left.
    for (int f = 2; f <= 14; ++f) {
        frames(1);
        const Vec3 p = m.transform().position();
        EXPECT_GE(p.z, 0.0f) << "frame " << f;
        EXPECT_FALSE(m.reached) << "frame " << f;
    }
    EXPECT_NEAR(m.transform().position().z, 0.0f, 1e-5f);
    frames(1);
    EXPECT_TRUE(m.reached);
    // The component switches itself off on arrival, so it no longer steers the craft after the
    // handover.
    EXPECT_FALSE(m.enabled());
    EXPECT_EQ(engine::Log::count("has no route follower"), 1u);
}

TEST_F(HeliApproach, EditorListServesWhenTheLevelHasNoRouteAndAnEmptyRouteHolds) {
    GameObject& a = world->create("A");
    GameObject& b = world->create("B");
    b.transform().set_position({10, 0, 0});
    game::heli_movement& m = flyer({});
    m.speed = 6;
    // The craft starts exactly on A, so any movement along x has to be toward B. At speed 6 it
    // covers 0.1 units a frame, at most 1 unit in ten frames, and 0.5 leaves room for the frames
    // spent starting.
    m.way_points = {a.ref(), b.ref()};
    frames(10);
    EXPECT_GT(m.transform().position().x, 0.5f);

    // A route without points differs from no route at all: `still` finds the container, gets no
    // target from it, and must hold its place and log once over the ten frames.
    route({});
    game::heli_movement& still = flyer({5, 5, 5});
    frames(10);
    EXPECT_NEAR(engine::distance(still.transform().position(), {5, 5, 5}), 0.0f, 1e-5f);
    EXPECT_EQ(engine::Log::count("has no route point"), 1u);
}

// ---- placements ----

TEST_F(Heli, PlacementsRunOnceAtStart) {
    // The tagged objects are all made before the first frame, because the components look them up
    // when they start.
    GameObject& looking = world->create("LookingPos");
    looking.set_tag("lookingpos");
    looking.transform().set_rotation(engine::Quat::euler(0, 90, 0));
    GameObject& look = world->create("Look");
    look.set_tag("look");
    look.transform().set_position({10, 0, 0});
    GameObject& ride = world->create("PlayerHeli");
    ride.set_tag("player_heli");
    ride.transform().set_position({0, 20, 0});

    GameObject& a = world->create("A");
    a.transform().set_rotation(engine::Quat::euler(10, 20, 30));
    a.add_component<game::heli_static_movement>();
    GameObject& b = world->create("B");
    b.add_component<game::heli_to_look>();
    GameObject& c = world->create("C");
    c.add_component<game::lookat>();
    GameObject& d = world->create("D");
    d.transform().set_position({1, 2, 3});
    d.add_component<game::go_into_heli>();
    frames(1);

    // A loses its whole tilt and B takes the 90 degree heading of "LookingPos". C, at the origin,
    // turns to face "Look" at x = 10, so its forward vector becomes (1, 0, 0).
    EXPECT_NEAR(a.transform().rotation().euler_angles().length(), 0.0f, 1e-3f);
    EXPECT_NEAR(b.transform().rotation().euler_angles().y, 90.0f, 1e-3f);
    const Vec3 fwd = c.transform().rotation() * Vec3::forward();
    EXPECT_NEAR(fwd.x, 1.0f, 1e-4f);
    EXPECT_EQ(d.parent(), &ride);
    // D becomes a child of the ride at height 20 but keeps its world position of (1, 2, 3), so its
    // local offset has to absorb the difference.
    EXPECT_NEAR(engine::distance(d.transform().position(), {1, 2, 3}), 0.0f, 1e-4f);
}

TEST_F(Heli, PlacementsWithoutTheirTaggedObjectsAreLoggedAndSkipped) {
    GameObject& b = world->create("B");
    b.add_component<game::heli_to_look>();
    b.add_component<game::lookat>();
    b.add_component<game::go_into_heli>();
    // Each of the three components logs its own missing tag once. The second frame would raise the
    // count above 3 if they looked again on every update.
    frames(2);
    EXPECT_EQ(b.parent(), nullptr);
    EXPECT_EQ(engine::Log::count("no object tagged"), 3u);
}

// The player carries the get-in on every level, and only a level with a ride has the
// helicopter: without one it is told once a run, not at every level; a get-in that is not
// the player's is told each time, and the player's gets in where there is a ride.
TEST_F(Heli, ThePlayersGetInWithoutARideIsToldOnceARun) {
    const char* line = "no object tagged \"player_heli\"";
    for (int level = 0; level < 3; ++level) {
        GameObject& player = world->create("Player");
        // `optional` is set after the component is added but before the frame in which it starts,
        // and it marks this get-in as the player's.
        player.add_component<game::go_into_heli>()->optional = true;
        frames(1);
        EXPECT_EQ(player.parent(), nullptr);
        world->destroy_immediate(player);
    }
    // The line is written once a run, not once a test, so an earlier test in the same process may
    // have used it up. Both 0 and 1 are right, and the later checks count from `before`.
    EXPECT_LE(engine::Log::count(line), 1u);
    const std::size_t before = engine::Log::count(line);
    for (int i = 0; i < 2; ++i) {
        world->create("Gunner").add_component<game::go_into_heli>();
        frames(1);
    }
    EXPECT_EQ(engine::Log::count(line), before + 2);

    GameObject& ride = world->create("Ride");
    ride.set_tag("player_heli");
    GameObject& player = world->create("Player");
    player.add_component<game::go_into_heli>()->optional = true;
    frames(1);
    EXPECT_EQ(player.parent(), &ride);
    EXPECT_EQ(engine::Log::count(line), before + 2);
}

// ---- the flight model ----

class HeliFlight : public Heli {
  protected:
    // The collider and rigidbody are added before `heli_mov`, and the engine force is set before a
    // frame runs. Turning gravity off, with an engine force of 0, leaves the pilot's input as the
    // only thing that can move the craft.
    game::heli_mov& craft(Vec3 at, float engine_force, bool gravity = true) {
        GameObject& h = world->create("PlayerHelicopter");
        h.transform().set_position(at);
        h.add_component<engine::BoxCollider>();
        auto* rb = h.add_component<engine::Rigidbody>();
        rb->set_mass(2);
        rb->set_drag(1);
        rb->set_use_gravity(gravity);
        auto* m = h.add_component<game::heli_mov>();
        m->set_EngineForce(engine_force);
        return *m;
    }
    engine::Rigidbody& body(game::heli_mov& m) {
        return *m.game_object().get_component<engine::Rigidbody>();
    }
};

TEST_F(HeliFlight, EngineForceLabelShowsTheWholeNumber) {
    GameObject& label = world->create("Label");
    auto* text = label.add_component<engine::Text>();
    game::heli_mov& m = craft({}, 0);
    // The label is attached after `craft()` has already set a force of 0, so the setter has to
    // work without a label as well.
    m.engine_force_text = label.ref();
    const std::pair<float, const char*> cases[] = {{37.8f, "Engine value [ 37 ] "},
                                                   {-2.5f, "Engine value [ -2 ] "},
                                                   {0, "Engine value [ 0 ] "}};
    for (const auto& [value, shown] : cases) {
        // The message name reaches the property's setter, which writes the label at once, with no
        // frame needed. The text is cut toward zero, so 37.8 shows 37 and -2.5 shows -2, while the
        // property keeps the full value.
        m.game_object().send_message("EngineForce", value);
        EXPECT_EQ(text->text(), shown);
        EXPECT_FLOAT_EQ(m.EngineForce(), value);
    }
}

TEST_F(HeliFlight, LiftFadesWithHeightSoTheCraftSettlesWhereItBalancesGravity) {
    // 20 (1 - h / 100) = 9.81 at h = 50.95.
    game::heli_mov& m = craft({0, 1, 0}, 20);
    // Forty simulated seconds give the climb time to die down, since the craft approaches the
    // balance height gradually.
    frames(60 * 40);
    EXPECT_NEAR(m.transform().position().y, 50.95f, 1.5f);
    // Nothing at EffectiveHeight and above: it sinks.
    game::heli_mov& high = craft({50, 150, 0}, 20);
    // With no lift and a drag of 1, one second of falling covers about 9.81 × 0.37 = 3.6 units,
    // from 150 to roughly 146.4, well under the limit of 148.
    frames(60);
    EXPECT_LT(high.transform().position().y, 148.0f);
}

TEST_F(HeliFlight, ForwardInputThrustsAlongTheNoseBackwardGivesNone) {
    game::heli_mov& m = craft({0, 40, 0}, 0, false);
    // One frame lets the component start before the test lifts `IsOnGround` and writes the input
    // straight into `hMove`, whose y is the forward axis.
    frames(1);
    m.IsOnGround = false;
    m.hMove = {0, 1, 0};
    frames(60);
    EXPECT_GT(body(m).velocity().z, 2.0f);
    EXPECT_NEAR(body(m).velocity().x, 0.0f, 0.5f);

    game::heli_mov& back = craft({30, 40, 0}, 0, false);
    frames(1);
    back.IsOnGround = false;
    back.hMove = {0, -1, 0};
    frames(60);
    EXPECT_NEAR(body(back).velocity().length(), 0.0f, 1e-3f);
}

TEST_F(HeliFlight, HardTurnRaisesTurnForceUntilReleasedAndOnGroundNothingMoves) {
    game::heli_mov& m = craft({0, 40, 0}, 0, false);
    frames(1);
    m.IsOnGround = false;
    // Full deflection raises `TurnForce` to the hard-turn value, and half deflection has to bring
    // it back to 3. Without that return, one sharp turn would leave every later turn stronger.
    m.right_left_values(1);
    frames(5);
    EXPECT_FLOAT_EQ(m.TurnForce, game::heli_mov::kHardTurnForce);
    EXPECT_GT(body(m).angular_velocity().y, 0.1f);
    EXPECT_GT(m.hTilt.x, 0.0f);  // rolling into the turn
    m.right_left_values(0.5f);
    frames(2);
    EXPECT_FLOAT_EQ(m.TurnForce, 3.0f);

    game::heli_mov& parked = craft({20, 40, 0}, 0, false);
    frames(1);
    // `IsOnGround` is left as it was for this craft, so both inputs must be ignored: no turn
    // builds up and no speed is gained in thirty frames.
    parked.right_left_values(1);
    parked.forward_backward_values(1);
    frames(30);
    EXPECT_FLOAT_EQ(parked.hTurn, 0.0f);
    EXPECT_NEAR(body(parked).velocity().length(), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// The shipped level 2: the soldiers are shot, the helicopter comes in after the first wave,
// flies to its route and ten bullets bring it down; with its humvee blown up once it has
// stopped, the level is then won.
TEST_F(Heli, ShippedLevelWithAHelicopterIsWonByShootingItDown) {
    scenes().set_content_dir("content");
    engine::NavMeshCache::set_directory("");
    // The level number is static and the load reads no argument for it, so it has to be set before
    // `load`.
    game::GameManager::level_no = 3;  // the first level with a helicopter
    load("assult_scene");
    frames(1);
    world->find_object_of_type<game::game_starter>()->start_the_game();
    auto* manager = world->find_object_of_type<GameManager>();
    ASSERT_NE(manager, nullptr);
    bool heli_seen = false;
    // The loop allows 120 simulated seconds and stops as soon as the game ends, so a level that
    // can't be won fails in the checks below instead of hanging.
    for (int f = 0; f < 60 * 120 && !manager->is_game_ended(); ++f) {
        frames(1);
        // Soldiers are looked up again each frame because later waves bring new ones.
        for (GameObject* s : all_tagged("enemy_soldier"))
            s->send_message(game::msg::damage_is, 150.0f);
        for (auto* humvee : world->find_objects_of_type<game::humvee_controller>()) {
            if (humvee->stopping_distance > 0 && !humvee->is_moving && !humvee->is_destroyed)
                humvee->game_object().send_message(game::msg::explode);
        }
        // The helicopter arrives partway through and is later removed, so it is searched for each
        // frame and no pointer to it is kept.
        if (auto* h = world->find_object_of_type<heli_controller>()) {
            heli_seen = true;
            auto* m = h->game_object().get_component<game::heli_movement>();
            // Damage waits until the approach is over. Ten hits of 100 are just enough against 999
            // health, and the destroyed check keeps the volley from being repeated on the wreck.
            if (m && m->reached && !h->is_destroyed) {
                for (int i = 0; i < 10; ++i)
                    h->game_object().send_message(game::msg::damage_is, 100.0f);
            }
        }
    }
    // Without this check the test could pass on a level that was won with no helicopter in it.
    EXPECT_TRUE(heli_seen);
    EXPECT_EQ(GameManager::heli_destroyed, 1);
    EXPECT_EQ(GameManager::humvee_destroyed, manager->max_humvee);
    EXPECT_TRUE(manager->is_game_ended());
    EXPECT_TRUE(manager->is_game_status);
}

// The shipped gunship flies its route in a loop once its approach is over: it leaves the first
// route point, goes round the level's route (never off into the distance) and reveals nobody.
TEST_F(Heli, ShippedGunshipFliesItsRouteAfterTheApproach) {
    scenes().set_content_dir("content");
    engine::NavMeshCache::set_directory("");
    game::GameManager::level_no = 3;  // the first level with a helicopter
    load("assult_scene");
    frames(1);
    world->find_object_of_type<game::game_starter>()->start_the_game();
    auto* manager = world->find_object_of_type<GameManager>();
    ASSERT_NE(manager, nullptr);
    GameObject* route = world->find_with_tag(game::tag::heli_wandering_pos);
    ASSERT_NE(route, nullptr);
    std::vector<Vec3> points;
    for (GameObject* p : route->children())
        points.push_back(p->transform().position());
    ASSERT_GE(points.size(), 2u);

    bool reached = false;
    Vec3 handed_over_at;
    float farthest = 0, off_route = 0;
    int reached_frame = 0;
    for (int f = 0; f < 60 * 150 && !manager->is_game_ended(); ++f) {
        frames(1);
        // Only soldiers without a parent are shot, unlike in the test above, so those attached to
        // another object stay alive while the flight is watched.
        for (GameObject* s : all_tagged("enemy_soldier"))
            if (s->parent() == nullptr) s->send_message(game::msg::damage_is, 150.0f);
        auto* h = world->find_object_of_type<heli_controller>();
        if (!h) continue;
        auto* m = h->game_object().get_component<game::heli_movement>();
        const Vec3 at = h->transform().position();
        // This runs once, on the first frame that shows the approach finished, and fixes the place
        // and frame that the later measurements count from.
        if (!reached && m && m->reached) {
            reached = true;
            handed_over_at = at;
            reached_frame = f;
        }
        if (!reached) continue;
        farthest = std::max(farthest, engine::distance(at, handed_over_at));
        // The start value is larger than any distance in the level, so the first point always
        // replaces it.
        float nearest = 1e9f;
        for (const Vec3& p : points)
            nearest = std::min(nearest, engine::distance(at, p));
        // This keeps the worst frame's distance to the closest route point, not to the line
        // between points. Halfway between two points 60 units apart it reads 30, so the limit of
        // 40 has to allow for the gaps.
        off_route = std::max(off_route, nearest);
        if (f - reached_frame > 60 * 40) break;  // forty seconds on the route
    }
    ASSERT_TRUE(reached) << "the gunship never finished its approach";
    // The two limits work together: the first fails if the gunship hovers where it was handed
    // over, the second if it flies away from the route.
    EXPECT_GT(farthest, 50.0f);
    EXPECT_LT(off_route, 40.0f);
    EXPECT_EQ(engine::Log::count("has no route follower"), 0u);
}

}  // namespace
}  // namespace gametest
