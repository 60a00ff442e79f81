// The enemy's fire: the projectile that carries damage to the player's collider, the vehicle
// gun, and the rocket's explosion with the weapon kit's damage pool.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/enemies/effect_pool.h"
#include "game/enemies/enemy_bullet_mover.h"
#include "game/enemies/enemy_weapon_controller.h"
#include "game/enemies/rocket_damage.h"
#include "game/player/in_game_gui.h"
#include "game/player/player_damage_controller.h"
#include "game_fixture.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace gametest {
namespace {

using engine::Vec3;
using game::enemy_bullet_mover;
using game::enemy_weapon_controller;

// Notes what reaches its object.
class fire_probe : public engine::Component {
  public:
    std::vector<float> damage;
    int explosions = 0, actives = 0, heavy_fire = 0, plain_explodes = 0;
    std::vector<Vec3> explode_at;
    void make_damage(float d) { damage.push_back(d); }
    void show_explosion() { ++explosions; }
    void Active() { ++actives; }
    void play_under_heavy_fire() { ++heavy_fire; }
    void explode(const engine::Value& v) {
        Vec3 p;
        if (v.to_vector(p)) {
            explode_at.push_back(p);
        } else {
            ++plain_explodes;
        }
    }
    static void reflect(engine::Reflect<fire_probe>& r) {
        r.on<&fire_probe::make_damage>("make_damage");
        r.on<&fire_probe::show_explosion>("show_explosion");
        r.on<&fire_probe::Active>("Active");
        r.on<&fire_probe::play_under_heavy_fire>("play_under_heavy_fire");
        r.on<&fire_probe::explode>("explode");
    }
};

class EnemyFireTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        game::register_enemy_fire_types();
        engine::register_types<fire_probe>();
        systems = std::make_unique<engine::EngineSystems>(*world, true);
        enemy_bullet_mover::shots_fired = 0;
        game::GameManager::level_no = 1;
        add_template(
            "test_enemy_bullet",
            json{{"name", "Bullet"},
                 {"components",
                  {{{"type", "enemy_bullet_mover"}},
                   {{"type", "SphereCollider"}, {"is_trigger", true}, {"radius", 0.05}}}}});
        add_template("test_blast", json{{"name", "Blast"}});
        add_template("test_enemy_rocket",
                     json{{"name", "Rocket"},
                          {"components",
                           {{{"type", "enemy_bullet_mover"}, {"is_rocket", true}, {"damage", 10}},
                            {{"type", "SphereCollider"}, {"is_trigger", true}, {"radius", 0.1}},
                            {{"type", "Damage"},
                             {"Explosive", true},
                             {"ExplosionRadius", 5},
                             {"Effect", "test_blast"}},
                            {{"type", "fire_probe"}}}}});
    }
    void TearDown() override {
        systems.reset();
        GameTest::TearDown();
    }

    // The player as the level should carry it: a trigger capsule on the root, on the layer
    // the player's own aim ray ignores, from just under the feet to above the eyes (1.6).
    fire_probe* make_player(Vec3 at = {}, bool receives = true) {
        engine::GameObject& p = world->create("Player");
        p.set_tag("Player");
        p.set_layer(8);
        p.transform().set_position(at);
        auto* capsule = p.add_component<engine::CapsuleCollider>();
        capsule->set_trigger(true);
        capsule->set_radius(0.5f);
        capsule->set_height(2.2f);
        capsule->set_center({0, 0.9f, 0});
        return receives ? p.add_component<fire_probe>() : nullptr;
    }

    engine::GameObject* fire(const char* tpl, Vec3 from, Vec3 target) {
        return game::fire_enemy_bullet(templ(tpl), from, target);
    }

    // A fired projectile is in flight until it is put away (or destroyed, when it was not
    // fired from a pool).
    static bool flying(const engine::ObjectRef& r) {
        const engine::GameObject* o = r.get();
        return o && o->active_self() && !o->is_destroying();
    }

    int live(const char* name) const {
        int n = 0;
        for (auto* m : world->find_objects_of_type<enemy_bullet_mover>()) {
            n += m->game_object().name() == name;
        }
        return n;
    }

    // Shown: effects are kept and put away (inactive) once played.
    std::size_t all_named(const char* name) const {
        std::size_t n = 0;
        for (engine::GameObject* o : world->roots())
            n += o->name() == name && o->active_self() && !o->is_destroying();
        return n;
    }

    std::unique_ptr<engine::EngineSystems> systems;
};

