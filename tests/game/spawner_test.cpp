// The wave spawner, its vehicles and rocket budget, the path-level waves and towers, and
// the paratrooper.

#include "game/enemies/enemy_spawner.h"
#include "game/enemies/parachute.h"
#include "game/enemies/soldier_stand_in.h"
#include "game/enemies/wave_manager.h"
#include "game_fixture.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/random.h"

namespace gametest {
namespace {

using game::enemy_spawner;
using game::GameManager;

// On a spawned soldier: what it already knew when its own start-up ran.
class spawn_probe : public engine::Component {
  public:
    // -99 lies outside the ids handed out here (0 to 4), so a probe whose start() never ran can't
    // match its soldier's id by accident.
    int id_at_start = -99;
    bool alarmed_at_start = false;
    void start() override {
        auto* s = game_object().get_component<game::enemy_soldier_stand_in>();
        id_at_start = s->my_spawn_id_is;
        alarmed_at_start = s->is_alarmed;
    }
};

// On a vehicle: the spawn id it was handed and by which message.
class vehicle_probe : public engine::Component {
  public:
    // -1 means that the message never came. Keeping one field for each message lets a test tell
    // which of the two a vehicle received, not just that some id arrived.
    int heli_id = -1;
    int humvee_id = -1;
    void my_spawn_id(int id) { heli_id = id; }
    void set_spawn_id(int id) { humvee_id = id; }
    // Binds the message names to the handlers, so an id sent by name to a spawned vehicle ends up
    // in the matching field.
    static void reflect(engine::Reflect<vehicle_probe>& r) {
        r.on<&vehicle_probe::my_spawn_id>("my_spawn_id");
        r.on<&vehicle_probe::set_spawn_id>("set_spawn_id");
    }
};

// Runs the spawner against small scenes built in code. A test gives the level tables as JSON,
// loads the scene, steps whole frames and counts objects by tag, so the expected numbers depend on
// the exact frame at which the spawner acts.
class Spawner : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // The probe types have to be known before a template that names them is instantiated.
        engine::register_types<spawn_probe, vehicle_probe>();
        add_template("s_soldier", {{"name", "Soldier"},
                                   {"tag", "enemy_soldier"},
                                   {"components", json::array({{{"type", "enemy_soldier_stand_in"}},
                                                               {{"type", "spawn_probe"}}})}});
        // Gives s_humvee and s_heli. The tag equals the bare name, which is what tagged("humvee")
        // and tagged("heli") count.
        for (const char* v : {"humvee", "heli"}) {
            add_template(std::string("s_") + v,
                         {{"name", v},
                          {"tag", v},
                          {"components", json::array({{{"type", "vehicle_probe"}}})}});
        }
    }

    // A level scene with a HUD, five soldier spawn points at x = 0, 10, ... 40, two humvee
    // and two helicopter spawn points, and a spawner with these fields.
    void make_scene(const json& spawner_fields, bool with_hud = true, bool vehicle_points = true) {
        // The points are children of Env with ids 100 to 104, and env_refs lists them in the same
        // order, so the index in array_enemy_pos equals both the spawn id and x / 10.
        json env_points = json::array(), env_refs = json::array();
        for (int i = 0; i < 5; ++i) {
            env_points.push_back(point(100 + i, "P" + std::to_string(i), 10.0f * i, 0, 50));
            env_refs.push_back(ref(100 + i));
        }
        json spawner = {{"type", "enemy_spawner"}};
        // The caller's fields are merged over the bare component. The per-level tables among them
        // are indexed by level number, so {0, 12} means 12 for level 1, and entry 0 is only a
        // filler.
        spawner.update(spawner_fields);
        json objects = json::array();
        if (with_hud) {
            objects.push_back({{"name", "HUD"},
                               {"tag", "ingamegui"},
                               {"components", json::array({{{"type", "InGameGUI"}}})}});
        }
        objects.push_back({{"name", "Env"},
                           {"tag", "env"},
                           {"components", json::array({{{"type", "array_start_pos"},
                                                        {"array_enemy_pos", env_refs}}})},
                           {"children", env_points}});
        // Both vehicle kinds use the same layout: a tagged holder whose trasn list refers to its
        // two children. The position in that list is the spawn id, so humvee id 0 stands at x =
        // -100 and id 1 at x = 100.
        if (vehicle_points) {
            objects.push_back(
                {{"name", "HumveeSpawn"},
                 {"tag", "humvee_spawn_pos"},
                 {"components",
                  json::array({{{"type", "class_of_trans"}, {"trasn", {ref(201), ref(202)}}}})},
                 {"children",
                  json::array({point(201, "H0", -100, 0, 100), point(202, "H1", 100, 0, 100)})}});
            objects.push_back(
                {{"name", "HeliSpawn"},
                 {"tag", "heli_spawn_pos"},
                 {"components",
                  json::array({{{"type", "class_of_trans"}, {"trasn", {ref(301), ref(302)}}}})},
                 {"children",
                  json::array({point(301, "A0", -50, 40, 150), point(302, "A1", 50, 40, 150)})}});
        }
        objects.push_back({{"name", "Spawner"},
                           {"tag", "enemy_spawner"},
                           {"components", json::array({spawner})}});
        add_scene("waves", objects);
        load("waves");
    }
    // Looked up anew on each call, because a load replaces the scene and its objects. It needs
    // make_scene() to have run; gui() also needs the scene to have been made with a HUD.
    enemy_spawner* spawner() { return world->find("Spawner")->get_component<enemy_spawner>(); }
    game::InGameGUI* gui() { return world->find("HUD")->get_component<game::InGameGUI>(); }
    // Death goes through the soldier's own message handling, which moves it from the enemy_soldier
    // tag to dead_soldier and raises GameManager::soldier_killed. The object itself stays in the
    // scene.
    void kill(engine::GameObject* soldier) { soldier->send_message("die"); }
};

