// Navigating soldiers on a small baked level: strolling and looking around, running to
// cover when alarmed, bursts behind low walls and beside pillars, death, the golden-shot
// stop, and the gun that fires the bursts.

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/core/game_starter.h"
#include "game/enemies/cover_types.h"
#include "game/enemies/dest_positions.h"
#include "game/enemies/enemy_bullet_mover.h"
#include "game/enemies/enemy_burst_fire.h"
#include "game/enemies/enemy_damage.h"
#include "game/enemies/enemy_movement1.h"
#include "game/enemies/position_distributor.h"
#include "game/enemies/target_properties.h"
#include "game/weapon/golden_effect_controller.h"
#include "game/weapon/gun.h"
#include "game_fixture.h"
#include "platform/anim/animator.h"
#include "platform/anim/clip_library.h"
#include "platform/nav/nav.h"
#include "platform/nav/nav_cache.h"
#include "platform/render/camera.h"

namespace gametest {
namespace {

using engine::Vec3;

// The navigating soldier's machine with short states: look-arounds of 0.3 s, bursts of
// 0.4 s that fall back to the crouched hiding state.
constexpr const char* kSoldierNav = R"({
  "parameters": [
    {"name": "idle_look", "type": "bool"}, {"name": "look_here_there", "type": "bool"},
    {"name": "after_fire_simple_run", "type": "bool"}, {"name": "scared_run", "type": "bool"},
    {"name": "crouch", "type": "bool"}, {"name": "one_frame", "type": "bool"},
    {"name": "idle_pillar", "type": "bool"}, {"name": "after_pillar_run", "type": "bool"},
    {"name": "start_fire_for_pillar", "type": "bool"}, {"name": "dead", "type": "bool"},
    {"name": "mover_speed", "type": "float", "default": 0.1}],
  "states": [
    {"name": "stand", "length": 1, "loop": true},
    {"name": "look_here_there", "tag": "look_here_there_tag", "length": 0.3, "loop": false},
    {"name": "idle_look", "tag": "idle_look_tag", "length": 0.3, "loop": false},
    {"name": "run", "length": 1, "loop": true},
    {"name": "hide", "length": 1, "loop": true},
    {"name": "burst", "tag": "firing_stand_tag", "length": 0.4, "loop": false},
    {"name": "pillar_idle", "tag": "idle_for_pillar", "length": 1, "loop": true},
    {"name": "death", "length": 1, "loop": false}],
  "default_state": "stand",
  "transitions": [
    {"from": "stand", "to": "look_here_there",
     "conditions": [{"param": "look_here_there", "is": true}]},
    {"from": "look_here_there", "to": "stand", "exit_time": 1},
    {"from": "stand", "to": "idle_look", "conditions": [{"param": "idle_look", "is": true}]},
    {"from": "idle_look", "to": "stand", "exit_time": 1},
    {"from": "stand", "to": "run", "conditions": [{"param": "scared_run", "is": true}]},
    {"from": "stand", "to": "run", "conditions": [{"param": "after_fire_simple_run", "is": true}]},
    {"from": "stand", "to": "run", "conditions": [{"param": "after_pillar_run", "is": true}]},
    {"from": "run", "to": "hide", "conditions": [{"param": "crouch", "is": true}]},
    {"from": "run", "to": "stand",
     "conditions": [{"param": "scared_run", "is": false},
                    {"param": "after_fire_simple_run", "is": false},
                    {"param": "after_pillar_run", "is": false}]},
    {"from": "stand", "to": "hide", "conditions": [{"param": "crouch", "is": true}]},
    {"from": "stand", "to": "pillar_idle", "conditions": [{"param": "idle_pillar", "is": true}]},
    {"from": "stand", "to": "burst",
     "conditions": [{"param": "start_fire_for_pillar", "is": true},
                    {"param": "one_frame", "is": true}]},
    {"from": "pillar_idle", "to": "stand", "conditions": [{"param": "idle_pillar", "is": false}]},
    {"from": "hide", "to": "burst",
     "conditions": [{"param": "crouch", "is": true}, {"param": "one_frame", "is": true}]},
    {"from": "hide", "to": "stand", "conditions": [{"param": "crouch", "is": false}]},
    {"from": "burst", "to": "hide", "exit_time": 1}],
  "any_state_transitions": [{"to": "death", "conditions": [{"param": "dead", "is": true}]}]
})";

// A gun rig's machine: "fire" holds it in bursts, each pass 0.6 s (room for a fourth shot).
constexpr const char* kBurstOnly = R"({
  "parameters": [{"name": "fire", "type": "bool"}, {"name": "dead", "type": "bool"}],
  "states": [{"name": "aim", "length": 1, "loop": true},
             {"name": "burst", "tag": "firing_stand_tag", "length": 0.6, "loop": false}],
  "transitions": [{"from": "aim", "to": "burst", "conditions": [{"param": "fire", "is": true}]},
                  {"from": "burst", "to": "aim", "exit_time": 1}]
})";

