// A soldier's health, hit reactions and death: what each kind of hit leaves, the re-tagging
// and kill count the level's end decision relies on, the health bar, and soldiers built from
// the shipped template as the spawner makes them.

#include "damage_fixture.h"
#include "game/bot/shooting_bot.h"
#include "game/enemies/enemy_attacking.h"
#include "game/enemies/enemy_controller.h"
#include "game/enemies/enemy_movement2.h"
#include "game/weapon/player_bullet.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics_world.h"

namespace gametest {
namespace {

using game::GameManager;

class EnemyDamage : public DamageTest {
  protected:
    void SetUp() override {
        DamageTest::SetUp();
        add_template("blood", {{"name", "Blood"}, {"tag", "blood"}});
        add_template("blast", {{"name", "Blast"}, {"tag", "blast"}});
    }
    // Links the effects through templates looked up by name, so SetUp must have added them first.
    // The air strike and the barrel share one blast template, which means a count of "blast" adds
    // up both causes.
    TestSoldier soldier_with_effects() {
        TestSoldier s = make_soldier({3, 0, 7});
        std::string err;
        s.damage->blood = {"blood", scenes().find_template("blood", err)};
        s.damage->air_strike_effect = {"blast", scenes().find_template("blast", err)};
        s.damage->barrel_explosion = s.damage->air_strike_effect;
        return s;
    }
};

// Each case sends its hits to a fresh soldier with 100 health and then checks every sign of life
// or death together: health, flag, tag, kill count and arrow.
TEST_F(EnemyDamage, HitsWoundOrKillByTheirTruncatedDamage) {
    struct Case {
        const char* what;
        std::vector<float> hits;
        int health;
        bool dead;
    };
    // Each hit loses its fraction before it is subtracted, not the running total. So 50 and 49.9
    // leave 100 - 50 - 49 = 1, and two hits of 0.99 take nothing, although their sum is above one
    // point. Health is not held at zero: 150 leaves -50. Reaching exactly 0 already counts as
    // dead.
    const Case cases[] = {
        {"body hit", {50}, 50, false},
        {"two body hits", {50, 50}, 0, true},
        {"head shot", {150}, -50, true},
        {"fraction dropped", {50, 49.9f}, 1, false},
        {"golden bullet", {10000}, -9900, true},
        {"rocket on the body", {1500}, -1400, true},
        {"under one point", {0.99f, 0.99f}, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter is static and outlives a case; without the reset, the second killing case
        // would read 2 instead of 1.
        GameManager::soldier_killed = 0;
        TestSoldier s = soldier_with_effects();
        for (float d : c.hits)
            s.root->send_message("damage_is", d);
        EXPECT_EQ(s.damage->health_value, c.health);
        EXPECT_EQ(s.damage->is_dead, c.dead);
        EXPECT_EQ(s.root->tag_name(), c.dead ? "dead_soldier" : "enemy_soldier");
        EXPECT_EQ(GameManager::soldier_killed, c.dead ? 1 : 0);
        EXPECT_EQ(s.arrow->active_self(), !c.dead);
        world->destroy_immediate(*s.root);
    }
}

// Soldiers a and b are shot, then a is hit again in several ways while dead, and c stays alive
// until the barrel explosion at the end. The expected totals build on each other, so the order of
// the steps matters.
TEST_F(EnemyDamage, DeathCountsOnceTellsTheHudAndLeavesTheLivingCount) {
    // This probe carries the sound object's tag and records the messages it hears, which lets the
    // test count one cue for each of the two shot soldiers.
    auto* sound = world->create("Sound").add_component<heard_probe>();
    sound->game_object().set_tag("interactive_sound");
    TestSoldier a = soldier_with_effects();
    TestSoldier b = soldier_with_effects();
    TestSoldier c = soldier_with_effects();
    frames(1);
    a.root->send_message("damage_is", 150.0f);
    b.root->send_message("damage_is", 150.0f);
    // The spawner counts living soldiers by tag, at once.
    EXPECT_EQ(tagged("enemy_soldier"), 1u);
    EXPECT_EQ(GameManager::soldier_killed, 2);
    EXPECT_EQ(hud->soldier_killed_shown, 2);
    EXPECT_EQ(sound->count("play_you_spotted"), 2);
    // Blood and bar are recorded after the kills, so the checks below measure only what the hits
    // on a dead soldier add.
    const std::size_t blood = tagged("blood");
    const engine::Vec3 bar = a.bar_fg->transform().local_scale();

    // A dead soldier ignores every further hit: no blood, no bar change, no second kill.
    a.root->send_message("damage_is", 50.0f);
    // Death by building must also do nothing here: health stays at the 100 - 150 = -50 left by the
    // head shot.
    a.damage->die_with_building();
    EXPECT_EQ(GameManager::soldier_killed, 2);
    EXPECT_EQ(a.damage->health_value, -50);
    EXPECT_EQ(tagged("blood"), blood);
    EXPECT_EQ(a.bar_fg->transform().local_scale(), bar);
    // ...but a blast still shows where it stands.
    a.damage->die_with_air_strike();
    EXPECT_EQ(tagged("blast"), 1u);
    EXPECT_EQ(GameManager::soldier_killed, 2);

    // Soldier c is still alive, so this one call both kills and shows a blast: kills go from 2 to
    // 3, and blasts from 1 to 2 because the template is shared.
    c.damage->die_with_barrel_explosion();
    EXPECT_EQ(GameManager::soldier_killed, 3);
    EXPECT_EQ(tagged("blast"), 2u);
    EXPECT_EQ(tagged("enemy_soldier"), 0u);
}

TEST_F(EnemyDamage, BloodAtEveryHitAndTheBodyGoesFiveSecondsAfterDeath) {
    TestSoldier s = soldier_with_effects();
    // The reference can still be asked whether the object lives after the world has destroyed it;
    // the raw pointer in s.root could not be used for that.
    engine::ObjectRef root = s.root;
    s.root->send_message("damage_is", 50.0f);
    // The second hit takes health from 50 to -10, so the two blood effects come from one wound and
    // one killing hit.
    s.root->send_message("damage_is", 60.0f);
    const auto blood = all_tagged("blood");
    ASSERT_EQ(blood.size(), 2u);
    EXPECT_EQ(blood[0]->transform().position(), (engine::Vec3{3, 0, 7}));
    EXPECT_EQ(blood[0]->transform().rotation(), engine::Quat::identity());
    // The two checks bracket the five seconds: 290 steps of 1/60 s are about 4.83 s, and the 20
    // frames after them bring the total to about 5.17 s.
    for (int i = 0; i < 290; ++i)
        world->step(1.0f / 60);
    EXPECT_TRUE(root.alive());
    frames(20);
    EXPECT_FALSE(root.alive());
}

TEST_F(EnemyDamage, BadAmountsNeitherCrashNorWrapTheHealth) {
    TestSoldier s = soldier_with_effects();
    // NaN has no integer value, so it has to be caught before the conversion; the hit then costs
    // nothing.
    s.damage->damage_is(std::nanf(""));
    EXPECT_EQ(s.damage->health_value, 100);
    // Amounts this large do not fit an int, and a second one would push an already huge health
    // past its limit. The test asks only that health stays above 100, not where it stops.
    s.damage->damage_is(-1e30f);
    s.damage->damage_is(-1e30f);
    EXPECT_GT(s.damage->health_value, 100);
    EXPECT_FALSE(s.damage->is_dead);
    // Health is now far above 100, so the huge hits are repeated to bring it down to death.
    s.damage->damage_is(1e30f);
    s.damage->damage_is(1e30f);
    s.damage->damage_is(1e30f);
    EXPECT_TRUE(s.damage->is_dead);
    // An int argument converts as the bullet's float does.
    TestSoldier t = soldier_with_effects();
    t.root->send_message("damage_is", 150);
    EXPECT_TRUE(t.damage->is_dead);
}

// The first part drives the bar directly and leaves the soldier's own health at 100, which the
// final hit relies on.
TEST_F(EnemyDamage, HealthBarShrinksTowardItsLeftEnd) {
    struct Case {
        int health;
        float scale, x;
    };
    // The scale is health / 100 held within 0 and 1, and x is -1.5 * (1 - scale). At 50 that gives
    // 0.5 and -0.75: for a centred bar 3 units wide, the left end stays at -0.75 - 0.75 = -1.5.
    // Health of -40 draws like 0, and 150 like 100.
    const Case cases[] = {{100, 1, 0},     {50, 0.5f, -0.75f}, {0, 0, -1.5f},
                          {-40, 0, -1.5f}, {150, 1, 0},        {1, 0.01f, -1.485f}};
    TestSoldier s = make_soldier();
    auto* bar = s.root->find_child("HealthBar")->get_component<game::health_bar_controller>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        bar->change_health(c.health);
        const engine::Transform& t = s.bar_fg->transform();
        EXPECT_NEAR(t.local_scale().x, c.scale, 1e-5f);
        EXPECT_EQ(t.local_scale().y, 1);
        EXPECT_EQ(t.local_scale().z, 1);
        EXPECT_NEAR(t.local_position().x, c.x, 1e-5f);
        EXPECT_EQ(t.local_position().y, 0);
    }
    // Every hit passes the health on.
    s.root->send_message("damage_is", 75.5f);
    // 75.5 is cut to 75, leaving 25 of 100 and so a quarter of the bar.
    EXPECT_NEAR(s.bar_fg->transform().local_scale().x, 0.25f, 1e-5f);
}

// A hit reaches the patrol and attack behaviours while the soldier lives; the golden-shot
// stop reaches only a behaviour that is switched on; the killing hit plays no reaction and
// switches both off.
TEST_F(EnemyDamage, HitReactionsOnlyForSurvivorsAndOnlyByEnabledBehaviours) {
    TestSoldier s = soldier_with_effects();
    auto* move = s.root->add_component<game::enemy_movement2>();
    auto* attack = s.root->add_component<game::enemy_attacking_1>();
    // Set by hand so that a stop is visible as a change from true to false.
    attack->is_running = true;
    s.root->send_message("damage_is", 50.0f);
    EXPECT_TRUE(move->is_hitted);
    EXPECT_FALSE(attack->is_running);  // the hit stops the run

    attack->is_running = true;
    attack->set_enabled(false);
    s.root->send_message("golden_shot_stop_navmesh_agent");
    EXPECT_TRUE(attack->is_running);  // switched off: left alone
    attack->set_enabled(true);
    s.root->send_message("golden_shot_stop_navmesh_agent");
    EXPECT_FALSE(attack->is_running);

    // Both flags go back to their state before a hit; otherwise the first hit's traces would hide
    // whether the killing hit caused a reaction.
    move->is_hitted = false;
    attack->is_running = true;
    s.root->send_message("damage_is", 50.0f);
    EXPECT_TRUE(s.damage->is_dead);
    EXPECT_FALSE(move->is_hitted);
    // Still true because death switches the behaviour off without going through the hit reaction
    // that clears the flag.
    EXPECT_TRUE(attack->is_running);
    EXPECT_FALSE(move->enabled());
    EXPECT_FALSE(attack->enabled());
}

// The pool behaves unlike a soldier's health: 60 leaves 40 of 100 and the object stays, and a
// further 40 empties the pool and removes the object itself within a frame.
TEST_F(EnemyDamage, DamagePoolAndSpawnIdHolder) {
    engine::GameObject& crate = world->create("Crate");
    auto* pool = crate.add_component<game::enemy_damage_manager>();
    auto* props = crate.add_component<game::enemy_properties>();
    engine::ObjectRef ref = &crate;
    crate.send_message("my_spawn_id", 4);
    EXPECT_EQ(props->my_id, 4);
    crate.send_message("damage_is", 60.0f);
    frames(1);
    EXPECT_TRUE(ref.alive());
    EXPECT_FLOAT_EQ(pool->total_health, 40);
    crate.send_message("damage_is", 40.0f);
    frames(1);
    EXPECT_FALSE(ref.alive());
}

// ---- the shipped soldier -------------------------------------------------------------------

class ShippedSoldier : public DamageTest {
  protected:
    // Soldiers here come from the shipped templates, with the engine systems running over the test
    // world. The systems need that world, so they are created after the base set-up and released
    // before the base tear-down.
    void SetUp() override {
        DamageTest::SetUp();
        use_shipped_content();
        systems = std::make_unique<engine::EngineSystems>(*world, true);
    }
    void TearDown() override {
        systems.reset();
        DamageTest::TearDown();
    }
    // Returns null when the template cannot be built. Both messages arrive before the soldier's
    // first frame.
    engine::GameObject* spawn(engine::Vec3 at) {
        engine::GameObject* s = scenes().instantiate("enemy_soldier", at, engine::Quat::identity());
        if (s) {
            // As the spawner hands a new soldier over.
            s->send_message("start_shooting");
            s->send_message("my_spawn_id", 2);
        }
        return s;
    }
    std::unique_ptr<engine::EngineSystems> systems;
};

TEST_F(ShippedSoldier, ShotsThroughItsCollidersKillIt) {
    // Four units apart, so the rays along x = 0 and x = 4 each meet just one soldier.
    engine::GameObject* a = spawn({0, 0, 30});
    engine::GameObject* b = spawn({4, 0, 30});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    frames(2);
    ASSERT_NE(a->get_component<game::enemy_damage>(), nullptr);

    // The gun's ray from the player's eye finds the head and the body by their tags.
    engine::RaycastHit hit;
    ASSERT_TRUE(systems->physics().raycast({0, 1.72f, 0}, {0, 0, 1}, 1500, hit));
    EXPECT_EQ(hit.object->tag_name(), "head");
    EXPECT_EQ(hit.object->root(), a);
    // This overwrites hit, and the body shots further down start from it: it must still name b's
    // collider there.
    ASSERT_TRUE(systems->physics().raycast({4, 1.1f, 0}, {0, 0, 1}, 1500, hit));
    EXPECT_EQ(hit.object->tag_name(), "body");

    // Head shot: the bullet sends 150 to the soldier itself.
    a->send_message("damage_is", 150.0f);
    EXPECT_EQ(a->tag_name(), "dead_soldier");
    // Body hits: 50 to the enemy_damage found in the collider's parents.
    auto* damage = hit.object->get_component_in_parent<game::enemy_damage>();
    ASSERT_NE(damage, nullptr);
    // The message goes to the object that owns the health, not to the collider that was hit. The
    // first 50 leaves b alive with its arrow showing, the second brings it to 0.
    damage->game_object().send_message("damage_is", 50.0f);
    EXPECT_EQ(b->tag_name(), "enemy_soldier");
    EXPECT_TRUE(b->find_child("ArrowMarker")->active_self());
    damage->game_object().send_message("damage_is", 50.0f);
    EXPECT_EQ(b->tag_name(), "dead_soldier");
    EXPECT_FALSE(b->find_child("ArrowMarker")->active_self());
    EXPECT_NEAR(b->find_child("HealthBar/HealthBarFill")->transform().local_position().x, -1.5f,
                1e-5f);
    EXPECT_EQ(GameManager::soldier_killed, 2);
    EXPECT_EQ(tagged("enemy_soldier"), 0u);
    frames(3);  // blood from the shipped effect
    EXPECT_FALSE(engine::Log::contains("refused"));
    EXPECT_FALSE(engine::Log::contains("instantiate:"));
}

TEST_F(ShippedSoldier, PlayerBulletsKillItAsTheGunAimsThem) {
    engine::GameObject* a = spawn({0, 0, 20});
    engine::GameObject* b = spawn({5, 0, 20});
    frames(1);
    // The gun hands its bullet the hit object (a body part's root, or the part itself) and
    // the damage: 150 for a head shot, 50 for a body hit.
    auto shoot = [&](engine::GameObject* target, engine::Vec3 point, float damage) {
        engine::GameObject& bullet = world->create("PlayerBullet");
        bullet.transform().set_position({0, 1.5f, 0});
        auto* mover = bullet.add_component<game::player_bullet_mover>();
        // The mover gets its aim, target and damage before any frame runs, then has 20 frames to
        // arrive, so callers can check the result straight after the call.
        mover->target = point;
        mover->target_object = target;
        mover->damage_is = damage;
        frames(20);
    };
    shoot(b, {5, 1.1f, 20}, 50);
    EXPECT_EQ(b->get_component<game::enemy_damage>()->health_value, 50);
    // The target is a thigh deep in the model, yet its 50 must add to the 50 already dealt to b's
    // root and so kill it.
    shoot(b->find_child("Model/Hips/Leg_L/Thigh"), {5, 0.4f, 20}, 50);
    EXPECT_EQ(b->tag_name(), "dead_soldier");
    shoot(a, {0, 1.72f, 20}, 150);
    EXPECT_EQ(a->tag_name(), "dead_soldier");
    EXPECT_EQ(GameManager::soldier_killed, 2);
}

TEST_F(ShippedSoldier, TheOtherTemplatesStillLoad) {
    for (const char* name : {"watch_tower", "heli_placeholder", "humvee_placeholder",
                             "blood_effect", "golden_bullet", "enemy_soldier"}) {
        SCOPED_TRACE(name);
        // A failed template does not end the loop, so one run reports every name that does not
        // load.
        EXPECT_NE(scenes().instantiate(name, {0, 0, 50}, engine::Quat::identity()), nullptr);
    }
    frames(2);
    EXPECT_FALSE(engine::Log::contains("refused"));
    EXPECT_FALSE(engine::Log::contains("instantiate:"));
}

TEST_F(ShippedSoldier, EveryStartUpSoldierOfALevelCanBeShotDown) {
    // Chosen before the scene loads, so that its start-up already sees level 1.
    GameManager::level_no = 1;
    load("assult_scene");
    frames(1);
    ASSERT_TRUE(systems->input().script().tap_object(game::ShootingBot::kStartButton));
    frames(3);
    // The list is gathered before the first shot, because each kill takes the soldier out of this
    // tag.
    const auto soldiers = all_tagged("enemy_soldier");
    // With no soldiers the loop would check nothing and the totals below would agree at zero.
    ASSERT_FALSE(soldiers.empty());
    for (engine::GameObject* s : soldiers) {
        // Soldiers built on the animator carry enemy_damage; the clip-animated soldier keeps
        // its own health.
        ASSERT_TRUE(s->get_component<game::enemy_damage>() ||
                    s->get_component<game::enemy_controller>())
            << s->path();
        s->send_message("damage_is", 150.0f);
    }
    EXPECT_EQ(GameManager::soldier_killed, static_cast<int>(soldiers.size()));
    EXPECT_EQ(tagged("dead_soldier"), soldiers.size());
    EXPECT_FALSE(engine::Log::contains("refused"));
}

// Level 1 has no vehicle quota: shooting every soldier of every wave wins it.
TEST_F(ShippedSoldier, ShootingEverySoldierWinsTheFirstLevel) {
    GameManager::level_no = 1;
    load("assult_scene");
    frames(1);
    ASSERT_TRUE(systems->input().script().tap_object(game::ShootingBot::kStartButton));
    frames(3);
    auto* gui = world->find_object_of_type<game::InGameGUI>();
    ASSERT_NE(gui, nullptr);
    std::vector<engine::GameObject*> living;
    // Up to 240 simulated seconds, one volley for each. The living are looked up again every time,
    // since later waves add soldiers and the dead have lost the tag.
    for (int second = 0; second < 240 && !gui->is_game_ended; ++second) {
        frames(60);
        world->find_all_with_tag(engine::NameId("enemy_soldier"), living);
        for (engine::GameObject* s : living)
            s->send_message("damage_is", 150.0f);
    }
    // Separates running out of time from losing: only a game that has ended has a result worth
    // reading.
    ASSERT_TRUE(gui->is_game_ended);
    EXPECT_TRUE(gui->game_status);
    EXPECT_GT(GameManager::soldier_killed, 0);
    EXPECT_TRUE(GameManager::waves_completed);
}

}  // namespace
}  // namespace gametest