// Pins the pace of a wave: four idle frames, one that opens the wave, one for each soldier, and
// one more that closes it. With 12 soldiers that is 4 + 1 + 12 + 1 = 18 frames.
TEST_F(Spawner, TwelveSoldiersOnFivePointsOverTwelveFrames) {
    make_scene({{"number_of_waves", {0, 1}},
                {"max_number_of_waves", {0, 12}},
                {"soldier_prefab", "s_soldier"},
                {"min_enemies", 0}});
    GameManager::level_no = 1;
    frames(4);
    EXPECT_FALSE(spawner()->can_gen_enemies);
    frames(1);  // frame 5: the wave starts, no soldier yet
    EXPECT_TRUE(spawner()->can_gen_enemies);
    EXPECT_EQ(tagged("enemy_soldier"), 0u);

    // The points are taken in order and wrap after the fifth, so soldier k goes to point k % 5.
    // Soldier 7, for example, lands on point 2 at x = 20.
    const int expected_points[12] = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1};
    for (int k = 0; k < 12; ++k) {
        frames(1);  // frames 6 to 17: one soldier each
        auto soldiers = all_tagged("enemy_soldier");
        ASSERT_EQ(soldiers.size(), static_cast<std::size_t>(k + 1));
        // Relies on all_tagged() listing objects in the order they were created, so the last one
        // is this frame's soldier.
        engine::GameObject* newest = soldiers.back();
        EXPECT_EQ(newest->transform().position(), (engine::Vec3{10.0f * expected_points[k], 0, 50}))
            << "soldier " << k;
        EXPECT_EQ(newest->get_component<game::enemy_soldier_stand_in>()->my_spawn_id_is,
                  expected_points[k]);
        // Still false after the twelfth soldier: sending the last one doesn't complete the waves,
        // the following step does.
        EXPECT_FALSE(GameManager::waves_completed);
    }
    frames(1);  // frame 18: the wave step after the last soldier
    EXPECT_TRUE(GameManager::waves_completed);
    EXPECT_EQ(spawner()->current_wave, 1);
    // Half a second more, to show that no soldier is sent once the waves are completed.
    frames(30);
    EXPECT_EQ(tagged("enemy_soldier"), 12u);
    // Each soldier had its alarm and spawn id before its own start-up ran.
    for (engine::GameObject* s : all_tagged("enemy_soldier")) {
        auto* probe = s->get_component<spawn_probe>();
        EXPECT_TRUE(probe->alarmed_at_start);
        EXPECT_EQ(probe->id_at_start,
                  s->get_component<game::enemy_soldier_stand_in>()->my_spawn_id_is);
    }
}

