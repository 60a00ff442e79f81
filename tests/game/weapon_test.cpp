// The gun: fire rate, the ammunition cycle, hit classification and damage, the miss
// penalty, the golden-bullet decision and the scope's field of view.

#include <algorithm>
#include <cmath>
#include <string>

#include "game/bot/shooting_bot.h"
#include "platform/input/input_system.h"
#include "platform/ui/text.h"
#include "shooting_fixture.h"

namespace gametest {
namespace {

using game::Gun;

// Builds a player with one kind of gun, steps the world frame by frame at 60 frames a second,
// calls Shoot or Zoom, and reads the result from the gun, the bullets in flight and the probes on
// soldiers and player. Gun and GameManager keep part of their state in statics, so tests either
// compare shots_fired with a value taken beforehand or rebuild the fixture between cases. Two
// frames run after each setup before the gun is used. The last test instead loads a shipped level
// and works the launcher through taps on its buttons.
TEST_F(ShootTest, PressingFireTwiceWithinTheFireRateFiresOnce) {
    make_player(Kind::SemiAuto);
    frames(2);
    const int before = Gun::shots_fired;
    gun->Shoot();
    frames(6);  // 0.1 s
    gun->Shoot();
    EXPECT_EQ(Gun::shots_fired - before, 1);
    // With the 6 frames above this makes 13 frames, about 0.217 s. Twelve would land exactly on
    // the 0.2 s limit, where rounding could decide the result.
    frames(7);  // past 0.2 s since the shot
    gun->Shoot();
    EXPECT_EQ(Gun::shots_fired - before, 2);
}

// Fire is requested on every frame and the gun itself refuses what comes too early, so the
// recorded string shows its own rhythm: S for a shot, B for entering the bolt state, R for
// entering the reload. Twelve rounds are the 3 loaded plus three refills of 3, and the reload is
// followed by one more bolt before the next shot.
TEST_F(ShootTest, BoltActionWithClipLevelThreeBoltsAfterEveryThirdRoundAndReloadsAfterTwelve) {
    make_player(Kind::BoltAction, 1.15f, 3);
    frames(2);
    ASSERT_EQ(gun->AmmoIn, 3);
    ASSERT_EQ(gun->Clip, 3);
    std::string events;
    int last_state = gun->gunState;
    int shots = Gun::shots_fired;
    // A start well before time zero makes the first gap at least 10 s, so the first shot cannot
    // become the shortest gap.
    double last_shot = -10;
    double shortest_gap = 1e9;
    // The limit of 2400 frames, 40 s, ends the loop if the gun gets stuck. One pass can add a shot
    // and a state letter, so the string may end up longer than 20, hence the substr in the check.
    for (int i = 0; i < 60 * 40 && events.size() < 20; ++i) {
        gun->Shoot();
        if (Gun::shots_fired != shots) {
            shots = Gun::shots_fired;
            events += 'S';
            shortest_gap = std::min(shortest_gap, world->time().time - last_shot);
            last_shot = world->time().time;
        }
        frames(1);
        // Only a change of state adds a letter, so a bolt or reload lasting many frames is
        // recorded once.
        if (gun->gunState != last_state) {
            if (gun->gunState == Gun::kBolt) events += 'B';
            if (gun->gunState == Gun::kReloading) events += 'R';
            last_state = gun->gunState;
        }
    }
    EXPECT_EQ(events.substr(0, 20), "SSSBSSSBSSSBSSSRBSSS");
    EXPECT_GE(shortest_gap, gun->CooldownTime - 1e-3);
}

// One shot and what it must give. The eye height picks the part that is hit, since the shot flies
// level: 1.72 meets the head and 1.15 the body. A blocker turns the same body shot into a miss
// with zero damage.
struct HitCase {
    const char* name;
    float eye;
    bool blocker;
    bool badge;
    float damage;
    int misses;
};

TEST_F(ShootTest, HitsAreClassifiedAndTheBulletDeliversTheirDamage) {
    const HitCase cases[] = {
        {"head", 1.72f, false, true, 150, 0},
        {"head without badge", 1.72f, false, false, 150, 0},
        {"body", 1.15f, false, false, 50, 0},
        {"blocker", 1.15f, true, false, 0, 1},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp before the body, so each case tears down first and
        // then builds a fresh world; the last SetUp is paired with the framework's own TearDown.
        // The expected counts are absolute and need this fresh start.
        TearDown();
        SetUp();
        make_player(Kind::BoltAction, c.eye);
        engine::GameObject* soldier = make_soldier(0, 20);
        make_soldier(6, 20);  // a second soldier: no golden bullet
        engine::GameObject* wall = c.blocker ? make_wall("blocker", 10, c.eye) : nullptr;
        engine::GameObject* badge = nullptr;
        if (c.badge) {
            badge = &world->create("HeadShotBadge");
            badge->set_active(false);
            gun->head_shot_obj = badge->ref();
        }
        frames(2);
        gun->Shoot();
        auto flying = bullets();
        ASSERT_EQ(flying.size(), 1u);
        // Damage and target are already fixed on the bullet when it leaves; the soldier's probe
        // receives the damage only after the flight below.
        EXPECT_EQ(flying[0]->damage_is, c.damage);
        EXPECT_EQ(flying[0]->target_object.get(), c.blocker ? wall : soldier);
        EXPECT_EQ(gun->bullet_missed, c.misses);
        // No frame has run since the shot, so the alarm comes from the shot itself and not from
        // the bullet's arrival. It is raised even when the blocker takes the hit.
        EXPECT_EQ(soldier->get_component<shot_probe>()->alarms, 1);
        // A head shot without the badge object still does 150 damage, but it is not counted and a
        // message is logged instead.
        if (c.eye > 1.5f) {
            EXPECT_EQ(Gun::head_shot_count, c.badge ? 1 : 0);
            EXPECT_EQ(engine::Log::contains("head shot blip is missing"), !c.badge);
        }
        // The flight takes 20 / 500 = 0.04 s, under three frames, so 20 frames leave ample room
        // for the hit and the bullet's removal.
        frames(20);  // 20 units at 500 a second
        EXPECT_TRUE(bullets().empty());
        auto& got = soldier->get_component<shot_probe>()->damage;
        if (c.blocker) {
            EXPECT_TRUE(got.empty());
        } else {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0], c.damage);
        }
    }
}

