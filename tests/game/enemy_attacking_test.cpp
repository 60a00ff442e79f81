// Soldiers firing at the player: the aim and the exact 5th shot, the shooting cycles of an
// attack and the crouch between attacks, the frame window in which shots are armed, hit
// reactions, the golden-bullet and level-end holds, the active and tower soldiers, and
// soldiers whose content is missing pieces.

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/enemies/class_of_trans.h"
#include "game/enemies/cover_types.h"
#include "game/enemies/dest_positions.h"
#include "game/enemies/enemy_attacking.h"
#include "game/enemies/enemy_bullet_mover.h"
#include "game/enemies/enemy_damage.h"
#include "game/enemies/parachute.h"
#include "game/weapon/golden_effect_controller.h"
#include "game_fixture.h"
#include "platform/anim/animator.h"
#include "platform/anim/clip_library.h"
#include "platform/app/engine_systems.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"

namespace gametest {
namespace {

using game::enemy_attacking_1;
using game::enemy_attacking_active_sol;
using game::enemy_attacking_base;
using game::enemy_attacking_tower;

// The patrol machine cut down to what the attack waits for, with short states.
const char* kAttackMachine = R"({
  "parameters": [ {"name": "running", "type": "bool"}, {"name": "being_hit", "type": "bool"},
                  {"name": "hide", "type": "bool"}, {"name": "attack", "type": "bool"},
                  {"name": "shoot", "type": "bool"}, {"name": "rand_running", "type": "float"} ],
  "states": [ {"name": "idle", "loop": true},
              {"name": "run_state", "loop": true},
              {"name": "shooting_state", "length": 0.3},
              {"name": "aim_state", "length": 0.1},
              {"name": "crouch_state", "length": 0.3},
              {"name": "hit_state", "length": 0.25} ],
  "default_state": "idle",
  "transitions": [
    {"from": "idle", "to": "shooting_state", "conditions": [{"param": "shoot", "is": true}]},
    {"from": "idle", "to": "run_state", "conditions": [{"param": "running", "is": true}]},
    {"from": "run_state", "to": "hit_state", "conditions": [{"param": "being_hit", "is": true}]},
    {"from": "run_state", "to": "shooting_state", "conditions": [{"param": "shoot", "is": true}]},
    {"from": "hit_state", "to": "run_state", "exit_time": 1},
    {"from": "shooting_state", "to": "aim_state", "exit_time": 1},
    {"from": "aim_state", "to": "shooting_state", "exit_time": 1,
     "conditions": [{"param": "shoot", "is": true}]},
    {"from": "aim_state", "to": "crouch_state", "exit_time": 1,
     "conditions": [{"param": "shoot", "is": false}, {"param": "attack", "is": false},
                    {"param": "hide", "is": true}]},
    {"from": "crouch_state", "to": "aim_state", "exit_time": 1} ]
})";

// A machine without any of the states the attack waits for.
const char* kBlankMachine = R"({
  "parameters": [ {"name": "shoot", "type": "bool"} ],
  "states": [ {"name": "idle", "loop": true} ]
})";

// Notes where each enemy bullet was sent.
struct shot_log {
    // Static, so a hook that captures nothing can reach them. Both lists grow together, so index i
    // in each belongs to the same shot, and shot number i + 1 of the test is at index i.
    static inline std::vector<engine::Vec3> targets;
    static inline std::vector<engine::Vec3> origins;
    static void watch() {
        // The lists outlive a test, so they are emptied here. Otherwise the (i + 1) % 5 checks
        // would count from shots of an earlier test.
        targets.clear();
        origins.clear();
        game::enemy_bullet_mover::on_fired = [](const engine::GameObject&, engine::Vec3 from,
                                                engine::Vec3 to) {
            targets.push_back(to);
            origins.push_back(from);
        };
    }
};

// Counts the shot sounds.
class fire_sound_probe : public engine::Component {
  public:
    // Compared with the shot counter to show that each bullet made one sound. It rises through the
    // play_fire_sound message, which is bound by name below.
    int heard = 0;
    void play_fire_sound() { ++heard; }
    static void reflect(engine::Reflect<fire_sound_probe>& r) {
        r.on<&fire_sound_probe::play_fire_sound>("play_fire_sound");
    }
};