// With min_enemies at 0 a single living soldier is enough to hold back the next wave. Two of three
// are killed first to show the wait, then the third to release it.
TEST_F(Spawner, NextWaveWaitsUntilEverySoldierIsDead) {
    make_scene({{"number_of_waves", {0, 2}},
                {"max_number_of_waves", {0, 3}},
                {"soldier_prefab", "s_soldier"},
                {"min_enemies", 0}});
    // Added after the scene is loaded but before frame 5, so it also hears the sound of the first
    // wave.
    cue_probe* sound = add_probe("Sound", "interactive_sound");
    // The first wave needs only 9 frames (start on 5, soldiers on 6 to 8, close on 9). The
    // remaining 51 are spent waiting on the living soldiers.
    frames(60);
    auto first = all_tagged("enemy_soldier");
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(sound->count("play_wave_sound"), 1);
    kill(first[0]);
    kill(first[1]);
    frames(30);
    EXPECT_EQ(tagged("enemy_soldier"), 1u);
    EXPECT_EQ(spawner()->current_wave, 1);
    kill(first[2]);
    // The wave opens on the very next frame; the four idle frames before the first wave don't come
    // again.
    frames(1);
    EXPECT_TRUE(spawner()->can_gen_enemies);
    EXPECT_EQ(sound->count("play_wave_sound"), 2);
    // Three soldiers and the closing step take exactly four frames, so waves_completed is already
    // true below. The enemy_soldier count covers only the new wave, as the dead carry the other
    // tag.
    frames(4);
    EXPECT_EQ(tagged("enemy_soldier"), 3u);
    EXPECT_EQ(tagged("dead_soldier"), 3u);
    EXPECT_TRUE(GameManager::waves_completed);
    EXPECT_EQ(GameManager::soldier_killed, 3);
}

// Vehicles go out when a wave closes, not while its soldiers are being sent. The three humvees are
// split 1 after the first wave and 2 after the last, and the one helicopter goes with the first.
// With min_enemies at 10, the two living soldiers of wave 1 don't delay wave 2.
TEST_F(Spawner, VehiclesBetweenAndAfterWaves) {
    make_scene({{"number_of_waves", {0, 2}},
                {"max_number_of_waves", {0, 2}},
                {"number_of_humvees", {0, 3}},
                {"number_of_helis", {0, 1}},
                {"soldier_prefab", "s_soldier"},
                {"humvee_prefab", "s_humvee"},
                {"heli_prefab", "s_heli"},
                {"min_enemies", 10}});
    frames(1);
    // Both start positions are read after the spawner's start-up and before any vehicle is sent,
    // so they are the ones the first humvee and the first helicopter should use.
    const int humvee_start = spawner()->humvee_rand_pos;
    const int heli_start = spawner()->ran_heli_start_pos;
    frames(6);  // 5: wave 1 starts; 6, 7: its soldiers
    EXPECT_EQ(tagged("humvee") + tagged("heli"), 0u);
    frames(1);  // 8: wave 1 done
    EXPECT_EQ(tagged("heli"), 1u);
    EXPECT_EQ(tagged("humvee"), 1u);
    EXPECT_FALSE(GameManager::waves_completed);
    frames(3);  // 9: wave 2 starts; 10, 11: its soldiers
    EXPECT_EQ(tagged("humvee"), 1u);
    frames(1);  // 12: wave 2 done, the last
    EXPECT_EQ(tagged("humvee"), 3u);
    EXPECT_EQ(tagged("heli"), 1u);
    EXPECT_TRUE(GameManager::waves_completed);
    // A further second shows that the totals stay at the level's 3 and 1 after the last wave.
    frames(60);
    EXPECT_EQ(tagged("humvee"), 3u);
    EXPECT_EQ(tagged("heli"), 1u);

    auto humvees = all_tagged("humvee");
    for (int k = 0; k < 3; ++k) {
        // Humvees alternate between the two points from the start position. From 1 the ids are 1,
        // 0, 1, which puts them at x = 100, -100, 100.
        const int id = (humvee_start + k) % 2;
        EXPECT_EQ(humvees[k]->get_component<vehicle_probe>()->humvee_id, id);
        // A humvee must get its id through set_spawn_id only; the helicopter's my_spawn_id must
        // not reach it.
        EXPECT_EQ(humvees[k]->get_component<vehicle_probe>()->heli_id, -1);
        EXPECT_EQ(humvees[k]->transform().position().x, id == 0 ? -100.0f : 100.0f);
    }
    auto* heli = all_tagged("heli").front()->get_component<vehicle_probe>();
    EXPECT_EQ(heli->heli_id, heli_start);
}

