// The player's health: the invulnerability window after a hit, death, the med kit and what the
// HUD hears of it.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/core/game_manager.h"
#include "game/player/player_damage_controller.h"
#include "game/player/player_health_types.h"
#include "platform/app/engine_systems.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/type_info.h"
#include "platform/scene/world.h"
#include "platform/ui/graphic.h"

namespace {

using game::player_damage_controller;

// Stands in for the HUD: notes the health reports and the death.
class hud_probe : public engine::Component {
  public:
    std::vector<int> health;
    int dead = 0;
    void health_changes(int damage) { health.push_back(damage); }
    void player_dead() { ++dead; }
    static void reflect(engine::Reflect<hud_probe>& r) {
        r.on<&hud_probe::health_changes>("health_changes");
        r.on<&hud_probe::player_dead>("player_dead");
    }
};

class PlayerHealthTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::register_engine_types();
        game::register_player_health_types();
        engine::register_types<hud_probe>();
        engine::Prefs::set_instance(std::make_unique<engine::Prefs>(":memory:"));
        engine::Log::set_echo(false);
        engine::Log::clear();
        game::GameManager::level_no = 1;
        world = std::make_unique<engine::World>();
        world->make_current();
    }
    void TearDown() override {
        world.reset();
        game::GameManager::level_no = 0;
        engine::Log::set_echo(true);
    }

    // A HUD and a player whose overlay is a red image; runs the first frame.
    void make_player(int level) {
        game::GameManager::level_no = level;
        engine::GameObject& h = world->create("HUD");
        h.set_tag("ingamegui");
        hud = h.add_component<hud_probe>();
        engine::GameObject& flash = world->create("DamageFlash");
        overlay = flash.add_component<engine::Image>();
        overlay->color = {0.8f, 0.1f, 0.1f, 0.6f};
        engine::GameObject& p = world->create("Player");
        p.set_tag("Player");
        player = p.add_component<player_damage_controller>();
        player->damage_shower_texture = &flash;
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world->step(1.0f / 60);
    }
    void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }
    void hit(float d) {
        world->find_with_tag("Player")->send_message("make_damage", engine::Value(d));
    }

    std::unique_ptr<engine::World> world;
    hud_probe* hud = nullptr;
    engine::Image* overlay = nullptr;
    player_damage_controller* player = nullptr;
};

TEST_F(PlayerHealthTest, StartReportsFullHealthAndHidesTheOverlay) {
    make_player(1);
    ASSERT_EQ(hud->health, (std::vector<int>{0}));
    EXPECT_FALSE(overlay->enabled());
    EXPECT_FLOAT_EQ(player->r, 0.8f);
    EXPECT_TRUE(player->can_damage);
}

TEST_F(PlayerHealthTest, LightHitsInsideTheWindowCountOnce) {
    make_player(1);
    hit(10);
    EXPECT_TRUE(overlay->enabled());
    frames(10);
    hit(10);
    EXPECT_FLOAT_EQ(player->overall_damage, 10);
    // The overlay fades while the window runs.
    EXPECT_LT(overlay->color.a, 1.0f);

    seconds(1.2f);
    EXPECT_TRUE(player->can_damage);
    EXPECT_FALSE(overlay->enabled());
    EXPECT_FLOAT_EQ(overlay->color.a, 1.0f);

    // A heavy hit ends a running window before it is counted.
    hit(10);
    hit(15);
    EXPECT_FLOAT_EQ(player->overall_damage, 35);
    EXPECT_EQ(hud->health, (std::vector<int>{0, 10, 20, 35}));
}

TEST_F(PlayerHealthTest, WindowLengthShrinksWithTheLevel) {
    struct Case {
        int level;
        float window;
    };
    for (Case c : {Case{0, 1.2f}, Case{1, 1.15f}, Case{10, 0.7f}, Case{17, 0.35f}, Case{18, 0.3f},
                   Case{20, 0.3f}, Case{90, 0.3f}}) {
        EXPECT_NEAR(player_damage_controller::healed_time_for_level(c.level), c.window, 1e-5f)
            << "level " << c.level;
    }

    // On level 20 a light hit is ignored at 0.25 s and counted again at 0.35 s.
    make_player(20);
    EXPECT_NEAR(player->healed_time, 0.3f, 1e-5f);
    hit(5);
    seconds(0.25f);
    hit(5);
    EXPECT_FLOAT_EQ(player->overall_damage, 5);
    seconds(0.1f);
    hit(5);
    EXPECT_FLOAT_EQ(player->overall_damage, 10);
}