// A seed whose first draw from [lo, hi] is `cycles`: the first attack's draw.
std::uint32_t seed_drawing(int cycles, int lo, int hi) {
    // Tries seeds 1, 2, 3 and so on until one fits, so `cycles` must lie in [lo, hi] or the search
    // does not end. The result helps only if the attack's draw is the first one taken from the
    // world's generator after seeding.
    for (std::uint32_t s = 1;; ++s) {
        engine::Random r(s);
        // The upper bound of range() is exclusive, hence hi + 1: for 5 to 7 this asks for range(5,
        // 8).
        if (r.range(lo, hi + 1) == cycles) return s;
    }
}

// Fixture with a player, a camera, a sound probe and a bullet template in an otherwise bare world.
// Tests add spots and soldiers, step frames, then read the shot log, the soldier's public fields
// and its animator state.
class EnemyAttack : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        game::register_cover_types();
        game::register_enemy_fire_types();
        game::register_attack_types();
        // make_soldier hands these names to the animator as its controller, so the sources have to
        // be in the library before a soldier is built.
        engine::ClipLibrary::instance().add_source("attack_test_soldier", kAttackMachine);
        engine::ClipLibrary::instance().add_source("attack_test_blank", kBlankMachine);
        // The golden flag and the shot counter are static and carry over between tests. Starting
        // from zero is what lets a lone soldier's bullet_count be compared with shots().
        game::golden_effect_controller::is_golden_bullet = false;
        game::enemy_bullet_mover::shots_fired = 0;
        shot_log::watch();
        // Has to exist before make_soldier runs, which looks the template up by this name and
        // stores it in the attack's bullet.
        add_template("test_enemy_bullet", json{{"name", "EnemyBullet"},
                                               {"components", {{{"type", "enemy_bullet_mover"}}}}});

        player = &world->create("Player");
        player->set_tag("Player");
        player->transform().set_position({0, 1, 0});
        engine::GameObject& cam = world->create("MainCamera", player);
        cam.set_tag("MainCamera");
        // Local to the player, who stands at height 1, so the camera ends up at 1 + 0.6 = 1.6, the
        // value camera_pos() returns. Moving either one means changing that function too. The gap
        // also lets the tests tell a shot at the player from one at the camera.
        cam.transform().set_local_position({0, 0.6f, 0});
        cam.add_component<engine::Camera>();
        engine::GameObject& cues = world->create("Sound");
        cues.set_tag("interactive_sound");
        sound = cues.add_component<fire_sound_probe>();
    }
    void TearDown() override {
        game::golden_effect_controller::is_golden_bullet = false;
        // The level-end case leaves this static flag set, and it would hold back the tower
        // soldiers of later tests.
        game::game_data::is_game_end = false;
        GameTest::TearDown();
    }

    engine::Vec3 camera_pos() const { return {0, 1.6f, 0}; }

    // A holder tagged `tag` with one attack spot per given point (spawn ids 0, 1, ...).
    void add_spots(const char* tag, std::vector<engine::Vec3> spots) {
        // The tag decides who uses the spots: the tests put those for enemy_attacking_1 under
        // "dest_pos" and those for the active soldier under "dest_pos_active".
        engine::GameObject& holder = world->create(tag);
        holder.set_tag(tag);
        auto* dest = holder.add_component<game::dest_positions>();
        for (engine::Vec3 p : spots) {
            engine::GameObject& list = world->create("SpotList", &holder);
            engine::GameObject& spot = world->create("Spot", &list);
            spot.transform().set_position(p);
            list.add_component<game::class_of_trans>()->trasn.push_back(&spot);
            // The position in this array is the spawn id, so the lists must be added in the order
            // of `spots`. Each holds a single point, which leaves no doubt about where a soldier
            // should run.
            dest->array_class_of_trans.push_back(&list);
        }
    }

    // A soldier rig as the templates carry it; the attack starts on the next frame unless
    // `enabled` is false (then it waits for its hand-over).
    template <class T>
    T* make_soldier(engine::Vec3 at, bool enabled = true,
                    const char* machine = "attack_test_soldier",
                    engine::GameObject* parent = nullptr) {
        engine::GameObject& root = world->create("Soldier", parent);
        if (!enabled) root.set_active(false);  // built as a template with the attack off
        root.set_tag("enemy_soldier");
        root.transform().set_position(at);
        engine::GameObject& model = world->create("Model", &root);
        model.add_component<engine::Animator>()->controller = machine;
        engine::GameObject& fire_pos = world->create("BulletFirePos", &root);
        fire_pos.transform().set_local_position({0, 1.4f, 0.5f});
        engine::GameObject& flash = world->create("Muzzle", &root);
        // Starts dark, so a lit flash later on can only come from the attack.
        flash.set_active(false);
        T* attack = root.add_component<T>();
        std::string err;
        attack->bullet = {"test_enemy_bullet", scenes().find_template("test_enemy_bullet", err)};
        attack->bullet_fire_pos = &fire_pos;
        attack->muzzle = &flash;
        if (!enabled) {
            // Switched off while the root is still inactive, and only then is the root activated.
            // In the other order the attack would be live for a moment before its hand-over.
            attack->set_enabled(false);
            root.set_active(true);
        }
        return attack;
    }

    // Reads the animator directly, so it can be called before the first frame. The soldier must
    // have one, here on its Model child.
    static std::string state(const enemy_attacking_base* a) {
        return a->animator()->current_state_info().name.str();
    }
    // Steps until `done` holds (true) or `limit` frames have passed (false).
    template <class F>
    bool run_until(F done, int limit = 1200) {
        // Tests the condition before each step, so one that already holds costs no frame, and once
        // more after the last step. `done` therefore runs once per frame, which the predicates
        // that count state changes depend on. The default limit of 1200 frames is 20 s.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            world->step(1.0f / 60);
        }
        return done();
    }
    // Counts the bullets of all soldiers together, so it equals one soldier's bullet_count only
    // when that soldier is alone.
    int shots() const { return game::enemy_bullet_mover::shots_fired; }

    // The world owns both objects; these pointers are good until it is cleared.
    engine::GameObject* player = nullptr;
    fire_sound_probe* sound = nullptr;
};