// Stands in for the sound object and counts fire sounds. The gun test compares the count with the
// number of shots, so a shot with no sound or with two would show.
class fire_sound_probe : public engine::Component {
  public:
    int heard = 0;
    void play_fire_sound() { ++heard; }
    // Binds the handler to the message name as a string, so renaming the method alone leaves the
    // name that senders use unchanged.
    static void reflect(engine::Reflect<fire_sound_probe>& r) {
        r.on<&fire_sound_probe::play_fire_sound>("play_fire_sound");
    }
};

// Handles to one soldier's parts, none of them owned: the objects belong to the world. `move` and
// `agent` stay null for a soldier made without walking, and `agent` must not be used once the
// soldier has died, because its component is then gone from the root.
struct Soldier {
    engine::GameObject* root = nullptr;
    game::enemy_movement1* move = nullptr;
    game::enemy_burst_fire* gun = nullptr;
    game::enemy_damage* damage = nullptr;
    engine::NavMeshAgent* agent = nullptr;
    engine::Animator* anim = nullptr;

    Vec3 pos() const { return root->transform().position(); }
    std::string state() const { return anim->current_state_info().name.str(); }
    bool tagged(const char* tag) const { return anim->current_state_info().is_tag(tag); }
};

class NavSoldierTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        game::register_cover_types();
        game::register_enemy_fire_types();
        game::register_navigating_soldier_types();
        engine::register_types<fire_sound_probe>();
        // This flag is static and outlives a test, so it is cleared on both sides: here against
        // what ran earlier, in TearDown for what runs next.
        game::golden_effect_controller::is_golden_bullet = false;
        // The cache directory is also a process-wide setting. It must be read before the next line
        // replaces it, or TearDown would have nothing right to restore.
        saved_cache_ = engine::NavMeshCache::directory();
        engine::NavMeshCache::set_directory("");
        // The controllers are registered under the names that make_soldier hands to the animator,
        // so these strings and the ones passed there must match.
        engine::ClipLibrary::instance().add_source("test_soldier_nav", kSoldierNav);
        engine::ClipLibrary::instance().add_source("test_burst_only", kBurstOnly);
        add_template("test_enemy_bullet", json{{"name", "EnemyBullet"},
                                               {"components", {{{"type", "enemy_bullet_mover"}}}}});

        auto* ground = world->create("Ground").add_component<engine::NavMeshSource>();
        ground->shape = "ground";
        ground->width = 30;
        ground->depth = 30;
        // The player far off, so that the shots are still in flight when they are checked.
        player = &world->create("Player");
        player->set_tag("Player");
        player->transform().set_position({0, 1, -300});
        camera = &world->create("Camera");
        camera->set_tag("MainCamera");
        // The camera shares the player's z. The gun test measures the scattered shots from the
        // camera and expects no offset in depth.
        camera->transform().set_position({0, 1.7f, -300});
        camera->add_component<engine::Camera>();
        engine::GameObject& sound = world->create("Sound");
        sound.set_tag("interactive_sound");
        sound_probe = sound.add_component<fire_sound_probe>();

        engine::GameObject& w = world->create("Wandering");
        w.set_tag("dest_wand");
        wand = w.add_component<game::position_distributor>();
        engine::GameObject& c = world->create("Cover");
        c.set_tag("dest_pos");
        cover = c.add_component<game::dest_positions>();
    }
    void TearDown() override {
        game::golden_effect_controller::is_golden_bullet = false;
        engine::NavMeshCache::set_directory(saved_cache_);
        GameTest::TearDown();
    }

    // Makes a bare object that serves only as a position. The world owns it, and the lists refer
    // to it by address.
    engine::GameObject& make_point(const char* name, Vec3 at) {
        engine::GameObject& p = world->create(name);
        p.transform().set_position(at);
        return p;
    }
    // The place in the list is the point's index, counted from 0 in the order of adding. The tests
    // compare that index with `recieve_pos_wand` and with the lock flags.
    void add_wandering(Vec3 at) { wand->wandering_pos.emplace_back(&make_point("Wander", at)); }
    // Adds a low wall to the cover list. Walls and pillars share the list and its indices, so the
    // first position added is 0 and the next is 1, whatever their kind.
    void add_wall(Vec3 at) {
        engine::GameObject& p = make_point("Wall", at);
        p.add_component<game::target_properties>()->is_blocker = true;
        cover->dest_pos.emplace_back(&p);
    }
    // Adds a pillar with the side point from which the soldier fires. Only the pillar goes into
    // the cover list; the side point hangs on its properties, so it takes up no index and has no
    // lock of its own.
    void add_pillar(Vec3 at, Vec3 side) {
        engine::GameObject& p = make_point("Pillar", at);
        auto* props = p.add_component<game::target_properties>();
        props->is_pillar = true;
        props->pillar_new_destination = &make_point("PillarSide", side);
        cover->dest_pos.emplace_back(&p);
    }

    // The navigating soldier as its template builds it (the model and its animator first,
    // as the damage component looks for it). Without `walks`, only the gun and the damage.
    Soldier make_soldier(Vec3 at, const char* controller = "test_soldier_nav", bool walks = true) {
        Soldier s;
        s.root = &world->create("Soldier");
        s.root->set_tag("enemy_soldier");
        s.root->transform().set_position(at);
        engine::GameObject& model = world->create("Model", s.root);
        s.anim = model.add_component<engine::Animator>();
        s.anim->controller = controller;
        engine::GameObject& muzzle = world->create("Muzzle", s.root);
        engine::GameObject& fire_pos = world->create("BulletFirePos", s.root);
        // The position is local to the root, so the place the shots leave from turns with the
        // soldier: 1.4 up and 0.5 ahead.
        fire_pos.transform().set_local_position({0, 1.4f, 0.5f});
        s.damage = s.root->add_component<game::enemy_damage>();
        // The agent is added before the movement component that steers it. When this block is
        // skipped, both pointers keep their null defaults.
        if (walks) {
            s.agent = s.root->add_component<engine::NavMeshAgent>();
            s.move = s.root->add_component<game::enemy_movement1>();
        }
        s.gun = s.root->add_component<game::enemy_burst_fire>();
        // The gun's references are filled in after the component is added but before a frame is
        // stepped, since nothing in this function advances the world.
        s.gun->bullet = templ("test_enemy_bullet");
        s.gun->bullet_fire_pos = &fire_pos;
        s.gun->muzzle = &muzzle;
        return s;
    }

    // Goes through the message rather than a method call, so it can also be sent to a soldier
    // whose movement has been switched off by death. No frame is stepped, so checks right after it
    // see only the immediate effect.
    void alarm(Soldier& s) { s.root->send_message("start_shooting"); }
    // Adding a half rounds to the nearest frame, so a product that lands just under a whole number
    // does not lose one: 0.3 s gives 18 frames, 0.5 s gives 30.
    void wait(float seconds) { frames(static_cast<int>(seconds * 60 + 0.5f)); }

    // Steps frames until `done` holds (checked after each frame, after `each`) or `seconds`
    // run out.
    bool run_until(const std::function<bool()>& done, float seconds,
                   const std::function<void()>& each = {}) {
        // One frame is stepped before the first check, so a condition that already holds still
        // costs a frame. A limit of 15 s allows 900 frames, and running out returns false, which
        // the callers assert on.
        const int n = static_cast<int>(seconds * 60);
        for (int i = 0; i < n; ++i) {
            world->step(1.0f / 60);
            // An empty std::function throws when called, hence the test. Running `each` ahead of
            // `done` lets a watcher record the very frame on which the wait ends, and lets `done`
            // read what it has just recorded.
            if (each) each();
            if (done()) return true;
        }
        return false;
    }

    static float flat_distance(Vec3 a, Vec3 b) {
        a.y = b.y = 0;
        return engine::distance(a, b);
    }
    static std::set<int> locked(const std::vector<bool>& locks) {
        std::set<int> out;
        for (std::size_t i = 0; i < locks.size(); ++i)
            if (locks[i]) out.insert(static_cast<int>(i));
        return out;
    }
    // Bursts at low walls and frames counted beside pillars, of every soldier so far.
    std::size_t wall_bursts() const { return counted(&game::enemy_movement1::wall_bursts); }
    std::size_t pillar_frames() const {
        return counted(&game::enemy_movement1::pillar_fire_frames);
    }
    std::size_t counted(int game::enemy_movement1::*field) const {
        std::size_t n = 0;
        for (const game::enemy_movement1* m : world->find_objects_of_type<game::enemy_movement1>())
            n += static_cast<std::size_t>(m->*field);
        return n;
    }

    engine::GameObject* player = nullptr;
    engine::GameObject* camera = nullptr;
    fire_sound_probe* sound_probe = nullptr;
    game::position_distributor* wand = nullptr;
    game::dest_positions* cover = nullptr;
    std::string saved_cache_;
};