TEST_F(PlayerHealthTest, WindowWaitsWhileTheGameIsPaused) {
    make_player(1);
    hit(10);
    world->time().time_scale = 0;
    seconds(2);
    EXPECT_FALSE(player->can_damage);
    EXPECT_FLOAT_EQ(overlay->color.a, 0);  // no flash over the pause screen
    world->time().time_scale = 1;
    seconds(1.2f);
    EXPECT_TRUE(player->can_damage);
}

TEST_F(PlayerHealthTest, FractionalDamageShowsTruncatedAndTheNextHitKills) {
    make_player(1);
    player->overall_damage = 99.5f;
    player->show_damage();
    EXPECT_EQ(hud->health.back(), 99);
    EXPECT_EQ(hud->dead, 0);
    hit(0.5f);
    EXPECT_TRUE(player->is_player_dead);
    EXPECT_EQ(hud->dead, 1);
}

TEST_F(PlayerHealthTest, DeathIsAnnouncedOnceAndIsFinal) {
    make_player(1);
    for (int i = 0; i < 5; ++i) {
        hit(25);  // heavy: each one counts
        frames(2);
    }
    EXPECT_TRUE(player->is_player_dead);
    EXPECT_EQ(hud->dead, 1);
    EXPECT_FLOAT_EQ(player->overall_damage, 100);
    seconds(2);
    hit(5);
    EXPECT_EQ(hud->dead, 1);
    EXPECT_FLOAT_EQ(player->overall_damage, 100);

    // A med kit clears the damage but does not bring the player back.
    world->find_with_tag("Player")->send_message("use_medic_kit");
    EXPECT_TRUE(player->is_player_dead);
    hit(50);
    EXPECT_FLOAT_EQ(player->overall_damage, 0);
    EXPECT_EQ(hud->dead, 1);
}

TEST_F(PlayerHealthTest, MedKitRestoresFullHealth) {
    make_player(1);
    for (int i = 0; i < 4; ++i) {
        hit(20);
        frames(2);
    }
    ASSERT_EQ(hud->health.back(), 80);
    world->find_with_tag("Player")->send_message("use_medic_kit");
    EXPECT_FLOAT_EQ(player->overall_damage, 0);
    EXPECT_EQ(hud->health.back(), 0);
    EXPECT_FALSE(player->is_player_dead);
}

// The run's summary: health taken counts only what the hits took - not the hits a window
// turned away, and of the last blow only what was left - and every med kit used.
TEST_F(PlayerHealthTest, TheHealthTakenCountsWhatTheHitsTookAcrossMedKits) {
    game::player_damage_controller::health_lost = 0;
    game::player_damage_controller::med_kits_used = 0;
    make_player(1);
    hit(10);
    hit(10);  // inside the window
    frames(2);
    hit(20);  // heavy: counted
    world->find_with_tag("Player")->send_message("use_medic_kit");
    frames(2);
    for (int i = 0; i < 4; ++i) {
        hit(30);
        frames(2);
    }
    EXPECT_DOUBLE_EQ(game::player_damage_controller::health_lost, 10 + 20 + 100);
    EXPECT_EQ(game::player_damage_controller::med_kits_used, 1);
}

TEST_F(PlayerHealthTest, ScriptedDeathKillsThroughTheNormalPath) {
    make_player(1);
    engine::GameObject& scratches = world->create("Scratches");
    scratches.set_active(false);
    engine::GameObject& panel = world->create("Panel");
    player->scraths = &scratches;
    player->ingame_panel = &panel;
    player->kill_the_player();
    EXPECT_TRUE(scratches.active_self());
    EXPECT_FALSE(panel.active_self());
    seconds(1.3f);
    EXPECT_FALSE(player->is_player_dead);
    seconds(0.3f);
    EXPECT_TRUE(player->is_player_dead);
    EXPECT_EQ(hud->dead, 1);
}

}  // namespace