TEST_F(EnemyAttack, EveryFifthShotGoesToThePlayerTheRestNearTheCamera) {
    // Forces a draw of 7, giving an attack of 8 cycles. With about 7 shots per cycle, 20 shots
    // arrive in the third one, so the first draw is still in place when it is checked below.
    world->random().seed(seed_drawing(7, 5, 7));
    auto* a = make_soldier<enemy_attacking_tower>({4, 0, 30});
    ASSERT_TRUE(run_until([&] { return shot_log::targets.size() >= 20; }));
    EXPECT_EQ(a->max_shooting_allowed, 7);
    // Read once, after the shots, yet valid for all of them, because neither the tower soldier nor
    // the player it faces moves.
    const engine::Vec3 fire_pos = a->bullet_fire_pos->transform().position();
    for (std::size_t i = 0; i < 20; ++i) {
        SCOPED_TRACE(i + 1);
        const engine::Vec3 t = shot_log::targets[i];
        EXPECT_NEAR((shot_log::origins[i] - fire_pos).length(), 0, 1e-4f);
        if ((i + 1) % 5 == 0) {
            // Exact equality: shots 5, 10, 15 and 20 go to the player's own position at height 1,
            // with no offset and not to the camera at 1.6.
            EXPECT_EQ(t, player->transform().position());
            continue;
        }
        // Whole-unit offsets in [-7, 6] across and up, none in depth.
        const engine::Vec3 d = t - camera_pos();
        EXPECT_NEAR(d.z, 0, 1e-5f);
        for (float v : {d.x, d.y}) {
            // The offsets are whole numbers, but adding and subtracting the camera height of 1.6
            // in floats leaves a small error, hence the tolerance.
            EXPECT_NEAR(v, std::round(v), 1e-4f);
            EXPECT_GE(v, -7.0f);
            EXPECT_LE(v, 6.0f);
        }
    }
    EXPECT_EQ(a->bullet_count, shots());
    EXPECT_EQ(sound->heard, shots());
    EXPECT_FLOAT_EQ(a->animator()->speed, 0.7f);
}