// The scene has spawn points but the spawner names no vehicle templates. Nothing can be created,
// yet the counters must advance and the waves must still finish.
TEST_F(Spawner, MissingVehicleTemplatesStillCountAsSent) {
    make_scene({{"number_of_waves", {0, 2}},
                {"max_number_of_waves", {0, 2}},
                {"number_of_humvees", {0, 3}},
                {"number_of_helis", {0, 1}},
                {"soldier_prefab", "s_soldier"},
                {"min_enemies", 10}});
    // The two waves close on frames 8 and 12, so 20 frames cover both vehicle steps.
    frames(20);
    EXPECT_EQ(spawner()->humvee_generated, 3);
    EXPECT_EQ(spawner()->heli_generated, 1);
    EXPECT_EQ(tagged("humvee") + tagged("heli"), 0u);
    EXPECT_TRUE(GameManager::waves_completed);
}

// A level whose content lacks the vehicle spawn points: one line for each kind, however many
// vehicles it would send, no vehicle, and the waves go on to the end.
TEST_F(Spawner, MissingVehicleSpawnPointsAreLoggedOnceAndTheWavesGoOn) {
    make_scene({{"number_of_waves", {0, 2}},
                {"max_number_of_waves", {0, 2}},
                {"number_of_humvees", {0, 3}},
                {"number_of_helis", {0, 2}},
                {"soldier_prefab", "s_soldier"},
                {"humvee_prefab", "s_humvee"},
                {"heli_prefab", "s_heli"},
                {"min_enemies", 10}},
               true, false);
    frames(30);
    EXPECT_EQ(engine::Log::count("no humvee spawn point"), 1u);
    EXPECT_EQ(engine::Log::count("no helicopter spawn point"), 1u);
    EXPECT_EQ(tagged("humvee") + tagged("heli"), 0u);
    // The counters reach the table values with no vehicle in the scene, so they count sends, not
    // objects that exist.
    EXPECT_EQ(spawner()->humvee_generated, 3);
    EXPECT_EQ(spawner()->heli_generated, 2);
    EXPECT_TRUE(GameManager::waves_completed);
}

// The budget is one rocket for each vehicle of the level plus the saved ones. Level 3 has 2
// humvees and 1 helicopter, so 4 saved rockets give 2 + 1 + 4 = 7, and none saved gives 3.
TEST_F(Spawner, RocketBudgetIncludesSavedRockets) {
    struct Case {
        int saved;  // -1: key absent
        int budget;
    };
    for (const Case c : {Case{4, 7}, Case{0, 3}, Case{-1, 3}}) {
        SCOPED_TRACE("saved " + std::to_string(c.saved));
        // Each case starts from a new store, so a count saved by the case before can't leak in.
        // This and level_no must be set before make_scene(), because the budget is already worked
        // out by the time the load returns.
        engine::Prefs::set_instance(std::make_unique<engine::Prefs>(":memory:"));
        if (c.saved >= 0) prefs().set_int("saved_missiles", c.saved);
        GameManager::level_no = 3;
        make_scene({{"number_of_waves", {0, 1, 1, 1}},
                    {"number_of_humvees", {0, 0, 0, 2}},
                    {"number_of_helis", {0, 0, 0, 1}}});
        EXPECT_EQ(enemy_spawner::max_rockets, c.budget);
        EXPECT_EQ(gui()->total_level_rockets, 3);  // before the saved ones
        // This matters for the case of -1, where nothing was stored beforehand: loading the level
        // must create the key itself.
        EXPECT_TRUE(prefs().has_key("saved_missiles"));
        frames(1);
        EXPECT_EQ(gui()->total_level_rockets, c.budget);  // the HUD's own start-up copy
    }
}

