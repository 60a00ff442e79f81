// The golden bullet on the shipped template: slow motion within its bounds, the certain kill,
// the enemies held until the camera is back with the player, its sounds and its failures.

#include <algorithm>

#include "damage_fixture.h"
#include "game/core/singleton.h"
#include "game/weapon/golden_bullet_parts.h"
#include "game/weapon/gun.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/render/mesh_renderer.h"

namespace gametest {
namespace {

using game::golden_effect_controller;

class GoldenBullet : public DamageTest {
  protected:
    void SetUp() override {
        DamageTest::SetUp();
        use_shipped_content();
        systems = std::make_unique<engine::EngineSystems>(*world, true);
        player = &world->create("Player");
        player->set_tag("Player");
        player->transform().set_position({0, 1.5f, 0});
        zoom = &world->create("ZoomPanel");
        zoom->set_tag("zoom_panel");
        target = make_soldier({0, 0, 60});
    }
    void TearDown() override {
        systems.reset();
        DamageTest::TearDown();
    }

    // As the gun launches it: at the muzzle, then the hit point and the object hit.
    engine::GameObject* fire(engine::GameObject* hit_object) {
        engine::GameObject* b =
            scenes().instantiate("golden_bullet", {0.2f, 1.4f, 0.5f}, engine::Quat::identity());
        if (!b) return nullptr;
        b->send_message("set_final_target", engine::Vec3{0, 1.1f, 60});
        b->send_message("set_final_gb", engine::Value(hit_object));
        return b;
    }

    // Steps until the bullet is gone, noting the time scale of every frame it flew.
    void fly(engine::ObjectRef bullet, float& lowest, float& highest, int max_frames = 600) {
        lowest = 10;
        highest = 0;
        for (int i = 0; i < max_frames && bullet.alive(); ++i) {
            world->step(1.0f / 60);
            if (!bullet.alive()) break;
            lowest = std::min(lowest, world->time().time_scale);
            highest = std::max(highest, world->time().time_scale);
        }
    }

    engine::GameObject* camera() const { return world->find("BulletCamera"); }