TEST_F(EnemyAttack, AnAttackIsMaxPlusOneCyclesThenACrouchThenANewDraw) {
    world->random().seed(seed_drawing(5, 5, 7));
    auto* a = make_soldier<enemy_attacking_tower>({0, 0, 30});
    ASSERT_TRUE(run_until([&] { return state(a) == "shooting_state"; }));
    ASSERT_EQ(a->max_shooting_allowed, 5);
    // Starts at 1 because the wait above stopped on the first entry into shooting_state. The loop
    // adds one for each later entry, seen as a change of state name, so a draw of 5 gives 6.
    int cycles = 1;
    std::string last = state(a);
    ASSERT_TRUE(run_until([&] {
        const std::string now = state(a);
        if (now == "shooting_state" && last != now) ++cycles;
        last = now;
        return now == "crouch_state";
    }));
    EXPECT_EQ(cycles, 6);
    // These three values are the conditions on the way from aim_state to crouch_state. While
    // "shoot" stays true, aim_state leads back to shooting_state instead.
    EXPECT_FALSE(a->animator()->get_bool("shoot"));
    EXPECT_FALSE(a->animator()->get_bool("attack"));
    EXPECT_TRUE(a->animator()->get_bool("hide"));
    EXPECT_EQ(a->shoot_counter, 0);

    // No shots while crouched; then the next attack draws again (the marker is overwritten)
    // and lasts its own draw plus one cycles.
    const int before = shots();
    ASSERT_TRUE(run_until([&] { return !a->wait_for_anim_start; }));
    // 99 lies outside the 5 to 7 range of the draw, so finding a value in that range later proves
    // that a new draw took place. It is set once the wait for the animation is over, before the
    // next attack begins.
    a->max_shooting_allowed = 99;
    ASSERT_TRUE(run_until([&] { return state(a) == "shooting_state"; }));
    EXPECT_EQ(shots(), before);
    EXPECT_GE(a->max_shooting_allowed, 5);
    EXPECT_LE(a->max_shooting_allowed, 7);
    EXPECT_TRUE(a->animator()->get_bool("attack"));
    const int second = a->max_shooting_allowed;
    cycles = 1;
    last = state(a);
    ASSERT_TRUE(run_until([&] {
        const std::string now = state(a);
        if (now == "shooting_state" && last != now) ++cycles;
        last = now;
        return now == "crouch_state";
    }));
    EXPECT_EQ(cycles, second + 1);
}

TEST_F(EnemyAttack, ShotsAreArmedFrameByFrameInAWindowOfMaxPlusTwoFrames) {
    world->random().seed(seed_drawing(5, 5, 7));
    auto* a = make_soldier<enemy_attacking_tower>({0, 0, 30});
    // Two windows: the first starts unarmed, the second finds the last arming still set.
    for (const std::vector<int>& expected :
         {std::vector<int>{0, 0, 1, 1, 1, 1, 1}, std::vector<int>{1, 0, 1, 1, 1, 1, 1}}) {
        // Both parts are needed: the state alone also holds after the window has shut, and the
        // flag alone also holds before the state is entered.
        ASSERT_TRUE(
            run_until([&] { return a->wait_for_anim_start && state(a) == "shooting_state"; }));
        std::vector<int> fired;
        // One entry per frame while the window is open. With a draw of 5 it lasts 5 + 2 = 7
        // frames, giving 5 shots the first time and 6 the second, where the arming left over fires
        // in the opening frame.
        while (a->wait_for_anim_start && state(a) == "shooting_state") {
            const int before = shots();
            world->step(1.0f / 60);
            fired.push_back(shots() - before);
            // Stops a window that fails to shut from looping for ever.
            ASSERT_LT(fired.size(), 20u);
        }
        EXPECT_EQ(fired, expected);
        // The window is shut for the rest of the state.
        const int after = shots();
        ASSERT_TRUE(run_until([&] { return state(a) != "shooting_state"; }));
        EXPECT_EQ(shots(), after);
    }
}