TEST_F(EnemyFireTest, BulletDamageByLevel) {
    // Levels 1 to 14: on land the half level within [3, 6], on a boat level within [2, 5].
    const int land[] = {3, 3, 3, 3, 3, 3, 3, 4, 4, 5, 5, 6, 6, 6};
    const int boat[] = {2, 2, 2, 2, 2, 3, 3, 4, 4, 5, 5, 5, 5, 5};
    for (int level = 1; level <= 14; ++level) {
        EXPECT_EQ(enemy_bullet_mover::bullet_damage_for_level(level, false), land[level - 1])
            << "level " << level;
        EXPECT_EQ(enemy_bullet_mover::bullet_damage_for_level(level, true), boat[level - 1])
            << "level " << level;
    }
}

TEST_F(EnemyFireTest, ContactDealsTheLevelsDamageAndThreeOnABoatLevel) {
    struct Case {
        const char* tpl;
        int level;
        bool on_boat;
        float dealt;
    };
    const Case cases[] = {
        {"test_enemy_bullet", 9, false, 4},  {"test_enemy_bullet", 9, true, 3},
        {"test_enemy_bullet", 3, true, 3},   {"test_enemy_bullet", 14, false, 6},
        {"test_enemy_rocket", 9, false, 10},  // a rocket keeps its preset damage
        {"test_enemy_rocket", 9, true, 3},
    };
    fire_probe* player = make_player();
    for (const Case& c : cases) {
        game::GameManager::level_no = c.level;
        player->damage.clear();
        engine::GameObject* b = fire(c.tpl, {0, 1.5f, 40}, {0, 1.5f, -40});
        ASSERT_NE(b, nullptr);
        b->get_component<enemy_bullet_mover>()->on_boat = c.on_boat;
        frames(60);
        EXPECT_EQ(player->damage, std::vector<float>{c.dealt})
            << c.tpl << " level " << c.level << (c.on_boat ? " boat" : " land");
    }
}

// 150 units a second is 2.5 units a frame at 60 fps, five times the player's width: the touch
// must come from the physics world's sweep, and the shot landing inside the player must be
// seen before it goes.
TEST_F(EnemyFireTest, TouchWithThePlayersColliderSendsMakeDamageOnce) {
    struct Case {
        Vec3 target;
        int hits;
    };
    const Case cases[] = {
        {{0, 1.0f, -60}, 1},  // through the body
        {{0, 0, 0}, 1},       // the player's position: lands inside the capsule
        {{0, 1.6f, 0}, 1},    // the eyes
        {{3, 1.0f, -60}, 0},  // a unit to the side
        {{0, 2.6f, 0}, 0},
    };
    // Off the origin: a target of (0,0,0) means "not aimed".
    const Vec3 at{10, 0, 5};
    fire_probe* player = make_player(at);
    frames(1);
    for (const Case& c : cases) {
        // Start points a fraction of a frame's travel apart, so the landing falls on every
        // phase of the physics step.
        for (int i = 0; i < 12; ++i) {
            player->damage.clear();
            const Vec3 from = at + Vec3{0, 1.6f, 30 + 0.37f * static_cast<float>(i)};
            engine::ObjectRef b(fire("test_enemy_bullet", from, at + c.target));
            for (int f = 0; f < 90 && flying(b); ++f)
                frames(1);
            EXPECT_FALSE(flying(b));
            EXPECT_EQ(static_cast<int>(player->damage.size()), c.hits)
                << "target " << c.target.x << "," << c.target.y << "," << c.target.z << " start "
                << i;
        }
    }
}

