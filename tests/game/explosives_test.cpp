// Explosive barrels and buildings brought down by the player's bullets and rockets, what their
// blast does to the soldiers around them, and the air strike's jet: its run past the player
// and the soldiers it kills one after another.

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "game/core/names.h"
#include "game/enemies/dest_positions.h"
#include "game/player/store_item_controller.h"
#include "game/vehicles/air_strike_movement.h"
#include "game/vehicles/on_barrel_explode.h"
#include "shooting_fixture.h"

namespace gametest {
namespace {

using engine::GameObject;
using engine::Vec3;
using game::air_strike_movement;
using game::on_barrel_explode;

// Length of one frame in seconds; the tests use it to turn times into frame counts and to state
// timing tolerances in frames.
constexpr float kStep = 1.0f / 60;

// Notes, with the game time, every message a soldier or a sound object is sent by a blast.
class blast_probe : public engine::Component {
  public:
    // heard and at grow together in note, so at[i] is the game time at which heard[i] arrived.
    std::vector<std::string> heard;
    std::vector<double> at;
    int music_track = 0;
    // Matches the whole string, so a wound has to be asked for with its figure, as in "damage_is
    // 50".
    int count(const std::string& m) const {
        return static_cast<int>(std::count(heard.begin(), heard.end(), m));
    }
    void note(std::string m) {
        heard.push_back(std::move(m));
        at.push_back(world().time().time);
    }
    void die_with_barrel_explosion() { note("die_with_barrel_explosion"); }
    void die_with_building() { note("die_with_building"); }
    void die_with_air_strike() { note("die_with_air_strike"); }
    // The figure becomes part of the logged text and its fraction is cut off: 50.9 would be noted
    // as "damage_is 50".
    void damage_is(float d) { note("damage_is " + std::to_string(static_cast<int>(d))); }
    void start_shooting() { note("start_shooting"); }
    void barrel_shot_sound() { note("barrel_shot_sound"); }
    void play_request_air_support() { note("play_request_air_support"); }
    // The track stays out of the log text, so heard can be compared without it; a second call
    // overwrites the first track.
    void change_music(int track) {
        note("change_music");
        music_track = track;
    }
    // Messages reach the probe by these names. A handler added above without a line here would not
    // be bound to its message, and a test would see silence instead of a failure to bind.
    static void reflect(engine::Reflect<blast_probe>& r) {
        r.on<&blast_probe::die_with_barrel_explosion>("die_with_barrel_explosion");
        r.on<&blast_probe::die_with_building>("die_with_building");
        r.on<&blast_probe::die_with_air_strike>("die_with_air_strike");
        r.on<&blast_probe::damage_is>("damage_is");
        r.on<&blast_probe::start_shooting>("start_shooting");
        r.on<&blast_probe::barrel_shot_sound>("barrel_shot_sound");
        r.on<&blast_probe::play_request_air_support>("play_request_air_support");
        r.on<&blast_probe::change_music>("change_music");
    }
};

// Fixture for explosives and the jet. Barrels are put together by hand, probes take the place of
// soldiers and sound objects and log what they are sent, and the jet comes through the store
// component, so the stock count and the call are exercised along with the flight.
class Explosives : public ShootTest {
  protected:
    void SetUp() override {
        ShootTest::SetUp();
        engine::register_types<blast_probe>();
        // The tag is what matters here: the tests count and remove debris through tagged and
        // all_tagged.
        add_template("test_debris", json{{"name", "Debris"}, {"tag", "debris"}});
        add_template("test_jet",
                     json{{"name", "Jet"}, {"components", {{{"type", "air_strike_movement"}}}}});
    }