TEST_F(EnemyAttack, HitWhileRunningPlaysTheHitStateThenRunsOnHitAtTheSpotFiresOn) {
    // The two spots differ in x, so the target checked below shows that spawn id 1 picked the
    // second list and not the first.
    add_spots("dest_pos", {{-5, 0, 20}, {0, 0, 20}});
    auto* a = make_soldier<enemy_attacking_1>({0, 0, 30}, false);
    frames(2);
    // The hand-over from the patrol: enable, then the spawn id; start-up is a frame later.
    a->set_enabled(true);
    // Sent before any frame has passed since enabling, so the id is known when start-up looks for
    // the spot.
    a->game_object().send_message("my_spawn_id", 1);
    frames(1);
    ASSERT_TRUE(a->is_running);
    EXPECT_EQ(a->target_transform->transform().position(), (engine::Vec3{0, 0, 20}));
    // Half a second of running, enough to leave z = 30 clearly behind and still be far from the
    // spot at z = 20. The hit then lands in mid-run.
    frames(30);
    const engine::Vec3 hit_at = a->transform().position();
    EXPECT_LT(hit_at.z, 29.0f);

    // The first hit comes through the soldier's damage component, as in play.
    a->game_object().add_component<game::enemy_damage>();
    a->game_object().send_message("damage_is", 20.0f);
    EXPECT_FALSE(a->is_running);
    // A short limit is enough, as the transition from run_state to hit_state has no exit time and
    // does not wait for the clip to end.
    ASSERT_TRUE(run_until([&] { return state(a) == "hit_state"; }, 10));
    ASSERT_TRUE(run_until([&] { return state(a) != "hit_state"; }, 60));
    // Gives the attack a frame to notice that hit_state is over and to take up the run again.
    frames(1);
    EXPECT_EQ(a->transform().position(), hit_at);  // held while the hit plays
    EXPECT_TRUE(a->is_running);
    EXPECT_FALSE(a->animator()->get_bool("being_hit"));
    ASSERT_TRUE(run_until([&] { return shots() > 0; }, 300));
    const engine::Vec3 spot = a->transform().position();
    EXPECT_NEAR((spot - engine::Vec3{0, 0, 20}).length(), 0, 0.2f);

    // At the spot: a flinch, and the attack goes on from there.
    a->game_object().send_message("damage_is", 20.0f);
    // In this machine "being_hit" leads out of run_state only. At the spot the flag is raised and
    // lowered without a change of state, which is why the flag is checked here and not the state
    // name.
    EXPECT_TRUE(a->animator()->get_bool("being_hit"));
    EXPECT_FALSE(a->is_running);
    frames(15);
    EXPECT_FALSE(a->animator()->get_bool("being_hit"));
    const int before = shots();
    frames(120);
    EXPECT_GT(shots(), before);
    EXPECT_EQ(a->transform().position(), spot);
}

TEST_F(EnemyAttack, HeldDuringTheGoldenFlightAndAfterTheLevelEnd) {
    add_spots("dest_pos_active", {{4, 0, 30}});
    auto* tower = make_soldier<enemy_attacking_tower>({0, 0, 30});
    // Its spot is where it already stands, so it opens fire without a run and both soldiers are
    // shooting before the cases start.
    auto* active = make_soldier<enemy_attacking_active_sol>({4, 0, 30});
    active->my_spawn_id_is = 0;
    ASSERT_TRUE(run_until([&] { return tower->bullet_count > 0 && active->bullet_count > 0; }));
    struct Case {
        const char* what;
        bool golden, game_end, tower_fires, active_fires;
    };
    const Case cases[] = {
        {"golden flight", true, false, false, false},
        {"back to play", false, false, true, true},
        {"level end: the active soldier fights on", false, true, false, true},
    };
    // The cases run in order on the same two soldiers. The second lifts the golden hold and shows
    // both firing again, so a stop in the third is due to the level end alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::golden_effect_controller::is_golden_bullet = c.golden;
        game::game_data::is_game_end = c.game_end;
        // Taken after the flags change and before any frame, so only shots fired under the new
        // flags count.
        const int t0 = tower->bullet_count, a0 = active->bullet_count;
        // 3 s, longer than the crouch between two attacks, so a soldier that is free to fire
        // cannot be mistaken for one that is held.
        frames(180);
        EXPECT_EQ(tower->bullet_count > t0, c.tower_fires);
        EXPECT_EQ(active->bullet_count > a0, c.active_fires);
    }
}