// The tables end at level 1, so level 9 has no entry. The fallbacks are fixed or drawn values, not
// those of the last level: the budget is 3, while level 1's vehicles would give 1 + 1 = 2.
TEST_F(Spawner, LevelOutsideTheTablesFallsBack) {
    GameManager::level_no = 9;
    make_scene({{"number_of_waves", {0, 1}},
                {"max_number_of_waves", {0, 4}},
                {"number_of_humvees", {0, 1}},
                {"number_of_helis", {0, 1}},
                {"soldier_prefab", "s_soldier"}});
    EXPECT_EQ(enemy_spawner::max_rockets, 3);
    EXPECT_TRUE(
        engine::Log::contains("problem is with the level number and array in enemy_spawner"));
    frames(1);
    EXPECT_TRUE(engine::Log::contains("maximum number of waves is not defined in aray"));
    // Only the range is checked, and the count actually chosen is read back below to compare with
    // the soldiers sent.
    EXPECT_GE(spawner()->max_of_wave, 10);
    EXPECT_LE(spawner()->max_of_wave, 14);
    EXPECT_EQ(spawner()->max_waves, 1);
    // Enough for the largest wave: start on frame 5, 14 soldiers on frames 6 to 19, close on frame
    // 20.
    frames(40);
    EXPECT_TRUE(GameManager::waves_completed);
    EXPECT_EQ(static_cast<int>(tagged("enemy_soldier")), spawner()->max_of_wave);
    EXPECT_EQ(spawner()->humvee_generated, 0);  // no table entry: none for this level
}

// Level 0 must be taken as level 1 and not as index 0 of the tables, whose zeros would mean no
// waves and no vehicles. The budget of 5 is level 1's 1 humvee and 4 helicopters.
TEST_F(Spawner, LevelZeroReadsLevelOne) {
    GameManager::level_no = 0;
    make_scene({{"number_of_waves", {0, 2}},
                {"max_number_of_waves", {0, 4}},
                {"number_of_humvees", {0, 1}},
                {"number_of_helis", {0, 4}}});
    EXPECT_EQ(spawner()->level_no, 1);
    EXPECT_EQ(enemy_spawner::max_rockets, 5);
    frames(1);
    EXPECT_EQ(spawner()->max_waves, 2);
    EXPECT_EQ(spawner()->max_of_wave, 4);
    EXPECT_FALSE(engine::Log::contains("not defined"));
}

TEST_F(Spawner, NoHudIsLoggedAndTheLevelGoesOn) {
    make_scene({{"number_of_waves", {0, 1}},
                {"max_number_of_waves", {0, 1}},
                {"soldier_prefab", "s_soldier"}},
               false);
    // Checked before the first frame, so the message has to come from the load itself. The soldier
    // expected below arrives on frame 6, well within the 10 frames.
    EXPECT_TRUE(engine::Log::contains("enemy spawner::: issue in finding ingamegui script"));
    frames(10);
    EXPECT_EQ(tagged("enemy_soldier"), 1u);
}

// With zero waves there is no closing step to wait for, so the first frame must already report
// completion, without the usual four idle frames.
TEST_F(Spawner, LevelWithoutWavesIsAllSentAtOnce) {
    make_scene({{"number_of_waves", {0, 0}}, {"soldier_prefab", "s_soldier"}});
    frames(1);
    EXPECT_TRUE(GameManager::waves_completed);
    frames(30);
    EXPECT_EQ(tagged("enemy_soldier"), 0u);
}

// Covers the timed route, in which invoke_humvees() and invoke_heli() schedule the vehicles. The
// level has no waves, so no wave step adds to the counts.
TEST_F(Spawner, ScheduledVehiclesArriveOnGameTime) {
    make_scene({{"number_of_waves", {0, 0}},
                {"number_of_humvees", {0, 3}},
                {"number_of_helis", {0, 2}},
                {"humvee_prefab", "s_humvee"},
                {"heli_prefab", "s_heli"}});
    frames(1);
    spawner()->invoke_humvees();
    spawner()->invoke_heli();
    // At 60 frames a second the checks stand a little to either side of the expected moment: no
    // humvee at 9.9 s, one at 10.1 s. A shift of a frame or two therefore doesn't fail the test.
    frames(594);  // 9.9 s
    EXPECT_EQ(tagged("humvee"), 0u);
    frames(12);  // 10.1 s
    EXPECT_EQ(tagged("humvee"), 1u);
    EXPECT_EQ(tagged("heli"), 0u);
    frames(120);  // 12.1 s
    EXPECT_EQ(tagged("heli"), 1u);
    frames(1200);  // 32.1 s
    // By now the full table counts have arrived, 3 humvees and 2 helicopters.
    EXPECT_EQ(tagged("humvee"), 3u);
    EXPECT_EQ(tagged("heli"), 2u);
}