TEST_F(NavSoldierTest, StrollsBetweenWanderingPointsAndAlternatesLookArounds) {
    const Vec3 points[] = {{3, 0, 0}, {-3, 0, 0}};
    for (Vec3 p : points)
        add_wandering(p);
    // The start is about 3.6 units from either point, so neither counts as reached at the outset
    // under the 1.2 limit below.
    Soldier s = make_soldier({0, 0, 2});

    // Each look-around as it starts: its tag and the wandering point the soldier stands at.
    std::vector<std::string> looks;
    std::vector<int> at_point;
    std::string last_tag;
    float fastest = 0;
    bool walking_param = false;
    // Runs after every frame and acts only when the tag changes, so a look-around lasting many
    // frames is recorded once.
    auto watch = [&] {
        const std::string tag = s.anim->current_state_info().tag.str();
        if (tag != last_tag && (tag == "look_here_there_tag" || tag == "idle_look_tag")) {
            looks.push_back(tag);
            // Stays -1 when the soldier is at neither point. The points are 6 apart, so at most
            // one can be within 1.2.
            int near = -1;
            for (int i = 0; i < 2; ++i)
                if (engine::distance(s.pos(), points[i]) < 1.2f) near = i;
            at_point.push_back(near);
            EXPECT_EQ(near, s.move->recieve_pos_wand);
            EXPECT_FLOAT_EQ(s.anim->get_float("mover_speed"), 0.1f);
        }
        last_tag = tag;
        const float v = s.agent->velocity().length();
        fastest = std::max(fastest, v);
        if (v > 0.5f && s.anim->get_float("mover_speed") == 0.2f) walking_param = true;
    };
    // Four look-arounds need about 3.6 + 3 x 6 = 21.6 units of walking, some 14.4 s at 1.5 units a
    // second, plus the short looks, so 30 s leaves room.
    ASSERT_TRUE(run_until([&] { return looks.size() == 4; }, 30, watch));

    EXPECT_EQ(looks, (std::vector<std::string>{"look_here_there_tag", "idle_look_tag",
                                               "look_here_there_tag", "idle_look_tag"}));
    // Each look-around at the other point than the last.
    for (std::size_t i = 1; i < at_point.size(); ++i) {
        EXPECT_GE(at_point[i], 0);
        EXPECT_NE(at_point[i], at_point[i - 1]);
    }
    EXPECT_LE(fastest, 1.5f + 0.05f);  // a stroll
    // The lower bound guards the upper one: a soldier that hardly moved would also stay under the
    // stroll limit.
    EXPECT_GT(fastest, 1.0f);
    EXPECT_TRUE(walking_param);
    EXPECT_FALSE(s.move->firing_mode_activated);
    // It holds exactly the point it is at.
    EXPECT_EQ(locked(wand->pos_free_lock_wand), std::set<int>{s.move->recieve_pos_wand});
}