TEST_F(EnemyAttack, GoldenStopHaltsTheRunUntilTheFlightIsOver) {
    add_spots("dest_pos", {{0, 0, 20}});
    auto* a = make_soldier<enemy_attacking_1>({0, 0, 30});
    a->my_spawn_id_is = 0;
    a->game_object().add_component<game::enemy_damage>();
    frames(10);
    // The golden shot stops every soldier first, then its flight begins.
    a->game_object().send_message("golden_shot_stop_navmesh_agent");
    // Raised with no frame in between. As the end of this test shows, one frame with the flag down
    // is enough to set the soldier running again.
    game::golden_effect_controller::is_golden_bullet = true;
    const engine::Vec3 at = a->transform().position();
    frames(60);
    EXPECT_FALSE(a->is_running);
    EXPECT_EQ(a->transform().position(), at);
    game::golden_effect_controller::is_golden_bullet = false;
    frames(1);
    EXPECT_TRUE(a->is_running);
    EXPECT_TRUE(run_until([&] { return shots() > 0; }, 300));
}

TEST_F(EnemyAttack, ActiveSoldierDetachesRunsToItsSpotAndFiresOncePerCycle) {
    add_spots("dest_pos_active", {{0, 0, 40}, {3, 0, 25}});
    engine::GameObject& group = world->create("Group");
    group.transform().set_position({0, 0, 5});
    auto* a =
        make_soldier<enemy_attacking_active_sol>({0, 0, 25}, false, "attack_test_soldier", &group);
    // Set while the attack is off, so it is in place when enabling hands over control.
    a->my_spawn_id_is = 1;
    EXPECT_EQ(a->game_object().parent(), &group);
    a->set_enabled(true);
    // Checked with no frame stepped, so the detaching happens in the enabling itself. The soldier
    // keeps its world position although the group stands at z = 5.
    EXPECT_EQ(a->game_object().parent(), nullptr);
    EXPECT_NEAR((a->transform().position() - engine::Vec3{0, 0, 25}).length(), 0, 1e-4f);
    ASSERT_TRUE(run_until([&] { return state(a) == "shooting_state"; }));
    EXPECT_NEAR((a->transform().position() - engine::Vec3{3, 0, 25}).length(), 0, 0.2f);
    EXPECT_GE(a->max_shooting_allowed, 5);
    EXPECT_LE(a->max_shooting_allowed, 14);

    // One shot in the frame after each entry into the shooting state, none in any other.
    bool entered = true;
    // Counts the entries whose shot has been checked. `entered` begins as true because the wait
    // above stopped on the very frame shooting_state was entered.
    int cycles = 0;
    // 15 s. A cycle is 0.3 s of shooting and 0.1 s of aiming, or 24 frames at speed 1, so about 37
    // would fit without crouches and more than 20 remain with them.
    for (int i = 0; i < 900; ++i) {
        const int before = shots();
        const std::string was = state(a);
        world->step(1.0f / 60);
        ASSERT_EQ(shots() - before, entered ? 1 : 0) << "frame " << i;
        cycles += entered;
        // Evaluated after the step and used in the next round, which expresses the rule that the
        // shot follows one frame after the entry.
        entered = state(a) == "shooting_state" && was != "shooting_state";
    }
    EXPECT_GT(cycles, 20);
    ASSERT_GE(shot_log::targets.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i + 1);
        const engine::Vec3 t = shot_log::targets[i];
        if ((i + 1) % 5 == 0) {
            EXPECT_EQ(t, player->transform().position());
            continue;
        }
        const engine::Vec3 d = t - camera_pos();
        EXPECT_NEAR(d.x, std::round(d.x), 1e-4f);
        EXPECT_GE(d.x, -2.0f);
        EXPECT_LE(d.x, 1.0f);
        // Height is not tied to whole units as x is, so only its range is checked, widened
        // slightly for float error.
        EXPECT_GE(d.y, -1.5f - 1e-4f);
        EXPECT_LE(d.y, 0.5f + 1e-4f);
        EXPECT_NEAR(d.z, 0, 1e-5f);
    }
    EXPECT_FLOAT_EQ(a->animator()->speed, 1.0f);
    EXPECT_FALSE(a->muzzle->active_self());
}