    std::unique_ptr<engine::EngineSystems> systems;
    engine::GameObject* player = nullptr;
    engine::GameObject* zoom = nullptr;
    TestSoldier target;
};

TEST_F(GoldenBullet, SlowMotionStaysInItsBoundsAndTheHitKills) {
    engine::ObjectRef bullet = fire(target.body);
    ASSERT_TRUE(bullet.alive());
    EXPECT_TRUE(golden_effect_controller::is_golden_bullet);
    EXPECT_EQ(world->time().time_scale, 0.5f);
    EXPECT_FALSE(zoom->active_self());

    float lowest, highest;
    fly(bullet, lowest, highest);
    ASSERT_FALSE(bullet.alive());
    EXPECT_LE(highest, 0.5f);
    EXPECT_GE(lowest, 0.1f);
    EXPECT_LT(lowest, 0.5f);  // it did ease down
    EXPECT_EQ(world->time().time_scale, 1.0f);
    EXPECT_TRUE(zoom->active_self());
    // The body's soldier took 10000 through its enemy_damage.
    EXPECT_EQ(target.damage->health_value, 100 - 10000);
    EXPECT_EQ(target.root->tag_name(), "dead_soldier");
    EXPECT_EQ(game::GameManager::soldier_killed, 1);
    EXPECT_FALSE(engine::Log::contains("refused"));
}

TEST_F(GoldenBullet, EnemiesStayFrozenUntilTheCameraIsBackWithThePlayer) {
    auto* other = make_soldier({10, 0, 40}).root->add_component<heard_probe>();
    auto* sound = world->create("Sound").add_component<heard_probe>();
    sound->game_object().set_tag("interactive_sound");
    engine::ObjectRef bullet = fire(target.body);
    EXPECT_EQ(other->count("golden_shot_stop_navmesh_agent"), 1);
    float lowest, highest;
    fly(bullet, lowest, highest);
    EXPECT_EQ(sound->count("play_golden_shot"), 1);

    engine::ObjectRef cam = camera();
    ASSERT_TRUE(cam.alive());
    EXPECT_EQ(cam->parent(), nullptr);
    int frames_back = 0;
    while (cam.alive() && frames_back < 600) {
        const float away =
            engine::distance(cam->transform().position(), player->transform().position());
        // Set for as long as the camera is out there.
        if (away >= game::goBack_to_player::kArriveDistance) {
            ASSERT_TRUE(golden_effect_controller::is_golden_bullet) << "at " << away;
        }
        world->step(1.0f / 60);
        ++frames_back;
    }
    EXPECT_FALSE(cam.alive());
    EXPECT_FALSE(golden_effect_controller::is_golden_bullet);
    // 60 units at 300 a second, a few frames.
    EXPECT_GT(frames_back, 5);
    EXPECT_LT(frames_back, 30);
}

TEST_F(GoldenBullet, TargetsByTag) {
    struct Case {
        const char* what;
        const char* tag;
        bool damaged;
    };
    const Case cases[] = {
        {"soldier root", "enemy_soldier", true},
        {"anything else", "wood", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject& obj = world->create("Target");
        obj.set_tag(c.tag);
        auto* probe = obj.add_component<heard_probe>();
        engine::ObjectRef bullet = fire(&obj);
        float lowest, highest;
        fly(bullet, lowest, highest);
        EXPECT_EQ(probe->count("damage_is 10000"), c.damaged ? 1 : 0);
        EXPECT_EQ(world->time().time_scale, 1.0f);
        frames(60);
        EXPECT_FALSE(golden_effect_controller::is_golden_bullet);
    }
}

// The first object tagged `tag` under `root`, depth first.
engine::GameObject* part_tagged(engine::GameObject& root, const char* tag) {
    engine::GameObject* found = nullptr;
    root.visit([&](const engine::GameObject& o) {
        if (!found && o.compare_tag(engine::NameId(tag)))
            found = const_cast<engine::GameObject*>(&o);
        return !found;
    });
    return found;
}

// The gun's shot on the last soldier of every kind, on each part the gun counts as a soldier
// hit: the golden bullet flies, kills him whichever damage component he carries, and the
// level is won. The island tower's soldier passes the hit on to nothing he stands on.
TEST_F(GoldenBullet, KillsTheLastSoldierOfEveryKindOnHeadAndBody) {
    world->destroy(*target.root);  // the fixture's own soldier is not in this level
    frames(1);
    auto* manager = world->create("bullet_manager").add_component<game::bullet_manager>();
    game::Singleton<game::bullet_manager>::set_mInstance(manager);
    engine::GameObject& gun_obj = world->create("Gun");
    gun_obj.transform().set_position({0, 1.5f, 0});
    auto* gun = gun_obj.add_component<game::Gun>();
    gun->golden_bullet_obj = templ("golden_bullet");

    const char* kinds[] = {"soldier_patrol",       "soldier_active",      "soldier_clip",
                           "soldier_paradrop",     "soldier_paratrooper", "soldier_tower",
                           "soldier_tower_island", "enemy_soldier"};
    for (const char* kind : kinds) {
        for (const char* part_tag : {"head", "body"}) {
            SCOPED_TRACE(std::string(kind) + " hit on the " + part_tag);
            game::GameManager::reset_level_counters();
            engine::GameObject& stand = world->create("Stand");
            auto* below = stand.add_component<heard_probe>();
            // The island tower's soldier stays under what it stands on.
            const bool on_stand = std::string(kind) == "soldier_tower_island";
            engine::GameObject* soldier = scenes().instantiate(
                kind, {0, 0, 60}, engine::Quat::identity(), on_stand ? &stand : nullptr);
            ASSERT_NE(soldier, nullptr);
            engine::ObjectRef soldier_ref = soldier;
            auto* end = world->create("Level").add_component<game::GameManager>();
            frames(2);
            game::GameManager::waves_completed = true;
            ASSERT_TRUE(manager->should_golden_bullet());

            engine::GameObject* part = part_tagged(*soldier, part_tag);
            ASSERT_NE(part, nullptr);
            gun->resolve_hit(part, part->transform().position());
            ASSERT_TRUE(golden_effect_controller::is_golden_bullet);
            for (int i = 0; i < 600 && !end->is_game_ended(); ++i)
                world->step(1.0f / 60);
            EXPECT_TRUE(end->is_game_ended());
            EXPECT_TRUE(end->is_game_status);  // won
            EXPECT_EQ(game::GameManager::soldier_killed, 1);
            ASSERT_TRUE(soldier_ref.alive());
            EXPECT_EQ(soldier_ref->tag_name(), "dead_soldier");
            EXPECT_EQ(below->count("damage_is 10000"), 0);

            for (int i = 0; i < 600 && golden_effect_controller::is_golden_bullet; ++i)
                world->step(1.0f / 60);
            EXPECT_FALSE(golden_effect_controller::is_golden_bullet);
            world->destroy(*soldier_ref.get());
            world->destroy(stand);
            world->destroy(end->game_object());
            frames(1);
        }
    }
    game::Singleton<game::bullet_manager>::set_mInstance(nullptr);
}

// "fade_out" at the start of the flight brings the shipped bullet's trail up from clear, by
// 0.7 of alpha a game second; told on its own, a fader stops at 0.5.
TEST_F(GoldenBullet, TrailFadesInFromTheStartOfTheFlightUpToHalf) {
    engine::ObjectRef bullet = fire(target.body);
    ASSERT_TRUE(bullet.alive());
    engine::GameObject* trail = bullet->find_child("Trail");
    ASSERT_NE(trail, nullptr);
    auto* look = trail->get_component<engine::MeshRenderer>();
    ASSERT_NE(look, nullptr);
    EXPECT_TRUE(look->material.transparent);
    EXPECT_EQ(look->material.color.a, 0.0f);
    float game_time = 0, last_dt = 0;
    for (int i = 0; i < 8; ++i) {
        world->step(1.0f / 60);
        last_dt = world->time().delta_time;
        game_time += last_dt;
    }
    ASSERT_TRUE(bullet.alive());  // still in flight
    EXPECT_GT(look->material.color.a, 0.7f * (game_time - last_dt) - 1e-4f);
    EXPECT_LE(look->material.color.a, 0.7f * game_time + 1e-4f);

    engine::GameObject& plain = world->create("Plain");
    auto* plain_look = plain.add_component<engine::MeshRenderer>();
    plain_look->material.color.a = 0;
    plain.add_component<game::tint_fader>();
    frames(30);
    EXPECT_EQ(plain_look->material.color.a, 0.0f);  // not before it is told
    plain.send_message("fade_out");
    frames(120);
    EXPECT_FLOAT_EQ(plain_look->material.color.a, 0.5f);
}

TEST_F(GoldenBullet, ATargetThatWentStillEndsTheSlowMotion) {
    engine::ObjectRef bullet = fire(target.body);
    frames(2);
    world->destroy(*target.root);
    float lowest, highest;
    fly(bullet, lowest, highest);
    EXPECT_FALSE(bullet.alive());
    EXPECT_EQ(world->time().time_scale, 1.0f);
    frames(60);
    EXPECT_FALSE(golden_effect_controller::is_golden_bullet);
}

TEST_F(GoldenBullet, MutedGameHearsNothingButTheAudioPlayerStillGoes) {
    const float samples[64] = {};
    const auto hit = engine::AudioClip::from_floats("golden_hit", 1, 8000, samples);
    for (bool muted : {false, true}) {
        SCOPED_TRACE(muted ? "muted" : "sound on");
        prefs().set_string("Sound", muted ? "yes" : "");
        systems->audio().null_device()->clear_records();
        engine::ObjectRef bullet = fire(target.body);
        auto* sounds = bullet->get_component<game::golden_bullet_sounds>();
        sounds->bullet_hit_sound = hit;
        engine::ObjectRef player_obj = sounds->audio_player;
        ASSERT_TRUE(player_obj.alive());
        EXPECT_EQ(player_obj->parent(), nullptr);  // outlives the bullet
        float lowest, highest;
        fly(bullet, lowest, highest);
        frames(2);
        EXPECT_EQ(systems->audio().null_device()->count("golden_hit"), muted ? 0u : 1u);
        EXPECT_TRUE(player_obj.alive());
        frames(40);
        EXPECT_FALSE(player_obj.alive());
    }
}

TEST_F(GoldenBullet, LevelStartClearsTheFlag) {
    golden_effect_controller::is_golden_bullet = true;
    world->create("Setter").add_component<game::golden_bullet_setter>();
    EXPECT_FALSE(golden_effect_controller::is_golden_bullet);
}

}  // namespace
}  // namespace gametest