// ---- path waves and towers ---------------------------------------------------------------

class PathWaves : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        add_template("tower_t", {{"name", "Tower"}, {"tag", "tower"}});
    }
    // Sites at x = 0, 10, 20 (each turned by its index * 30 degrees) or empty where null.
    void make_env(const json& towers, const json& site_refs, const json& waves = json::array()) {
        // The sites get ids 10 to 12 and the wave objects 20 and 21, which are the numbers the
        // tests pass to ref(). Each site has its own rotation, so a tower that copies only the
        // position is noticed.
        json sites = json::array();
        for (int i = 0; i < 3; ++i) {
            json p = point(10 + i, "Site" + std::to_string(i), 10.0f * i, 0, 0);
            p["rotation"] = {0, 30.0f * i, 0};
            sites.push_back(p);
        }
        json env = {{"name", "Env"},
                    {"tag", "env"},
                    {"components", json::array({{{"type", "Wave_manager"},
                                                 {"tower", towers},
                                                 {"tower_pos", site_refs},
                                                 {"wave", waves}}})},
                    {"children", sites}};
        json objects = json::array({env});
        // Both wave objects start inactive and are in the scene even when a test lists no waves,
        // so something has to reveal them before find() returns them.
        for (int w = 0; w < 2; ++w) {
            objects.push_back(
                {{"id", 20 + w}, {"name", "Wave" + std::to_string(w)}, {"active", false}});
        }
        add_scene("path", objects);
    }
    // The seed whose first draw in [0, 3) is `first`.
    static std::uint32_t seed_drawing(int first) {
        for (std::uint32_t s = 1;; ++s) {
            engine::Random r(s);
            if (r.range(0, 3) == first) return s;
        }
    }
    game::Wave_manager* waves() { return world->find("Env")->get_component<game::Wave_manager>(); }
};

TEST_F(PathWaves, TowersTakeConsecutiveSitesFromARandomOne) {
    make_env({"tower_t", "tower_t", "tower_t", "tower_t"}, {ref(10), ref(11), ref(12)});
    // Seeded before the load, so that the choice of the first site is the first draw. Any other
    // draw ahead of it would move the towers.
    world->random().seed(seed_drawing(2));
    load("path");
    frames(1);
    auto towers = all_tagged("tower");
    ASSERT_EQ(towers.size(), 4u);
    // Starting from site 2, the index wraps to 0 and 1 and then back to 2. With more towers than
    // sites, the fourth shares its place with the first.
    const int sites[4] = {2, 0, 1, 2};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(towers[k]->transform().position(), (engine::Vec3{10.0f * sites[k], 0, 0})) << k;
        EXPECT_NEAR(towers[k]->transform().euler_angles().y, 30.0f * sites[k], 1e-3) << k;
    }
}

TEST_F(PathWaves, EmptyTowerEntriesAndSites) {
    // A missing template takes no site; an empty site gets no tower and is passed over.
    make_env({nullptr, "tower_t", "tower_t"}, {ref(10), nullptr, ref(12)});
    world->random().seed(seed_drawing(1));
    load("path");
    frames(1);
    auto towers = all_tagged("tower");
    ASSERT_EQ(towers.size(), 1u);
    // From site 1 the empty first entry uses up nothing, the second entry meets the empty site 1
    // and is dropped, and the third goes to site 2 at x = 20.
    EXPECT_EQ(towers[0]->transform().position(), (engine::Vec3{20, 0, 0}));

    // With no sites at all there is no index to draw or wrap, and the start-up must still get
    // through its frame. The second load also clears away the tower from the first half.
    make_env({"tower_t"}, json::array());
    load("path");
    frames(1);
    EXPECT_EQ(tagged("tower"), 0u);
}