// A spent bullet is put away and fired again as it was made: a fight makes no objects once
// its pool is big enough, and a reused bullet still flies, hurts and counts like a new one.
TEST_F(EnemyFireTest, SpentBulletsAreFiredAgainFromThePool) {
    fire_probe* player = make_player();
    const engine::Template* tpl = templ("test_enemy_bullet").tpl;
    std::vector<Vec3> watched;
    enemy_bullet_mover::on_fired = [&](const engine::GameObject&, Vec3, Vec3 to) {
        watched.push_back(to);
    };
    engine::ObjectRef first(fire("test_enemy_bullet", {0, 1.5f, 20}, {0, 1.5f, -20}));
    first.get()->get_component<enemy_bullet_mover>()->on_boat = true;  // changed in flight
    frames(30);
    ASSERT_FALSE(flying(first));
    ASSERT_TRUE(first.alive());  // put away, not destroyed
    game::GameManager::level_no = 14;
    engine::ObjectRef again(fire("test_enemy_bullet", {0, 1.5f, 20}, {0, 1.5f, -20}));
    EXPECT_EQ(again, first);
    EXPECT_TRUE(flying(again));
    frames(30);
    // The second flight hurt with its own level's damage and the template's own land setting.
    EXPECT_EQ(player->damage, (std::vector<float>{3, 6}));
    EXPECT_EQ(enemy_bullet_mover::pooled(tpl), 1u);
    EXPECT_EQ(enemy_bullet_mover::shots_fired, 2);
    EXPECT_EQ(watched.size(), 2u);
    // Two at once need two copies.
    engine::ObjectRef one(fire("test_enemy_bullet", {0, 1.5f, 20}, {0, 1.5f, -20}));
    engine::ObjectRef two(fire("test_enemy_bullet", {0, 1.5f, 20}, {0, 1.5f, -20}));
    EXPECT_EQ(enemy_bullet_mover::pooled(tpl), 2u);
    // A level's end takes its copies with its scene, one in flight and one put away; the next
    // level's pool counts only its own, so a campaign's pool never outgrows one level.
    frames(30);
    fire("test_enemy_bullet", {0, 1.5f, 20}, {0, 1.5f, -20});  // takes `two` out again
    world->destroy(*one.get());
    world->destroy(*two.get());
    frames(1);
    ASSERT_FALSE(one.alive() || two.alive());
    fire("test_enemy_bullet", {0, 1.5f, 20}, {0, 1.5f, -20});
    EXPECT_EQ(enemy_bullet_mover::pooled(tpl), 1u);
}

TEST_F(EnemyFireTest, TouchWithoutReceiverIsLogged) {
    make_player({}, /*receives=*/false);
    fire("test_enemy_bullet", {0, 1.5f, 20}, {0, 1.5f, -20});
    frames(30);
    EXPECT_TRUE(engine::Log::contains("SendMessage make_damage has no receiver!"));
}

TEST_F(EnemyFireTest, ProjectileReachesItsTargetExactlyAndGoes) {
    const Vec3 target{1, 2, 33};
    engine::GameObject* b = fire("test_enemy_bullet", {1, 2, 3}, target);
    engine::ObjectRef ref(b);
    EXPECT_GT(b->transform().forward().z, 0.99f);  // faces its target
    int frames_alive = 0;
    bool seen_on_target = false;
    while (flying(ref) && frames_alive < 60) {
        frames(1);
        ++frames_alive;
        if (flying(ref) && b->transform().position() == target) seen_on_target = true;
    }
    EXPECT_TRUE(seen_on_target);
    EXPECT_FALSE(flying(ref));
    EXPECT_LE(frames_alive, 12 + 3);  // 30 units at 2.5 a frame, then one physics step
}

TEST_F(EnemyFireTest, LifeEndsFiveSecondsAfterTheFirstFrame) {
    struct Case {
        Vec3 target;
        bool moves;
    };
    // Never aimed: stays put. Aimed 2000 units off: still flying when its time is up.
    for (Case c : {Case{{}, false}, Case{{0, 0, 2000}, true}}) {
        engine::GameObject* b = fire("test_enemy_bullet", {0, 5, 0}, c.target);
        engine::ObjectRef ref(b);
        frames(60);
        EXPECT_EQ(b->transform().position() != Vec3(0, 5, 0), c.moves);
        frames(4 * 60 - 3);
        ASSERT_TRUE(flying(ref));
        frames(6);
        EXPECT_FALSE(flying(ref));
    }
    EXPECT_EQ(enemy_bullet_mover::shots_fired, 2);
}

TEST_F(EnemyFireTest, LandingRocketHurtsAboutOneTimeInFour) {
    fire_probe* player = make_player({0, 0, -200});
    constexpr int kRockets = 400;
    for (int i = 0; i < kRockets; ++i) {
        const float x = static_cast<float>(i) * 0.5f - 100;
        fire("test_enemy_rocket", {x, 3, 10}, {x, 3, 5});
    }
    frames(10);
    EXPECT_EQ(live("Rocket"), 0);
    const int hurt = static_cast<int>(player->damage.size());
    EXPECT_GT(hurt, kRockets / 4 - 30);
    EXPECT_LT(hurt, kRockets / 4 + 30);
    for (float d : player->damage)
        EXPECT_EQ(d, 4);
    // Each landing shows the explosion, and no landing blows the rocket up.
    EXPECT_EQ(all_named("Blast"), static_cast<std::size_t>(kRockets));
    frames(3 * 60 + 5);
    EXPECT_EQ(all_named("Blast"), 0u);
}