// Both soldiers stand far to the sides, so the level shot meets nothing. Unlike a shot into a
// blocker, which makes a zero-damage bullet and raises the alarm, this one only adds to the miss
// count.
TEST_F(ShootTest, AShotIntoEmptySpaceAlarmsNobodyAndCreatesNoBullet) {
    make_player(Kind::BoltAction, 1.15f);
    engine::GameObject* soldier = make_soldier(30, 20);
    make_soldier(-30, 20);
    frames(2);
    gun->Shoot();
    EXPECT_TRUE(bullets().empty());
    EXPECT_EQ(gun->bullet_missed, 1);
    EXPECT_FALSE(Gun::flag_alarmed);
    EXPECT_EQ(soldier->get_component<shot_probe>()->alarms, 0);
}

// The expected list holds each damage the player receives over two misses, in order: {12} means
// one penalty of 12, and an empty list means none.
struct PenaltyCase {
    Kind kind;
    int level;
    std::vector<float> expected;
};

TEST_F(ShootTest, TwoMissesInARowCostOnlyTheBoltActionRifleHealth) {
    const PenaltyCase cases[] = {
        {Kind::BoltAction, 7, {12}},
        {Kind::BoltAction, 8, {6}},
        {Kind::SemiAuto, 7, {}},
        {Kind::MachineGun, 7, {}},
    };
    for (const PenaltyCase& c : cases) {
        SCOPED_TRACE(c.level);
        TearDown();
        SetUp();
        game::GameManager::level_no = c.level;
        make_player(c.kind, 1.15f);
        // No soldier is created, so both shots end in this wall and count as misses.
        make_wall("blocker", 10);
        frames(2);
        gun->Shoot();
        // A second Shoot within the cool-down would be refused, leaving one miss instead of the
        // pair under test.
        wait_until_ready();
        gun->Shoot();
        EXPECT_EQ(player_probe->player_damage, c.expected);
        EXPECT_EQ(gun->cons_bullet_miss, 0);
    }
}