TEST_F(EnemyAttack, TowerSoldierAttacksAtOnceWhereItStandsWhenItsParachuteLands) {
    auto* a = make_soldier<enemy_attacking_tower>({2, 8, 30}, false);
    a->game_object().add_component<game::Parachute>();
    const engine::Vec3 at = a->transform().position();
    // 230 frames are 3.83 s, just short of the landing at 4 s. The wait below may use 30 more, so
    // the attack has to come on by frame 260.
    frames(230);  // under 4 s
    EXPECT_FALSE(a->enabled());
    ASSERT_TRUE(run_until([&] { return a->enabled(); }, 30));
    // Enabling and start-up are a frame apart, and the fields and animator flags below are set by
    // start-up.
    frames(1);
    EXPECT_TRUE(a->waiting_end_state);
    EXPECT_FALSE(a->is_running);
    for (const char* b : {"hide", "attack", "shoot"})
        EXPECT_TRUE(a->animator()->get_bool(b)) << b;
    ASSERT_TRUE(run_until([&] { return shots() > 0; }, 60));
    // There is no ground in this world and the soldier still hangs at height 8, so equality shows
    // that the attack itself does not move it.
    EXPECT_EQ(a->transform().position(), at);
    // The flash stays on through a burst and goes out once the shots stop.
    EXPECT_TRUE(a->muzzle->active_self());
    frames(3);
    EXPECT_TRUE(a->muzzle->active_self());
    ASSERT_TRUE(run_until([&] { return state(a) == "aim_state"; }, 120));
    frames(3);
    EXPECT_FALSE(a->muzzle->active_self());
    // Facing the player, turned about the vertical only.
    const engine::Vec3 f = a->transform().forward();
    EXPECT_NEAR(f.y, 0, 1e-4f);
    // The player is 2 across and 30 away in depth, so the level direction has z = -30 / sqrt(904),
    // about -0.998. The height difference of 7 must not tilt the soldier, hence the zero y above.
    EXPECT_LT(f.z, -0.9f);
}

TEST_F(EnemyAttack, MissingContentLeavesTheSoldierWaitingQuietly) {
    // No attack spot for its spawn id: it fights from where it stands.
    add_spots("dest_pos", {{0, 0, 20}});
    auto* lost = make_soldier<enemy_attacking_1>({6, 0, 30});
    // Only spawn id 0 has a spot, so 4 is out of range. It is set before the first frame, in time
    // for start-up.
    lost->my_spawn_id_is = 4;
    // A machine that never enters the awaited states.
    auto* frozen = make_soldier<enemy_attacking_tower>({-6, 0, 30}, true, "attack_test_blank");
    frames(5);
    EXPECT_TRUE(engine::Log::contains("no attack spot"));
    EXPECT_FALSE(lost->is_running);
    EXPECT_TRUE(lost->waiting_end_state);
    // Counted after start-up has logged its complaint. The same count 300 frames later means that
    // neither soldier repeats a message frame by frame.
    const std::size_t lines = engine::Log::last(engine::Log::kCapacity).size();
    frames(300);
    EXPECT_EQ(engine::Log::last(engine::Log::kCapacity).size(), lines);
    EXPECT_TRUE(frozen->waiting_end_state);
    // Both flags remain set because the blank machine has just "idle". The soldier goes on waiting
    // for a state that does not come and fires nothing.
    EXPECT_TRUE(frozen->wait_for_anim_start);
    EXPECT_EQ(frozen->bullet_count, 0);
    EXPECT_GT(lost->bullet_count, 0);
}