// ---- vehicle gun ----

class VehicleGunTest : public EnemyFireTest {
  protected:
    void SetUp() override {
        EnemyFireTest::SetUp();
        player = make_player({4, 0, -10});
        engine::GameObject& h = world->create("HUD");
        h.set_tag("ingamegui");
        hud = h.add_component<game::InGameGUI>();
        engine::GameObject& cam = world->create("MainCamera");
        cam.set_tag("MainCamera");
        cam.add_component<engine::Camera>();
        camera = cam.add_component<fire_probe>();
    }

    // A vehicle at (0, 0, z) with the gun on top and the muzzle ahead of it.
    enemy_weapon_controller* make_gun(float z, bool rockets, float rate) {
        engine::GameObject& vehicle = world->create("Humvee");
        vehicle.transform().set_position({0, 0, z});
        engine::GameObject& g = world->create("Gun", &vehicle);
        g.transform().set_local_position({0, 2, 0});
        engine::GameObject& muzzle = world->create("Muzzle", &g);
        muzzle.transform().set_local_position({0, 0, -1});
        auto* gun = g.add_component<enemy_weapon_controller>();
        gun->min_distance = 100;
        gun->fire_rate = rate;
        gun->has_rocket = rockets;
        gun->bullet = templ("test_enemy_bullet");
        gun->rocket = templ("test_enemy_rocket");
        gun->bullet_pos = &muzzle;
        return gun;
    }

    fire_probe* player = nullptr;
    fire_probe* camera = nullptr;
    game::InGameGUI* hud = nullptr;
};

TEST_F(VehicleGunTest, FiresAtAFixedRateOnceThePlayerIsInRange) {
    enemy_weapon_controller* gun = make_gun(120, false, 0.1f);
    frames(60);
    EXPECT_FALSE(gun->can_fire);
    EXPECT_EQ(enemy_bullet_mover::shots_fired, 0);

    // The range check runs every 5th frame on the player's current position.
    player->game_object().transform().set_position({0, 0, 25});
    frames(5);
    EXPECT_TRUE(gun->can_fire);
    EXPECT_EQ(gun->player_pos, Vec3(4, 0, -10));

    std::vector<double> shot_times;
    std::set<int> offsets_seen;
    for (int f = 0; f < 120; ++f) {
        const int before = enemy_bullet_mover::shots_fired;
        frames(1);
        if (enemy_bullet_mover::shots_fired != before) shot_times.push_back(world->time().time);
        // Every shot aims at where the player stood at start-up, a whole 0..3 units off.
        for (auto* m : world->find_objects_of_type<enemy_bullet_mover>()) {
            const Vec3 t = m->target - gun->player_pos;
            EXPECT_EQ(t.z, 0);
            EXPECT_TRUE(t.x == std::floor(t.x) && t.x >= 0 && t.x <= 3) << t.x;
            EXPECT_TRUE(t.y == std::floor(t.y) && t.y >= 0 && t.y <= 3) << t.y;
            offsets_seen.insert(static_cast<int>(t.x) * 4 + static_cast<int>(t.y));
        }
    }
    ASSERT_GE(shot_times.size(), 15u);
    for (std::size_t i = 1; i < shot_times.size(); ++i) {
        const double gap = shot_times[i] - shot_times[i - 1];
        EXPECT_GT(gap, 0.1 - 1e-6);
        EXPECT_LT(gap, 0.1 + 1.0 / 60 + 1e-6);
    }
    EXPECT_GE(offsets_seen.size(), 6u);
    // Moving away again does not stop it.
    player->game_object().transform().set_position({0, 0, -500});
    const int before = enemy_bullet_mover::shots_fired;
    frames(30);
    EXPECT_GT(enemy_bullet_mover::shots_fired, before);
}

TEST_F(VehicleGunTest, NeitherAimsNorFiresWhileNotInPlay) {
    enemy_weapon_controller* gun = make_gun(500, false, 0.1f);
    gun->game_object().send_message("start_firing");  // out of range, told to fire
    frames(30);
    const int fired = enemy_bullet_mover::shots_fired;
    EXPECT_GT(fired, 0);

    for (int mode : {-1, 1, 2}) {
        hud->Mode = mode;
        gun->transform().set_rotation(engine::Quat::identity());
        frames(60);
        EXPECT_EQ(enemy_bullet_mover::shots_fired, fired) << "mode " << mode;
        EXPECT_EQ(gun->transform().rotation(), engine::Quat::identity());
    }
    hud->Mode = 0;
    frames(30);
    EXPECT_GT(enemy_bullet_mover::shots_fired, fired);
    EXPECT_LT(gun->transform().forward().z, -0.99f);  // toward the player again
}