TEST_F(NavSoldierTest, AlarmedSoldierFightsFromALowWallAndMovesOnAfterFifteenBursts) {
    add_wandering({4, 0, 0});
    add_wandering({-4, 0, 0});
    const Vec3 wall_a{6, 0, 6}, wall_b{-6, 0, 6};
    add_wall(wall_a);
    Soldier s = make_soldier({0, 0, 0});
    // Thirty frames take the soldier through its start-up and up to walking pace, so that the
    // alarm interrupts a stroll under way.
    wait(0.5f);
    const Vec3 wander_target = s.move->target_point_wand;
    ASSERT_GT(s.agent->velocity().length(), 0.5f);  // strolling

    alarm(s);
    EXPECT_TRUE(s.move->firing_mode_activated);
    EXPECT_EQ(s.move->recieve_pos_firing, 0);
    EXPECT_TRUE(s.anim->get_bool("scared_run"));
    // A wandering point handed over now is not taken.
    ASSERT_TRUE(wand->get_random_position(*s.move, s.move->recieve_pos_wand));
    wait(0.3f);
    EXPECT_EQ(s.move->target_point_wand, wander_target);
    EXPECT_LT(flat_distance(s.agent->destination(), wall_a), 0.01f);
    EXPECT_FLOAT_EQ(s.agent->speed, 4.0f);

    // Crouched behind the wall, the first bursts.
    ASSERT_TRUE(run_until([&] { return wall_bursts() == 2; }, 15));
    const Vec3 at_wall = s.pos();
    EXPECT_LT(engine::distance(at_wall, wall_a), 1.0f);
    // With two bursts in the log the count is already 2 x 3 = 6, so a burst is logged no earlier
    // than its third shot. The later checks of 45 and 48 rest on the same order.
    EXPECT_EQ(s.gun->bullet_count, 6);  // three shots a burst

    // Another alarm does not send it off, though another position is free now.
    alarm(s);
    add_wall(wall_b);
    // Keeps the greatest distance seen over all the frames, so a trip away and back between two
    // bursts would still show.
    float strayed = 0;
    ASSERT_TRUE(
        run_until([&] { return wall_bursts() == 14; }, 30,
                  [&] { strayed = std::max(strayed, engine::distance(s.pos(), at_wall)); }));
    EXPECT_LT(strayed, 0.2f);
    EXPECT_EQ(s.move->recieve_pos_firing, 0);
    EXPECT_EQ(s.move->fifteen_times, 14);
    EXPECT_EQ(locked(cover->pos_free_lock_fired), std::set<int>{0});

    // The fifteenth burst: the wall is released once the next position is taken.
    ASSERT_TRUE(run_until([&] { return wall_bursts() == 15; }, 10));
    // The counter stood at 14 one burst ago. Reaching fifteen sets it back to zero in the same
    // frame in which the next wall is taken and the old one released.
    EXPECT_EQ(s.move->fifteen_times, 0);
    EXPECT_EQ(s.move->recieve_pos_firing, 1);
    EXPECT_EQ(locked(cover->pos_free_lock_fired), std::set<int>{1});
    EXPECT_TRUE(s.anim->get_bool("after_fire_simple_run"));
    EXPECT_EQ(s.gun->bullet_count, 45);
    // Straight there: no burst on the way, none left over at the old wall.
    float burst_from_b = 0;
    ASSERT_TRUE(run_until([&] { return wall_bursts() == 16; }, 15,
                          [&] {
                              if (s.tagged("firing_stand_tag"))
                                  burst_from_b =
                                      std::max(burst_from_b, engine::distance(s.pos(), wall_b));
                          }));
    EXPECT_LT(burst_from_b, 1.0f);
    EXPECT_LT(engine::distance(s.pos(), wall_b), 1.0f);
    EXPECT_EQ(s.gun->bullet_count, 48);
}