    // A barrel (or building) at `at` whose blow-up leaves one piece of debris per template.
    on_barrel_explode* make_barrel(Vec3 at, bool building = false, int debris = 1) {
        // Health and blast radius keep the component's own defaults; a test that needs another
        // radius sets max_explode_distance on the returned pointer before setting the barrel off.
        GameObject& b = world->create(building ? "Building" : "Barrel");
        b.set_tag("explosion_barrel");
        b.transform().set_position(at);
        add_box(b, "Shell", "explosion_barrel", {0, 0.5f, 0}, {1, 1, 1});
        auto* e = b.add_component<on_barrel_explode>();
        e->is_building = building;
        // The same template is repeated debris times. Zero gives an empty list, which the test of
        // empty lists relies on.
        e->destroy_prefab.assign(static_cast<std::size_t>(debris), templ("test_debris"));
        return e;
    }
    // The soldier has a tag, a position and a probe, but no collider or health, so it outlives a
    // "killing" message and can go on logging whatever follows it.
    blast_probe* probe_soldier(Vec3 at) {
        GameObject& s = world->create("Soldier");
        s.set_tag("enemy_soldier");
        s.transform().set_position(at);
        return s.add_component<blast_probe>();
    }
    // The tag doubles as the object's name. Sound and music messages are caught by giving a probe
    // the tag of the object that would receive them.
    blast_probe* probe(const char* tag) {
        GameObject& o = world->create(tag);
        o.set_tag(tag);
        return o.add_component<blast_probe>();
    }
    // The player's bullet or rocket on its way to the barrel, as the gun sends it.
    void shoot(on_barrel_explode* barrel, bool rocket) {
        // Half a unit up is the height at which make_barrel places the shell box, so the shot
        // heads for the box and not for the object's origin.
        const Vec3 to = barrel->transform().position() + Vec3{0, 0.5f, 0};
        GameObject* b = scenes().instantiate(templ(rocket ? "test_rocket" : "test_bullet"),
                                             to + Vec3{0, 0, -5}, engine::Quat::identity());
        auto* m = b->get_component<game::player_bullet_mover>();
        // Target and target object are filled in by hand because no gun fires here. With damage_is
        // at zero, a change in the barrel's health cannot come from the bullet's own figure.
        m->target = to;
        m->target_object = barrel->game_object().ref();
        m->damage_is = 0;
    }
    GameObject* player_at(Vec3 at) {
        GameObject& p = world->create("Player");
        p.set_tag("Player");
        p.transform().set_position(at);
        return &p;
    }
    // The in-level store calling in the jet, with `stock` air strikes.
    void call_air_strike(int stock) {
        // The stock is stored before the store component exists, so the count is in place from its
        // first frame on.
        prefs().set_int("air_strike_count", stock);
        auto* store = world->create("Store").add_component<game::store_item_controller>();
        store->jet = templ("test_jet");
        // Gives the store a frame of its own before it is asked for the jet. Callers run another
        // frame afterwards before they look at what the jet has set up.
        frames(1);
        store->bombard_enemies();
    }
    // Gives null when no jet is in the world, which is how the empty-stock test tells that none
    // was called.
    air_strike_movement* jet() { return world->find_object_of_type<air_strike_movement>(); }
};

TEST_F(Explosives, BulletsBringABarrelDownAtOnceABuildingAtTheFifthAndRocketsEitherAtOnce) {
    struct Case {
        const char* what;
        bool building;
        int bullets;
        int rockets;
        bool down;
        float health;
    };
    const Case cases[] = {
        {"barrel, one bullet", false, 1, 0, true, 400},
        {"building, four bullets", true, 4, 0, false, 100},
        {"building, five bullets", true, 5, 0, true, 0},
        {"barrel, a rocket", false, 0, 1, true, 500},
        {"building, a rocket", true, 0, 1, true, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter is static and carries over from earlier cases and tests, so the difference
        // is checked and not the total.
        const int before = on_barrel_explode::barrels_exploded;
        on_barrel_explode* barrel = make_barrel({0, 0, 0}, c.building);
        // The raw barrel pointer must not be used once the object is destroyed; the reference can
        // still be asked whether it is alive.
        engine::ObjectRef obj = barrel->game_object().ref();
        for (int i = 0; i < c.bullets; ++i) {
            shoot(barrel, false);
            // Each bullet gets five frames to arrive before the next is sent, so the hits are
            // counted one at a time and not within a single frame.
            frames(5);
        }
        for (int i = 0; i < c.rockets; ++i)
            shoot(barrel, true);
        frames(5);
        if (c.down) {
            EXPECT_FALSE(obj.alive());
        } else {
            ASSERT_TRUE(obj.alive());
            // Reached only by rows whose object stays up, here the building after four bullets
            // with 100 left. The health figures of the other rows are not compared, as their
            // object is gone by then.
            EXPECT_EQ(barrel->health, c.health);
        }
        EXPECT_EQ(tagged("debris"), c.down ? 1u : 0u);
        EXPECT_EQ(on_barrel_explode::barrels_exploded - before, c.down ? 1 : 0);
        // All cases share one world, so debris left here would be counted again by the next case.
        for (GameObject* o : all_tagged("debris"))
            world->destroy_immediate(*o);
        if (obj.alive()) world->destroy_immediate(*obj.get());
    }
}

TEST_F(Explosives, TheBlastKillsInsideOneRadiusWoundsInsideTheOtherAndAlertsEverySoldier) {
    struct Case {
        const char* what;
        bool building;
        float max_distance;
        // Distance from the barrel along z: the soldier is placed at z = 20 + at.
        float at;
        std::vector<std::string> heard;
    };
    // The rows pin down the order and the edges of the checks. With a radius of 10, a soldier at 5
    // is killed and not also wounded, and one at 8 is wounded. At exactly 6, with both radii at 6,
    // neither happens, so both limits are exclusive. The alert has no limit: it is heard even at
    // 100.
    const Case cases[] = {
        {"barrel, close", false, 6, 5, {"die_with_barrel_explosion", "start_shooting"}},
        {"barrel, exactly at both radii", false, 6, 6, {"start_shooting"}},
        {"barrel, wound ring", false, 10, 8, {"damage_is 50", "start_shooting"}},
        {"barrel with a wound ring, close",
         false,
         10,
         5,
         {"die_with_barrel_explosion", "start_shooting"}},
        {"building, close", true, 10, 3, {"die_with_building", "start_shooting"}},
        {"building, wound ring", true, 10, 9.9f, {"damage_is 50", "start_shooting"}},
        {"far away", false, 10, 100, {"start_shooting"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The barrel stands away from the origin, so a distance measured from the wrong point
        // would show: the soldier at 5 units is almost 27 from the origin.
        on_barrel_explode* barrel = make_barrel({10, 0, 20}, c.building);
        barrel->max_explode_distance = c.max_distance;
        blast_probe* soldier = probe_soldier({10, 0, 20 + c.at});
        // The rocket message brings a building down at once as well, so a single send serves both
        // kinds of object.
        barrel->game_object().send_message(game::msg::explode_barrel_rocket);
        // The strike waits a frame, so debris made in the frame is in place first.
        EXPECT_TRUE(soldier->heard.empty());
        frames(1);
        // Comparing the whole log also checks the order, the kill or wound before the alert, and
        // that nothing is sent twice.
        EXPECT_EQ(soldier->heard, c.heard);
        world->destroy_immediate(soldier->game_object());
        for (GameObject* o : all_tagged("debris"))
            world->destroy_immediate(*o);
        // The blown-up object goes a frame after its strike; this frame clears it away before the
        // next case builds a barrel on the same spot.
        frames(1);
    }
}

TEST_F(Explosives, ABlowUpPlaysTheCueChangesTheMusicAndTheObjectGoesAFrameLater) {
    blast_probe* sound = probe("interactive_sound");
    blast_probe* music = probe("ingame_music");
    on_barrel_explode* barrel = make_barrel({3, 0, 4});
    barrel->transform().set_rotation(engine::Quat::euler(0, 45, 0));
    engine::ObjectRef obj = barrel->game_object().ref();
    // Called directly and not by message, so the checks that follow, before any frame has run,
    // show what happens inside the call itself.
    barrel->explode_barrel();
    // The debris is there at once, standing up whatever way the barrel lay.
    ASSERT_EQ(tagged("debris"), 1u);
    const GameObject* debris = all_tagged("debris")[0];
    EXPECT_EQ(debris->transform().position(), (Vec3{3, 0, 4}));
    // The barrel was turned 45 degrees about y, yet its debris has y at 0 and x at 270: a barrel's
    // rotation is not passed on.
    EXPECT_NEAR(debris->transform().euler_angles().x, 270, 1e-3);
    EXPECT_NEAR(debris->transform().euler_angles().y, 0, 1e-3);
    // Sound and music wait for the next frame along with the strike, while the debris is made
    // within the call.
    EXPECT_TRUE(sound->heard.empty());
    frames(1);
    EXPECT_EQ(sound->heard, std::vector<std::string>{"barrel_shot_sound"});
    EXPECT_EQ(music->heard, std::vector<std::string>{"change_music"});
    EXPECT_EQ(music->music_track, 2);
    frames(1);
    EXPECT_FALSE(obj.alive());

    // A building's debris falls its own way.
    on_barrel_explode* building = make_barrel({0, 0, 0}, true);
    building->transform().set_rotation(engine::Quat::euler(0, 30, 0));
    building->explode_barrel_rocket();
    const auto pieces = all_tagged("debris");
    // The first barrel's debris has not been removed, so there are two pieces. Index 1 is taken as
    // the building's, which relies on all_tagged listing objects in the order they were created.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(pieces[1]->transform().euler_angles().y, 30, 1e-3);
}

TEST_F(Explosives, EachTemplateRunsOneStrikeAndAnEmptyListLeavesTheObjectStanding) {
    struct Case {
        const char* what;
        int templates;
        // More than one hit checks that an object already blowing up ignores a second message sent
        // before its strike has run.
        int hits;  // bullets arriving in one frame
        int wounds;
        bool stays;
    };
    const Case cases[] = {
        {"two templates: two strikes", 2, 1, 2, false},
        {"two bullets in the frame: still one blow-up", 1, 2, 1, false},
        {"no templates: nothing happens", 0, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        on_barrel_explode* barrel = make_barrel({0, 0, 0}, false, c.templates);
        // With the radius at 10 and the soldier at 8, each strike leaves one "damage_is 50" in the
        // log, so counting wounds counts strikes: two templates give two.
        barrel->max_explode_distance = 10;
        engine::ObjectRef obj = barrel->game_object().ref();
        blast_probe* soldier = probe_soldier({0, 0, 8});
        for (int i = 0; i < c.hits; ++i)
            barrel->game_object().send_message(game::msg::explode_barrel);
        // One frame for the strikes and one for the object to go.
        frames(2);
        EXPECT_EQ(soldier->count("damage_is 50"), c.wounds);
        EXPECT_EQ(soldier->count("start_shooting"), c.wounds);
        EXPECT_EQ(tagged("debris"), static_cast<std::size_t>(c.templates));
        EXPECT_EQ(obj.alive(), c.stays);
        world->destroy_immediate(soldier->game_object());
        for (GameObject* o : all_tagged("debris"))
            world->destroy_immediate(*o);
        // Needed for the row without templates, whose barrel is still standing.
        if (obj.alive()) world->destroy_immediate(*obj.get());
    }
}

TEST_F(Explosives, TheJetAnnouncesWaitsThenSweepsPastThePlayerAndGoesAfterEightSeconds) {
    blast_probe* sound = probe("interactive_sound");
    const Vec3 p{0, 6, -40};
    player_at(p);
    const int used = air_strike_movement::air_strikes_used;
    call_air_strike(1);
    // Calling the jet uses up one strike: the stock goes from 1 to 0.
    EXPECT_EQ(prefs().get_int("air_strike_count"), 0);
    frames(1);
    air_strike_movement* j = jet();
    ASSERT_NE(j, nullptr);
    engine::ObjectRef obj = j->game_object().ref();
    EXPECT_EQ(air_strike_movement::air_strikes_used - used, 1);
    EXPECT_EQ(sound->heard, std::vector<std::string>{"play_request_air_support"});
    // Called in from beside the player (-10 on x), the run crosses the player along x: it
    // starts 50 units on one side and ends 150 on the other.
    EXPECT_LT(engine::distance(j->start_pos, p + Vec3{50, 0, 0}), 1e-3f);
    // With the player at x = 0 the run goes from x = 50 to x = -150, 200 units in all, and keeps
    // the player's height and z.
    EXPECT_LT(engine::distance(j->final_pos, p + Vec3{-150, 0, 0}), 1e-3f);
    EXPECT_EQ(j->transform().position(), j->start_pos);
    // Taken after the jet's first frame, so the waits below are measured from when the jet began
    // and not from when the store was asked.
    const double start = world->time().time;

    // Still while it announces itself.
    while (world->time().time < start + 1.45)
        frames(1);
    EXPECT_FALSE(j->can_move);
    EXPECT_EQ(j->transform().position(), j->start_pos);
    // Then 120 units a second, never past the end of the run.
    while (!j->can_move)
        frames(1);
    // One frame under way before measuring, so the first position is that of a jet already moving.
    frames(1);
    const Vec3 from = j->transform().position();
    frames(60);
    // Sixty frames are one second, or 120 units. That stays short of the 200-unit run, so the
    // clamp at its end does not distort the speed. One frame is 2 units, so the tolerance of 0.5
    // would show a missed frame.
    EXPECT_NEAR(engine::distance(from, j->transform().position()), 120, 0.5f);
    while (world->time().time < start + 7.9)
        frames(1);
    // Compared exactly: the jet has to stop on the end point itself, not near it.
    EXPECT_EQ(j->transform().position(), j->final_pos);
    ASSERT_TRUE(obj.alive());
    // Twelve frames are 0.2 seconds, which takes the clock from 7.9 past the eight-second mark.
    frames(12);
    EXPECT_FALSE(obj.alive());
}

TEST_F(Explosives, TheSweepKillsTheSoldiersListedAsItBeginsOneEveryTenthOfASecond) {
    player_at({0, 6, -40});
    std::vector<blast_probe*> soldiers;
    for (int i = 0; i < 4; ++i)
        soldiers.push_back(probe_soldier({static_cast<float>(i * 5), 0, 30}));
    call_air_strike(1);
    frames(1);
    const double start = world->time().time;
    while (!jet()->call_destruction)
        frames(1);
    // The kill times below are measured from the frame in which call_destruction is first seen
    // set.
    const double sweep = world->time().time;
    // One soldier dies another way before its turn; its place in the list passes quietly.
    world->destroy_immediate(soldiers[2]->game_object());
    EXPECT_NEAR(sweep - start, 1.5, 2 * kStep);
    // Created after the sweep has taken its list of soldiers, so it must hear nothing, although it
    // stands among the others.
    blast_probe* late = probe_soldier({0, 0, 20});
    frames(60);
    // Slots are a tenth of a second apart. The third soldier is gone, but its slot at 0.2 still
    // passes, so the fourth is killed at 0.3 and does not move up.
    const std::vector<double> expected = {0, 0.1, 0.3};
    const std::vector<blast_probe*> alive = {soldiers[0], soldiers[1], soldiers[3]};
    for (std::size_t i = 0; i < alive.size(); ++i) {
        SCOPED_TRACE(i);
        // An ASSERT, because the next line reads at[0], which exists only if something was heard.
        ASSERT_EQ(alive[i]->heard, std::vector<std::string>{"die_with_air_strike"});
        // The tolerance is 0.025 seconds, well under the 0.1 between slots, so a kill in the wrong
        // slot cannot pass.
        EXPECT_NEAR(alive[i]->at[0] - sweep, expected[i], 1.5 * kStep);
    }
    EXPECT_TRUE(late->heard.empty());
}

TEST_F(Explosives, WithoutAPlayerTheJetNeverStrikesAndAPlayerGoneStopsItButNotTheKilling) {
    {
        SCOPED_TRACE("no player");
        blast_probe* soldier = probe_soldier({0, 0, 10});
        call_air_strike(1);
        frames(1);
        EXPECT_TRUE(engine::Log::contains("Player not found"));
        engine::ObjectRef obj = jet()->game_object().ref();
        const Vec3 at = jet()->transform().position();
        // The cast cuts off the fraction. 1/60 as a float is slightly above the true value, so
        // this runs 473 frames and not 474, just under 7.9 seconds.
        frames(static_cast<int>(7.9 / kStep));
        ASSERT_TRUE(obj.alive());
        EXPECT_EQ(jet()->transform().position(), at);
        EXPECT_TRUE(soldier->heard.empty());
        frames(12);
        // The jet's lifetime does not depend on a player. Its being gone also means that jet()
        // finds the new one in the second part.
        EXPECT_FALSE(obj.alive());
        // Keeps this soldier out of the second part, where the sweep should have just a and b on
        // its list.
        world->destroy_immediate(soldier->game_object());
    }
    {
        SCOPED_TRACE("player gone during the run");
        GameObject* p = player_at({0, 6, -40});
        blast_probe* a = probe_soldier({0, 0, 10});
        blast_probe* b = probe_soldier({0, 0, 12});
        call_air_strike(1);
        frames(1);
        while (!jet()->call_destruction)
            frames(1);
        // Removed only after the sweep has begun, so the list of soldiers is already taken and
        // what remains to be seen is how the run and the killing go on.
        world->destroy_immediate(*p);
        const Vec3 at = jet()->transform().position();
        // 0.2 seconds covers the slots of both soldiers, at 0 and at 0.1.
        frames(12);
        EXPECT_EQ(jet()->transform().position(), at);
        EXPECT_EQ(a->count("die_with_air_strike"), 1);
        EXPECT_EQ(b->count("die_with_air_strike"), 1);
    }
}

TEST_F(Explosives, AnAirStrikeWithNoneInStockCallsNoJet) {
    player_at({0, 6, -40});
    const int used = air_strike_movement::air_strikes_used;
    call_air_strike(0);
    frames(2);
    EXPECT_EQ(jet(), nullptr);
    // The use counter must stay put too, so a refused call is not counted as a strike.
    EXPECT_EQ(air_strike_movement::air_strikes_used, used);
}

// ---- the shipped barrels, huts and jet ----

TEST_F(Explosives, EveryLevelSetsUpItsBarrelsAndHutsOfTheirOwnBesideTheSoldiersCover) {
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(level);
        const std::string env = "level_" + std::to_string(level) + "_env";
        GameObject* root = scenes().instantiate(templ(env), {}, engine::Quat::identity());
        ASSERT_NE(root, nullptr);
        frames(1);
        std::vector<Vec3> spots;
        // The cover points of the level, gathered through each dest_positions component;
        // references that lead to no object are skipped.
        for (auto* d : world->find_objects_of_type<game::dest_positions>()) {
            for (const engine::ObjectRef& r : d->dest_pos)
                if (const GameObject* p = r.get()) spots.push_back(p->transform().position());
        }
        ASSERT_FALSE(spots.empty());
        int barrels = 0, huts = 0;
        for (auto* e : world->find_objects_of_type<on_barrel_explode>()) {
            // A shot tells the part it hit: the explosive must be that part.
            EXPECT_NE(e->game_object().get_component<engine::Collider>(), nullptr);
            EXPECT_EQ(e->game_object().tag_name(), "explosion_barrel");
            // Starts far beyond a level's distances, so the first cover point replaces it.
            float nearest = 1e9f;
            for (const Vec3& p : spots)
                nearest = std::min(nearest, engine::distance(p, e->transform().position()));
            // Some soldier in cover is in reach of every blast.
            EXPECT_LT(nearest, e->max_explode_distance) << e->game_object().name();
            // The conditional yields the variable itself, so the increment lands on huts or
            // barrels.
            ++(e->is_building ? huts : barrels);
        }
        EXPECT_GE(barrels, 3);
        EXPECT_GE(huts, 1);
        // The explosives are destroyed on their own as well as through the root, so the next
        // level's search by type counts none of this level's, even if some hang elsewhere.
        for (auto* e : world->find_objects_of_type<on_barrel_explode>())
            world->destroy_immediate(e->game_object());
        world->destroy_immediate(*root);
    }
}

TEST_F(Explosives, TheRifleBlowsUpTheShippedBarrelAtOnceAndTheShippedHutAtTheFifthShot) {
    struct Case {
        const char* what;
        const char* tpl;
        int shots;
        const char* death;
    };
    const Case cases[] = {
        {"barrel", "explosive_barrel", 1, "die_with_barrel_explosion"},
        {"hut", "destructible_building", 5, "die_with_building"},
    };
    // One player and gun serve both cases; the second target takes the first one's place at z =
    // 20.
    make_player(Kind::SemiAuto, 0.6f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* target =
            scenes().instantiate(templ(c.tpl), {0, 0, 20}, engine::Quat::identity());
        ASSERT_NE(target, nullptr);
        engine::ObjectRef obj = target->ref();
        // Three units off on x and on z, about 4.24 from the target: aside from the line of fire,
        // yet close enough to be killed and not just wounded.
        blast_probe* soldier = probe_soldier({3, 0, 23});
        for (int i = 0; i < c.shots; ++i) {
            wait_until_ready();
            // Checked before each shot, so the hut has to survive four hits and fall to the fifth,
            // not earlier.
            EXPECT_TRUE(obj.alive()) << "shot " << i;
            gun->Shoot();
            frames(10);
        }
        frames(5);
        EXPECT_FALSE(obj.alive());
        // Exactly one death message, so the shipped object runs a single strike.
        EXPECT_EQ(soldier->count(c.death), 1);
        world->destroy_immediate(soldier->game_object());
        // Out of the next shot's way.
        for (const char* left : {"BarrelExplosion", "BuildingCollapse"})
            if (GameObject* d = world->find(left)) world->destroy_immediate(*d);
    }
}

TEST_F(Explosives, TheLevelsAirStrikeButtonCallsInTheShippedJet) {
    std::ifstream in(shipped_content_dir() + "/scenes/assult_scene.json");
    // Parsing without exceptions: a missing or broken scene file gives a discarded value, which
    // the next line reports as a test failure.
    const json scene = json::parse(in, nullptr, false);
    ASSERT_FALSE(scene.is_discarded());
    std::string jet_name;
    // A stack of objects still to visit, so children are reached at any depth without recursion.
    // The pointers lead into scene, which is const and outlives the loop.
    std::vector<const json*> todo;
    for (const json& o : scene["objects"])
        todo.push_back(&o);
    while (!todo.empty()) {
        // Refers to the object inside scene and not to the stack's slot, so it stays valid after
        // pop_back and while children are pushed.
        const json& o = *todo.back();
        todo.pop_back();
        // value throws on anything that is not an object, so such entries are passed over first.
        if (!o.is_object()) continue;
        for (const json& c : o.value("components", json::array()))
            if (c.is_object() && c.value("type", "") == "store_item_controller")
                jet_name = c.value("jet", "");
        if (o.contains("children"))
            for (const json& k : o["children"])
                todo.push_back(&k);
    }
    // Empty when no store component was found or when it names no jet; either would leave the
    // level's button with nothing to call.
    ASSERT_FALSE(jet_name.empty());
    GameObject* jet = scenes().instantiate(templ(jet_name), {}, engine::Quat::identity());
    ASSERT_NE(jet, nullptr);
    EXPECT_NE(jet->get_component<air_strike_movement>(), nullptr);
}

}  // namespace
}  // namespace gametest