TEST_F(ShootTest, TheShotOnTheLastSoldierLaunchesTheGoldenBulletInsteadOfABullet) {
    make_player(Kind::BoltAction, 1.15f);
    engine::GameObject* soldier = make_soldier(0, 20);
    game::GameManager::waves_completed = true;  // no wave left to send
    frames(2);
    gun->Shoot();
    EXPECT_TRUE(bullets().empty());
    engine::GameObject* golden = world->find("Golden");
    ASSERT_NE(golden, nullptr);
    auto* probe = golden->get_component<shot_probe>();
    EXPECT_EQ(probe->final_targets, 1);
    // A shot at body height hands over the soldier's Body child. At head height, as in the rocket
    // launcher test below, it is the soldier object itself.
    EXPECT_EQ(probe->final_gb.get(), soldier->find_child("Body"));
    EXPECT_TRUE(Gun::golden_bullet_launched);
}

// Only the level's last kill flies golden: the last soldier of a wave with more to come, or
// with a humvee or helicopter still to destroy, gets a plain bullet.
TEST_F(ShootTest, TheGoldenBulletIsForTheLevelsLastKillOnly) {
    // The golden bullet needs all three at once: every wave sent, no humvee left and no helicopter
    // left. Each of the first three cases breaks just one of these.
    struct Case {
        const char* name;
        bool waves_sent;
        int humvees_left, helis_left;
        bool golden;
    };
    const Case cases[] = {
        {"a wave still to come", false, 0, 0, false},
        {"a humvee still to destroy", true, 1, 0, false},
        {"a helicopter still to destroy", true, 0, 1, false},
        {"the level's last kill", true, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        make_player(Kind::BoltAction, 1.15f);
        make_soldier(0, 20);
        auto* level = world->create("Level").add_component<game::GameManager>();
        frames(2);
        // Written after the two frames, so nothing the new component does at its start can replace
        // these counts.
        level->max_humvee = c.humvees_left;
        level->max_heli = c.helis_left;
        game::GameManager::waves_completed = c.waves_sent;
        Gun::golden_bullet_launched = false;
        gun->Shoot();
        EXPECT_EQ(Gun::golden_bullet_launched, c.golden);
        EXPECT_EQ(world->find("Golden") != nullptr, c.golden);
        // Exactly one of the two leaves the gun: a golden shot creates no plain bullet, and a
        // plain shot no golden one.
        EXPECT_EQ(bullets().size(), c.golden ? 0u : 1u);
    }
}

// The rocket launcher differs from the rifle here: the golden bullet does not replace its
// projectile, so both exist after one shot.
TEST_F(ShootTest, TheRocketLauncherFiresItsRocketBesideTheGoldenBullet) {
    make_player(Kind::RocketLauncher, 1.72f);
    engine::GameObject* soldier = make_soldier(0, 20);
    game::GameManager::waves_completed = true;
    frames(2);
    gun->Shoot();
    ASSERT_NE(world->find("Golden"), nullptr);
    EXPECT_EQ(world->find("Golden")->get_component<shot_probe>()->final_gb.get(), soldier);
    auto flying = bullets();
    ASSERT_EQ(flying.size(), 1u);
    EXPECT_TRUE(flying[0]->is_rocket);
}

TEST_F(ShootTest, RocketLauncherReloadsFromItsRocketsAndRunsDry) {
    make_player(Kind::RocketLauncher, 1.15f);
    // Set before any frame runs, so the launcher finds two rockets when it fills its load and its
    // pack.
    prefs().set_int("rocket_count", 2);
    frames(2);
    // One of the two is loaded, the other waits for the reload.
    ASSERT_EQ(gun->AmmoIn, 1);
    ASSERT_EQ(gun->AmmoPack, 1);
    const int before = Gun::shots_fired;
    gun->Shoot();
    // Six seconds of fire on every frame give time for the reload and the second shot, and would
    // expose a third.
    for (int i = 0; i < 60 * 6; ++i) {
        gun->Shoot();
        frames(1);
    }
    // Two rockets owned: two shots, then nothing left and nothing loaded.
    EXPECT_EQ(Gun::shots_fired - before, 2);
    EXPECT_EQ(gun->AmmoPack, 0);
    EXPECT_EQ(gun->AmmoIn, 0);
    // An empty launcher stays in kStartReload, as there is no rocket to go on with. The level test
    // below uses this state, with an empty pack, to tell that it is dry.
    EXPECT_EQ(gun->gunState, Gun::kStartReload);
}

// The scoped view starts at 40 degrees and narrows by the slider's share of zoom_threshold: 40 -
// 100 / 100 × 25 = 15.
TEST_F(ShootTest, ScopeAtFullSliderAndZoomLevelOneNarrowsToFifteenDegrees) {
    make_player(Kind::BoltAction);
    game::game_data::Instance()->zoom = 1;
    frames(2);
    gun->Zoom();
    // The slider is moved only once zoom_temp_bool reports that the zoom-in has finished; the
    // limit of one second keeps a failure from looping for ever.
    for (int i = 0; i < 60 && !gun->zoom_temp_bool; ++i)
        frames(1);
    ASSERT_TRUE(gun->zoom_temp_bool);
    gun->fov_radial_slider_value(100);
    frames(1);
    EXPECT_FLOAT_EQ(camera->field_of_view, 15);
    EXPECT_TRUE(rig->Noise);
    gun->Zoom();
    frames(60);
    EXPECT_NEAR(camera->field_of_view, 60, 0.1);
    EXPECT_FALSE(rig->Noise);
}

TEST_F(ShootTest, RecoilKickDecaysAndTheViewHoldsStillWithoutTheScope) {
    make_player(Kind::BoltAction);
    frames(2);
    rig->Stun(10);
    // The kick rises to 10 degrees on the 60-degree view and is gone within half a second.
    float top = 0;
    // Thirty frames are half a second. The peak is sampled once a frame and can fall between two
    // samples, which the 0.3 tolerance allows for.
    for (int i = 0; i < 30; ++i) {
        frames(1);
        top = std::max(top, rig->stunY);
    }
    EXPECT_NEAR(top, 10, 0.3);
    EXPECT_LT(std::fabs(rig->stunY), 0.1f);
    EXPECT_EQ(rig->noisedeltaX, 0);
    EXPECT_EQ(rig->noisedeltaY, 0);
    frames(300);
    // At rest the bob lifts the view camera by 0.3 × amplitude 1.
    EXPECT_NEAR(rig->FPSCamera.get()->transform().local_position().y, 1.15f + 0.3f, 1e-3);
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// The pitch does not simply copy the time scale: at 0.3 the shot plays at 0.5.
TEST_F(ShootTest, ShotsSoundLowerInSlowMotion) {
    make_player(Kind::SemiAuto);
    // Without play_on_awake the source stays silent when added, so the device counts shots only.
    gun->game_object().add_component<engine::AudioSource>()->play_on_awake = false;
    gun->SoundGunFire = engine::AudioClipLibrary::instance().get("gunshot");
    ASSERT_NE(gun->SoundGunFire, nullptr);
    frames(2);
    gun->Shoot();
    frames(1);
    engine::NullAudioDevice* device = systems->audio().null_device();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->count("gunshot"), 1u);
    EXPECT_FLOAT_EQ(device->last("gunshot")->pitch, 1);
    world->time().time_scale = 0.3f;
    wait_until_ready();
    gun->Shoot();
    frames(1);
    EXPECT_EQ(device->count("gunshot"), 2u);
    EXPECT_FLOAT_EQ(device->last("gunshot")->pitch, 0.5f);
}

// ---- the rocket launcher in the shipped level ---------------------------------------------

class LauncherInLevel : public ShippedScenesTest {
  protected:
    void tap(const std::string& path) {
        ASSERT_TRUE(systems->input().script().tap_object(path)) << path;
        frames(3);
    }
    // A missing label gives a text with its path instead of a crash, so a failed comparison shows
    // which label was not found.
    std::string label(const std::string& path) {
        engine::GameObject* o = world->find(path);
        auto* t = o != nullptr ? o->get_component<engine::Text>() : nullptr;
        return t != nullptr ? t->text() : "<no label at " + path + ">";
    }
};

// With the launcher in hand, FIRE is tapped until nothing leaves: as many rockets fly as the
// player owns, the counter goes down with each one and reads 0 with none left loaded.
TEST_F(LauncherInLevel, AsManyRocketsFlyAsThePlayerOwnsAndTheCounterFollowsEachShot) {
    const std::string hud = "InGameGUI/HUDOverlay/PlayPanel/";
    const std::string counter = hud + "RocketCounter/RocketValue";
    for (const int owned : {0, 1, 3}) {
        SCOPED_TRACE(owned);
        // The rocket count and level number are stored before the load, so the scene starts with
        // them.
        prefs().set_int("rocket_count", owned);
        game::GameManager::level_no = 1;
        load("assult_scene");
        frames(2);
        tap(game::ShootingBot::kStartButton);
        tap(game::ShootingBot::kSwitchButton);
        frames(game::ShootingBot::kSwitchWait);
        Gun* launcher = nullptr;
        for (Gun* g : world->find_objects_of_type<Gun>())
            if (g->is_rocket_launcher) launcher = g;
        ASSERT_NE(launcher, nullptr);
        ASSERT_TRUE(launcher->Active);
        EXPECT_EQ(label(counter), std::to_string(owned));

        std::vector<std::string> after_each;
        const int before = Gun::shots_fired;
        // Two presses more than the rockets owned show that an empty launcher fires nothing; with
        // 0 owned, both presses go into an empty one.
        for (int press = 0; press < owned + 2; ++press) {
            const int fired = Gun::shots_fired;
            tap(game::ShootingBot::kFireButton);
            // The label is noted only when a shot really left, and tap has by then run three
            // frames for the counter to follow.
            if (Gun::shots_fired != fired) after_each.push_back(label(counter));
            // Cool-down, reload and the next rocket's bolt, or the empty launcher's wait.
            for (int f = 0; f < 60 * 5; ++f) {
                frames(1);
                const bool ready = launcher->gunState == Gun::kReady && launcher->AmmoIn > 0;
                // kStartReload alone may be the start of a normal reload; only with an empty pack
                // does it mean that nothing more will come.
                const bool dry = launcher->gunState == Gun::kStartReload && launcher->AmmoPack == 0;
                if (ready || dry) break;
            }
        }
        EXPECT_EQ(Gun::shots_fired - before, owned);
        std::vector<std::string> expected;
        // For 3 owned this builds "2", "1", "0"; for 0 owned the list stays empty, as no shot
        // leaves.
        for (int left = owned - 1; left >= 0; --left)
            expected.push_back(std::to_string(left));
        EXPECT_EQ(after_each, expected);
        EXPECT_EQ(label(counter), "0");
        // The default of -1 tells a stored 0 from a key that is not there.
        EXPECT_EQ(prefs().get_int("rocket_count", -1), 0);
        EXPECT_EQ(launcher->AmmoIn + launcher->Clip, 0);  // no rocket left in the launcher
        engine::GameObject* shown_rocket = launcher->rocket.get();
        EXPECT_TRUE(shown_rocket == nullptr || !shown_rocket->active_self());
        engine::GameObject* out = world->find(hud + "OutOfRockets");
        ASSERT_NE(out, nullptr);
        EXPECT_TRUE(out->active_in_hierarchy());
    }
}

}  // namespace
}  // namespace gametest