// A soldier tells its first burst at a low wall and its first frames beside a pillar once:
// the lines keep saying who fights where without one for every burst and frame.
TEST_F(NavSoldierTest, EachSoldierTellsItsWallAndPillarFireOnce) {
    add_wandering({10, 0, 10});
    add_wandering({-10, 0, 10});
    add_wall({6, 0, 6});
    add_wall({-6, 0, 6});
    Soldier a = make_soldier({1, 0, 0});
    Soldier b = make_soldier({-1, 0, 0});
    frames(1);
    alarm(a);
    alarm(b);
    ASSERT_TRUE(
        run_until([&] { return a.move->wall_bursts >= 4 && b.move->wall_bursts >= 4; }, 30));
    EXPECT_EQ(engine::Log::count("print for fire, for blocker"), 2u);

    add_pillar({4, 0, -4}, {4, 0, -8});
    Soldier c = make_soldier({0, 0, -2});
    alarm(c);
    ASSERT_TRUE(run_until([&] { return c.move->pillar_fire_frames >= 20; }, 30));
    EXPECT_EQ(engine::Log::count("print for fire, for pillar"), 1u);
    EXPECT_EQ(engine::Log::count("print for fire, for blocker"), 2u);
}

// Halted at its wall, a soldier is still shoved about by the crowd. Pushed out of the arrival
// distance between two bursts, it stood there for good, crouched and silent, and the level
// could be neither won nor lost; it walks back and fights on.
TEST_F(NavSoldierTest, SoldierPushedOffItsWallSpotWalksBackAndFightsOn) {
    add_wandering({4, 0, 0});
    add_wandering({-4, 0, 0});
    const Vec3 wall{6, 0, 6};
    add_wall(wall);
    Soldier s = make_soldier({0, 0, 0});
    // One frame lets the soldier start up before the alarm, unlike the pillar test below, which
    // sends the alarm first.
    frames(1);
    alarm(s);
    ASSERT_TRUE(run_until([&] { return wall_bursts() == 2; }, 15));
    // Waits for the gap between bursts. The agent has no path then, so nothing already under way
    // would carry the soldier back after the push.
    ASSERT_TRUE(run_until([&] { return !s.move->crouching; }, 5));
    ASSERT_FALSE(s.agent->has_path());

    // As a soldier running past leaves it: off the spot, halted, between bursts.
    ASSERT_TRUE(s.agent->warp(wall + Vec3{1.6f, 0, 0.8f}));
    ASSERT_GE(flat_distance(s.pos(), wall), 1.5f);
    ASSERT_TRUE(run_until([&] { return wall_bursts() == 4; }, 15));
    EXPECT_LT(flat_distance(s.pos(), wall), 1.0f);
    EXPECT_EQ(s.move->recieve_pos_firing, 0);
    // The count runs on from 2 to 4, so walking back neither restarted it nor passed for a move to
    // a new position.
    EXPECT_EQ(s.move->fifteen_times, 4);
}