// One rocket, or 50 bullets, between coin tosses; a bullet run opens with the heavy-fire cue.
TEST_F(VehicleGunTest, RocketGunSwitchesBetweenRocketsAndBulletRuns) {
    enemy_weapon_controller* gun = make_gun(60, true, 0.04f);
    gun->can_fire = true;
    std::string kinds;  // 'r' or 'b' per shot, in order
    std::vector<double> times;
    for (int f = 0; f < 40 * 60; ++f) {
        const bool rockets = gun->fire_rocket_on;
        const int before = enemy_bullet_mover::shots_fired;
        frames(1);
        if (enemy_bullet_mover::shots_fired == before) continue;
        ASSERT_EQ(enemy_bullet_mover::shots_fired, before + 1);
        kinds += rockets ? 'r' : 'b';
        times.push_back(world->time().time);
    }
    ASSERT_GT(kinds.size(), 100u);
    const auto rockets = std::count(kinds.begin(), kinds.end(), 'r');
    const auto bullets = std::count(kinds.begin(), kinds.end(), 'b');
    EXPECT_GE(rockets, 3);
    EXPECT_GE(bullets, 100);
    // Bullet runs between rockets come in whole blocks of 50.
    std::size_t run = 0;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == 'b') {
            ++run;
            continue;
        }
        EXPECT_EQ(run % 50, 0u) << "rocket after " << run << " bullets";
        run = 0;
        if (i > 0) {
            EXPECT_GT(times[i] - times[i - 1], 3 - 1e-6);  // the rocket interval
        }
    }
    for (std::size_t i = 1; i < kinds.size(); ++i) {
        if (kinds[i] == 'b' && kinds[i - 1] == 'b') {
            EXPECT_LT(times[i] - times[i - 1], 0.04 + 1.0 / 60 + 1e-6);
        }
    }
    EXPECT_EQ(camera->heavy_fire, static_cast<int>((bullets + 49) / 50));
}

// ---- the rocket's explosion ----

class RocketBlastTest : public EnemyFireTest {
  protected:
    // A box with a pool, at a distance along +X.
    game::DamageManager* make_crate(float x, int hp, int colliders = 1) {
        engine::GameObject& c = world->create("Crate");
        c.transform().set_position({x, 0, 0});
        for (int i = 0; i < colliders; ++i) {
            engine::GameObject& part = world->create("Part", &c);
            part.transform().set_local_position({0, static_cast<float>(i), 0});
            part.add_component<engine::BoxCollider>();
        }
        auto* pool = c.add_component<game::DamageManager>();
        pool->HP = hp;
        return pool;
    }
    game::Damage* make_rocket(Vec3 at, bool explosive) {
        engine::GameObject& r = world->create("Rocket");
        r.transform().set_position(at);
        auto* d = r.add_component<game::Damage>();
        d->Explosive = explosive;
        return d;
    }
};

TEST_F(RocketBlastTest, ActiveDamagesEachPoolInReachOnceAndPushesBodies) {
    game::DamageManager* near = make_crate(5, 100, 2);
    game::DamageManager* far = make_crate(30, 100);
    game::DamageManager* weak = make_crate(-3, 15);
    weak->DeathEffect = templ("test_blast");
    engine::ObjectRef weak_ref(&weak->game_object());
    engine::GameObject& ball = world->create("Ball");
    ball.transform().set_position({0, 0, 8});
    ball.add_component<engine::SphereCollider>();
    auto* body = ball.add_component<engine::Rigidbody>();
    body->set_use_gravity(false);
    frames(1);

    game::Damage* rocket = make_rocket({}, true);
    engine::ObjectRef rocket_ref(&rocket->game_object());
    rocket->game_object().send_message("Active");
    rocket->game_object().send_message("Active");  // a second blast does nothing
    frames(2);

    EXPECT_EQ(near->HP, 80);
    EXPECT_EQ(far->HP, 100);
    EXPECT_FALSE(weak_ref.alive());
    EXPECT_EQ(all_named("Blast"), 1u);  // the weak crate's death effect
    EXPECT_FALSE(rocket_ref.alive());
    const Vec3 v = body->velocity();
    EXPECT_GT(v.z, 1);  // away from the blast
    EXPECT_GT(v.y, 0);  // and lifted

    // Without Explosive, "Active" only removes the rocket.
    game::Damage* dud = make_rocket({}, false);
    engine::ObjectRef dud_ref(&dud->game_object());
    dud->Active();
    frames(1);
    EXPECT_EQ(near->HP, 80);
    EXPECT_FALSE(dud_ref.alive());
}