// The shipped tower soldier on the shipped patrol machine, cross-fades and all.
TEST_F(EnemyAttack, ShippedTowerSoldierCyclesThroughShootingAndCrouching) {
    use_shipped_content();
    auto systems = std::make_unique<engine::EngineSystems>(*world, true);
    engine::GameObject* s =
        scenes().instantiate("soldier_tower", {3, 6, 40}, engine::Quat::identity());
    ASSERT_NE(s, nullptr);
    auto* a = s->get_component<enemy_attacking_tower>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->animator(), nullptr);
    frames(30);
    EXPECT_EQ(a->bullet_count, 0);  // not alarmed yet
    a->set_enabled(true);
    int crouches = 0, cycles = 0;
    std::string last = state(a);
    // Two attacks of at most 8 cycles take 2 * 8 * 3.6 = 57.6 s, so 80 s leaves room for both
    // crouches. At least 6 cycles each gives the lower bound of 12 below.
    for (int i = 0; i < 60 * 80; ++i) {  // two attacks of 6 to 8 cycles, 3.6 s each
        world->step(1.0f / 60);
        const std::string now = state(a);
        if (now != last) {
            cycles += now == "shooting_state";
            crouches += now == "crouch_state";
        }
        last = now;
    }
    EXPECT_GE(crouches, 2);
    EXPECT_GE(cycles, 2 * 6);
    // More shots than cycles means that it fires in bursts.
    EXPECT_GT(a->bullet_count, cycles);
    EXPECT_EQ(a->bullet_count, shots());
    EXPECT_NEAR((s->transform().position() - engine::Vec3{3, 6, 40}).length(), 0, 1e-4f);
    // Emptied while `systems` is still alive: that local is destroyed at the end of the test body,
    // before TearDown runs.
    world->clear();
}

// The shipped paradrop soldier let go high over the ground: it falls onto its feet, and 4 s
// after it appeared the canopy is gone and it fires from where it landed.
TEST_F(EnemyAttack, ShippedParadropSoldierFallsOntoTheGroundAndOpensFire) {
    use_shipped_content();
    auto systems = std::make_unique<engine::EngineSystems>(*world, true);
    engine::GameObject& ground = world->create("Ground");
    // The box is 1 thick and centred at -0.5, which puts its top at height 0, where the soldier's
    // root should come to rest.
    ground.transform().set_position({0, -0.5f, 40});
    ground.add_component<engine::BoxCollider>()->set_size({60, 1, 60});
    engine::GameObject* s =
        scenes().instantiate("soldier_paradrop", {3, 20, 40}, engine::Quat::identity());
    ASSERT_NE(s, nullptr);
    auto* a = s->get_component<enemy_attacking_tower>();
    ASSERT_NE(a, nullptr);
    engine::GameObject* canopy = s->find_child("Parachute");
    ASSERT_NE(canopy, nullptr);
    frames(60 * 3);
    EXPECT_NEAR(s->transform().position().y, 0, 0.05f);  // on its feet
    EXPECT_TRUE(canopy->active_self());
    EXPECT_FALSE(a->enabled());
    EXPECT_EQ(a->bullet_count, 0);
    // 180 + 62 = 242 frames, two past the 4 s mark, so the canopy is gone and the attack is on.
    frames(60 + 2);
    EXPECT_FALSE(canopy->active_self());
    EXPECT_TRUE(a->enabled());
    // Up to 10 s for the first shot. The position checks that follow then show that attacking has
    // not moved the soldier from its landing point.
    ASSERT_TRUE(run_until([&] { return a->bullet_count > 0; }, 600));
    EXPECT_NEAR(s->transform().position().y, 0, 0.05f);
    EXPECT_NEAR(s->transform().position().x, 3, 0.05f);
    world->clear();
}

}  // namespace
}  // namespace gametest