TEST_F(NavSoldierTest, AlarmBeforeStartUpGoesToCoverAndPillarsAreWorkedEachTime) {
    add_wandering({10, 0, 10});
    add_wandering({-10, 0, 10});
    const Vec3 pillar1{4, 0, -4}, side1{4, 0, -8}, side2{-4, 0, 0};
    add_pillar(pillar1, side1);
    Soldier s = make_soldier({0, 0, 0});
    game::Gun::flag_alarmed = true;  // the player has fired: the fight is on
    alarm(s);                        // as the spawner does, before the soldier's first frame
    world->step(1.0f / 60);
    EXPECT_TRUE(s.move->firing_mode_activated);
    EXPECT_EQ(s.move->recieve_pos_wand, -1);
    EXPECT_TRUE(locked(wand->pos_free_lock_wand).empty());
    EXPECT_EQ(s.move->recieve_pos_firing, 0);

    // The tagged states it passes through, and where it stands as each burst begins.
    std::vector<std::string> tags;
    std::vector<Vec3> burst_at;
    auto watch = [&] {
        const std::string tag = s.anim->current_state_info().tag.str();
        if (tags.empty() || tags.back() != tag) {
            tags.push_back(tag);
            if (tag == "firing_stand_tag") burst_at.push_back(s.pos());
        }
    };
    ASSERT_TRUE(run_until([&] { return pillar_frames() == 15; }, 20, watch));
    // It stood at the pillar, then stepped out to the side point and fired only there.
    auto idle = std::find(tags.begin(), tags.end(), "idle_for_pillar");
    ASSERT_NE(idle, tags.end());
    EXPECT_EQ(std::find(tags.begin(), idle, "firing_stand_tag"), idle);
    ASSERT_FALSE(burst_at.empty());
    for (Vec3 p : burst_at) {
        EXPECT_LT(engine::distance(p, side1), 2.0f);
        EXPECT_GT(engine::distance(p, pillar1), 1.5f);
    }
    EXPECT_EQ(wall_bursts(), 0u);
    EXPECT_GT(engine::dot(s.root->transform().forward(), Vec3{0, 0, -1}), 0.99f);  // at the player

    // It left after 15 counted frames. With no other position free it works the same pillar
    // again, side point included.
    EXPECT_FALSE(s.move->pillar_bool);
    EXPECT_FALSE(s.move->one_time);
    burst_at.clear();
    ASSERT_TRUE(run_until([&] { return pillar_frames() == 30; }, 20, watch));
    ASSERT_FALSE(burst_at.empty());
    EXPECT_LT(engine::distance(burst_at.front(), side1), 2.0f);
    EXPECT_EQ(s.move->recieve_pos_firing, 0);

    // With a second pillar free it moves there, releasing the first.
    add_pillar({-4, 0, 4}, side2);
    ASSERT_TRUE(run_until([&] { return pillar_frames() == 45; }, 20, watch));
    EXPECT_EQ(s.move->recieve_pos_firing, 1);
    EXPECT_EQ(locked(cover->pos_free_lock_fired), std::set<int>{1});
    burst_at.clear();
    ASSERT_TRUE(run_until([&] { return pillar_frames() == 46; }, 20, watch));
    ASSERT_FALSE(burst_at.empty());
    EXPECT_LT(engine::distance(burst_at.front(), side2), 2.0f);
}