// Waves can be revealed by the show_enemy message or by a direct call to enable_next_wave(), and
// both move the same wave_count forward.
TEST_F(PathWaves, WavesAreRevealedOneByOne) {
    make_env(json::array(), json::array(), {ref(20), ref(21)});
    load("path");
    frames(1);
    cue_probe* sound = add_probe("Sound", "interactive_sound");
    cue_probe* player = add_probe("Player", "Player");
    world->find_with_tag("env")->send_message("show_enemy");
    EXPECT_NE(world->find("Wave0"), nullptr);
    // find() passes over inactive objects, so null here means that the second wave is still
    // hidden.
    EXPECT_EQ(world->find("Wave1"), nullptr);
    waves()->enable_next_wave();
    EXPECT_NE(world->find("Wave1"), nullptr);
    // Two waves are out by now but each cue has been counted once, so only one of the two ways of
    // revealing a wave sends the cues.
    EXPECT_EQ(sound->count("play_wave_sound"), 1);
    EXPECT_EQ(player->count("increase_speed"), 1);
    EXPECT_EQ(waves()->wave_count, 2);
    EXPECT_FALSE(GameManager::waves_completed);
    world->find_with_tag("env")->send_message("show_enemy");  // none left: nothing
    EXPECT_EQ(waves()->wave_count, 2);
    // Revealing the last wave doesn't complete the level. That takes one more enable_next_wave()
    // with none left, while show_enemy in the same state changes nothing.
    waves()->enable_next_wave();
    EXPECT_TRUE(GameManager::waves_completed);
}

TEST_F(GameTest, ParachuteDropsFourSecondsAfterLanding) {
    engine::GameObject& soldier = world->create("Paratrooper");
    engine::GameObject& canopy = world->create("Canopy", &soldier);
    auto* p = soldier.add_component<game::Parachute>();
    // Set before the first frame, so the reference is in place when the component starts up.
    p->parachute = canopy.ref();
    frames(1 + 234);  // 3.9 s after its start-up
    EXPECT_TRUE(canopy.active_self());
    // The 120 frozen frames would be 2 s of real time, enough to pass the 4 s mark, so the drop
    // has to count scaled time. The last 12 frames then bring game time from 3.9 to 4.1 s.
    world->time().time_scale = 0;  // frozen time holds it
    frames(120);
    EXPECT_TRUE(canopy.active_self());
    world->time().time_scale = 1;
    frames(12);
    EXPECT_FALSE(canopy.active_self());
}

// The body that was kinematic until now falls under gravity and comes to rest on the ground;
// the canopy goes and the attack starts on the same 4 s as without a body.
TEST_F(GameTest, ParachuteLetsTheSoldiersBodyFallOntoTheGround) {
    // Adds the physics that the test above does without. It is a local that must outlive every
    // frames() call below.
    engine::EngineSystems systems(*world, true);
    engine::GameObject& ground = world->create("Ground");
    // The box is 1 unit thick and centred at -0.5, so its top face lies at y = 0.
    ground.transform().set_position({0, -0.5f, 0});
    ground.add_component<engine::BoxCollider>()->set_size({40, 1, 40});
    engine::GameObject& soldier = world->create("Paratrooper");
    soldier.transform().set_position({0, 12, 0});
    soldier.add_component<engine::BoxCollider>()->set_size({0.6f, 1.8f, 0.6f});
    auto* body = soldier.add_component<engine::Rigidbody>();
    // The state of a body still hanging from its canopy. The component's start-up has to reverse
    // both settings, which is checked after the first frame.
    body->set_kinematic(true);
    body->set_use_gravity(false);
    engine::GameObject& canopy = world->create("Canopy", &soldier);
    soldier.add_component<game::Parachute>()->parachute = canopy.ref();
    frames(1);
    EXPECT_FALSE(body->is_kinematic());
    EXPECT_TRUE(body->use_gravity());
    frames(60);
    const float after_a_second = soldier.transform().position().y;
    // A free fall from 12 covers about half of 9.81 in one second and ends near y = 7.1. The wide
    // bounds leave room for the step method but still reject a body that hangs or drops at once.
    EXPECT_LT(after_a_second, 9.0f);  // about 4.9 units in the first second
    EXPECT_GT(after_a_second, 5.0f);
    // The 60 + 180 frames since start-up make exactly 4 s, so the canopy check below has no frames
    // to spare. The fall of 11.1 units takes about 1.5 s, which leaves the body time to settle.
    frames(180);
    // Half of the 1.8 box height above the ground's top face at 0.
    EXPECT_NEAR(soldier.transform().position().y, 0.9f, 0.05f);
    EXPECT_FALSE(canopy.active_self());
}

}  // namespace
}  // namespace gametest