TEST_F(RocketBlastTest, RocketTouchingThePlayerHurtsAndBlowsUp) {
    fire_probe* player = make_player();
    game::DamageManager* crate = make_crate(3, 100);
    engine::ObjectRef rocket(fire("test_enemy_rocket", {0, 1.5f, 40}, {0, 1.5f, -40}));
    frames(30);
    EXPECT_EQ(player->damage, std::vector<float>{10});
    EXPECT_FALSE(flying(rocket));  // "Active" put it away at the player
    EXPECT_EQ(crate->HP, 80);      // the blast's Damage of 20
    EXPECT_EQ(all_named("Blast"), 1u);

    // The next rocket is the same one, and its blast the same effect, again in full.
    frames(3 * 60);
    EXPECT_EQ(all_named("Blast"), 0u);
    const engine::Template* rocket_tpl = templ("test_enemy_rocket").tpl;
    EXPECT_EQ(game::enemy_bullet_mover::pooled(rocket_tpl), 1u);
    engine::ObjectRef again(fire("test_enemy_rocket", {0, 1.5f, 40}, {0, 1.5f, -40}));
    EXPECT_EQ(again.get(), rocket.get());
    frames(30);
    EXPECT_EQ(player->damage, (std::vector<float>{10, 10}));
    EXPECT_EQ(crate->HP, 60);
    EXPECT_EQ(all_named("Blast"), 1u);
    EXPECT_EQ(game::enemy_bullet_mover::pooled(rocket_tpl), 1u);
    EXPECT_EQ(game::pooled_effects(templ("test_blast").tpl), 1u);
}

TEST_F(RocketBlastTest, TimedRocketGoesOffAfterTimeActive) {
    engine::GameObject& owner = world->create("Launcher");
    owner.add_component<engine::BoxCollider>();
    frames(30);
    game::Damage* d = make_rocket({}, false);
    d->HitedActive = false;
    d->TimeActive = 1;
    d->Owner = &owner;  // the clock starts when the rocket does
    engine::ObjectRef ref(&d->game_object());
    frames(55);
    EXPECT_TRUE(flying(ref));
    frames(10);
    EXPECT_FALSE(flying(ref));
}

// A rocket falling onto an "Enemy" sends it "explode"; a heavy one blows up every living
// soldier, with the rocket's position.
TEST_F(RocketBlastTest, CollisionExplodesEnemiesAndHeavyRocketsBlowUpSoldiers) {
    for (int damage : {100, 80}) {
        engine::GameObject& ground = world->create("Truck");
        ground.set_tag("Enemy");
        ground.add_component<engine::BoxCollider>()->set_size({10, 1, 10});
        auto* truck = ground.add_component<fire_probe>();
        std::vector<fire_probe*> soldiers;
        for (const char* tag : {"enemy_soldier", "enemy_soldier", "dead_soldier"}) {
            engine::GameObject& s = world->create("Soldier");
            s.set_tag(tag);
            s.transform().set_position({20, 0, 0});
            soldiers.push_back(s.add_component<fire_probe>());
        }
        game::Damage* rocket = make_rocket({0, 1.5f, 0}, false);
        rocket->Damage = damage;
        rocket->game_object().add_component<engine::SphereCollider>()->set_radius(0.2f);
        rocket->game_object().add_component<engine::Rigidbody>();
        engine::ObjectRef rocket_ref(&rocket->game_object());
        frames(60);

        EXPECT_FALSE(rocket_ref.alive()) << damage;
        EXPECT_EQ(truck->plain_explodes, 1) << damage;
        const std::size_t heard = damage > 80 ? 1 : 0;
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(soldiers[i]->explode_at.size(), heard) << damage;
            if (heard) {
                EXPECT_NEAR(soldiers[i]->explode_at[0].y, 0.7f, 0.2f);
            }
        }
        EXPECT_TRUE(soldiers[2]->explode_at.empty());
        world->destroy(ground);
        for (fire_probe* s : soldiers)
            world->destroy(s->game_object());
        frames(1);
    }
}

}  // namespace
}  // namespace gametest