// The spawner alarms every soldier it makes before the soldier's start-up. Until the level's
// fight begins that alarm is not taken: the start-up soldiers stroll. The fight begins with the
// player's first shot (which alarms every soldier) or any alarm a started soldier takes, such
// as a spotted ride's "start_action"; a soldier made after that goes straight to cover.
TEST_F(NavSoldierTest, StartUpSoldiersStrollUntilTheFightBegins) {
    for (float x : {-8.0f, -4.0f, 4.0f, 8.0f, 0.0f})
        add_wandering({x, 0, 8});
    for (float x : {-6.0f, 6.0f, 0.0f})
        add_wall({x, 0, -6});
    struct Case {
        const char* how;
        std::function<void(Soldier&)> begin;  // given a strolling soldier
    };
    const Case cases[] = {
        {"the player's first shot",
         [&](Soldier& s) {
             game::Gun::flag_alarmed = true;
             alarm(s);
         }},
        {"a spotted ride", [&](Soldier& s) { s.root->send_message("start_action"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        game::Gun::flag_alarmed = false;
        game::enemy_movement1::field_alarmed = false;
        Soldier early = make_soldier({0, 0, 0});
        alarm(early);  // as the spawner does
        const Vec3 from = early.pos();
        wait(1.5f);
        EXPECT_FALSE(early.move->firing_mode_activated);
        EXPECT_GE(early.move->recieve_pos_wand, 0);
        EXPECT_FALSE(early.anim->get_bool("scared_run"));
        EXPECT_GT(engine::distance(early.pos(), from), 1.0f);

        c.begin(early);
        EXPECT_TRUE(early.move->firing_mode_activated);
        EXPECT_GE(early.move->recieve_pos_firing, 0);

        Soldier late = make_soldier({2, 0, 0});
        alarm(late);
        world->step(1.0f / 60);
        EXPECT_TRUE(late.move->firing_mode_activated);
        EXPECT_EQ(late.move->recieve_pos_wand, -1);
        late.root->send_message(game::msg::damage_is, 1000.0f);
        early.root->send_message(game::msg::damage_is, 1000.0f);
        wait(0.1f);
    }
}

TEST_F(NavSoldierTest, DeathStopsTheAgentForGood) {
    add_wandering({4, 0, 0});
    add_wall({8, 0, 8});
    Soldier s = make_soldier({0, 0, 0});
    alarm(s);
    // The wall is over 11 units off and 0.6 s at speed 4 covers at most 2.4, so the soldier is hit
    // in full run.
    wait(0.6f);
    ASSERT_GT(s.agent->velocity().length(), 1.0f);

    s.root->send_message("damage_is", 1000.0f);
    frames(2);
    // Taken after the death has been worked through, so that motion from the last running frame is
    // not counted as drift.
    const Vec3 fell = s.pos();
    EXPECT_TRUE(s.move->is_soldier_dead);
    EXPECT_FALSE(s.move->enabled());
    // The component itself is removed, not just halted, so the checks from here on use the root
    // alone.
    EXPECT_EQ(s.root->get_component<engine::NavMeshAgent>(), nullptr);
    // Later alarms and golden-shot stops find nothing to do.
    alarm(s);
    s.root->send_message("golden_shot_stop_navmesh_agent");
    wait(1);
    EXPECT_LT(engine::distance(s.pos(), fell), 1e-4f);
}

TEST_F(NavSoldierTest, GoldenShotStopHoldsTheSoldierUntilTheFlightEnds) {
    add_wandering({5, 0, 0});
    add_wandering({-5, 0, 0});
    Soldier s = make_soldier({0, 0, 0});
    wait(0.5f);
    ASSERT_GT(s.agent->velocity().length(), 0.5f);

    // The flag goes up before the message, as both play a part: the message stops the agent, and
    // the soldier stays held while the flag is up.
    game::golden_effect_controller::is_golden_bullet = true;
    s.root->send_message("golden_shot_stop_navmesh_agent");
    frames(1);
    // Measured one frame after the stop. Over the next second a strolling soldier would cover more
    // than a unit, against the 0.05 allowed.
    const Vec3 held = s.pos();
    wait(1);
    EXPECT_LT(engine::distance(s.pos(), held), 0.05f);
    EXPECT_FALSE(s.agent->has_path());
    EXPECT_TRUE(s.move->held_for_golden_shot());

    // Only the flag is lowered and no message is sent, so the soldier has to notice by itself and
    // finish the walk to its wandering point.
    game::golden_effect_controller::is_golden_bullet = false;
    ASSERT_TRUE(run_until([&] { return s.move->seeing_around; }, 10));
    EXPECT_LT(engine::distance(s.pos(), s.move->target_point_wand), 1.0f);
}

// ---- the gun ----

class BurstFireTest : public NavSoldierTest {
  protected:
    void SetUp() override {
        NavSoldierTest::SetUp();
        rig = make_soldier({0, 0, 0}, "test_burst_only", /*walks=*/false);
        muzzle = rig.root->find_child("Muzzle");
        // The hook is static, so it sees the shots of every gun in the world; the rig is the only
        // one here. Only the target is kept.
        game::enemy_bullet_mover::on_fired = [this](const engine::GameObject&, Vec3, Vec3 to) {
            fired.push_back(to);
        };
    }
    // The shots fired since the last call, by target.
    std::vector<Vec3> new_shots() {
        std::vector<Vec3> out;
        out.swap(fired);
        return out;
    }
    Soldier rig;
    engine::GameObject* muzzle = nullptr;
    std::vector<Vec3> fired;
};

TEST_F(BurstFireTest, FiresThreeShotsAPassEveryFifthAtThePlayer) {
    wait(0.5f);
    EXPECT_EQ(rig.gun->bullet_count, 0);  // not in a burst state
    EXPECT_FALSE(muzzle->active_self());

    // The parameter stays true, so the machine goes back into the burst each time a pass ends, and
    // passes follow one another until it is cleared.
    rig.anim->set_bool("fire", true);
    std::vector<Vec3> shots;
    std::vector<int> shot_frames;
    int frame = 0, passes = 0;
    bool was_burst = false, muzzle_seen = false;
    ASSERT_TRUE(run_until([&] { return shots.size() == 12; }, 5,
                          [&] {
                              ++frame;
                              for (Vec3 t : new_shots()) {
                                  EXPECT_TRUE(rig.tagged("firing_stand_tag"));
                                  shots.push_back(t);
                                  shot_frames.push_back(frame);
                              }
                              const bool burst = rig.tagged("firing_stand_tag");
                              // Adds one only on the frame where the burst begins, so a pass of
                              // many frames counts once.
                              passes += burst && !was_burst;
                              was_burst = burst;
                              muzzle_seen |= muzzle->active_self();
                          }));
    EXPECT_EQ(passes, 4);  // three shots in each pass, though a fourth would fit
    for (std::size_t i = 0; i + 1 < shot_frames.size(); ++i) {
        // Index 2, 5 or 8 is the third shot of its pass, and the gap after it includes the change
        // of pass, so it is not held to the spacing of 0.15 s x 60 = 9 frames.
        if (i % 3 == 2) continue;                                // the next pass
        EXPECT_NEAR(shot_frames[i + 1] - shot_frames[i], 9, 1);  // 0.15 s
    }
    EXPECT_TRUE(muzzle_seen);
    EXPECT_EQ(rig.gun->bullet_count, 12);
    EXPECT_EQ(sound_probe->heard, 12);

    const Vec3 cam = camera->transform().position();
    for (std::size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(i);
        // The fifth and tenth of the twelve shots, at indices 4 and 9, go exactly to the player's
        // position. The count carries over from pass to pass, as a pass has only three shots.
        if ((i + 1) % 5 == 0) {
            EXPECT_EQ(shots[i], player->transform().position());
            continue;
        }
        // The other shots scatter around the camera in whole steps from -5 to 4 sideways and up,
        // with none in depth. The small tolerance covers rounding from adding to and subtracting
        // the camera's 1.7 height.
        const Vec3 d = shots[i] - cam;
        EXPECT_FLOAT_EQ(d.z, 0);
        for (float v : {d.x, d.y}) {
            EXPECT_NEAR(v, std::round(v), 1e-4f);
            EXPECT_GE(v, -5.0f - 1e-4f);
            EXPECT_LE(v, 4.0f + 1e-4f);
        }
    }
    // The flash goes out after the last shot.
    rig.anim->set_bool("fire", false);
    wait(0.5f);
    EXPECT_FALSE(muzzle->active_self());
}

TEST_F(BurstFireTest, HoldsFireDuringTheGoldenShotAfterTheLevelEndsAndOnceDead) {
    rig.anim->set_bool("fire", true);
    // Each entry switches one reason to hold fire on or off. Death has no way back and ignores the
    // off call, so it must stay last: an entry after it would find a dead soldier.
    const std::vector<std::pair<std::string, std::function<void(bool)>>> holds = {
        {"golden shot", [](bool on) { game::golden_effect_controller::is_golden_bullet = on; }},
        {"level ended", [](bool on) { game::game_data::is_game_end = on; }},
        {"dead", [this](bool on) {
             if (on) rig.root->send_message("damage_is", 1000.0f);
         }}};
    for (const auto& [name, hold] : holds) {
        SCOPED_TRACE(name);
        hold(true);
        const int before = rig.gun->bullet_count;
        // A second is longer than a whole 0.6 s pass, and "fire" is still set, so an unheld gun
        // would have added shots by now.
        wait(1);
        EXPECT_EQ(rig.gun->bullet_count, before);
        hold(false);
        if (name == "dead") continue;
        wait(0.5f);
        // Firing again once the hold is lifted shows that the hold, and not a stalled gun, kept
        // the count still.
        EXPECT_GT(rig.gun->bullet_count, before);
    }
}

// The shipped level 1: the soldiers of the first wave stroll about the field before the player
// fires, unalarmed and holding their fire, and the first shot sends every one of them to cover.
class ShippedStrollers : public GameTest {};

TEST_F(ShippedStrollers, LevelOneStartUpSoldiersStrollUntilTheFirstShot) {
    scenes().set_content_dir("content");
    engine::NavMeshCache::set_directory("");
    game::GameManager::level_no = 1;
    load("assult_scene");
    frames(1);
    world->find_object_of_type<game::game_starter>()->start_the_game();
    std::vector<std::pair<game::enemy_movement1*, Vec3>> first_seen;
    float longest = 0;
    for (int f = 0; f < 60 * 20; ++f) {
        frames(1);
        for (auto* m : world->find_objects_of_type<game::enemy_movement1>()) {
            auto it = std::find_if(first_seen.begin(), first_seen.end(),
                                   [m](const auto& e) { return e.first == m; });
            if (it == first_seen.end()) {
                first_seen.emplace_back(m, m->transform().position());
                continue;
            }
            longest = std::max(longest, engine::distance(m->transform().position(), it->second));
            ASSERT_FALSE(m->firing_mode_activated) << "alarmed before the first shot";
        }
    }
    ASSERT_GE(first_seen.size(), 2u);
    for (const auto& [m, from] : first_seen)
        EXPECT_GT(engine::distance(m->transform().position(), from), 3.0f)
            << m->game_object().path() << " stood still";
    EXPECT_GT(longest, 5.0f);

    auto* gun = world->find_object_of_type<game::Gun>();
    ASSERT_NE(gun, nullptr);
    gun->game_object().send_message(engine::NameId("alarm_enemies"));
    for (const auto& [m, from] : first_seen)
        EXPECT_TRUE(m->firing_mode_activated) << m->game_object().path();
}

}  // namespace
}  // namespace gametest
