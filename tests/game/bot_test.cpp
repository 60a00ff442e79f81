// The shipped level scene with the player's rig, played by the bot through the touch
// controls.

#include "game/bot/shooting_bot.h"
#include "game/enemies/enemy_bullet_mover.h"
#include "game/player/player_damage_controller.h"
#include "shooting_fixture.h"

namespace gametest {
namespace {

using game::Gun;
using game::ShootingBot;

class LevelPlay : public ShootTest {
  protected:
    void SetUp() override {
        ShootTest::SetUp();
        world->destroy_immediate(*hud);  // the scene brings its own HUD
        game::GameManager::level_no = 1;
        prefs().set_int("medic_pack_count", 3);  // a first run's stock, as the first scene writes
        load("assult_scene");
    }
    // Runs frames with the bot after each, until it is done or `cap` frames have passed.
    void play(ShootingBot& bot, int cap) {
        for (int i = 0; i < cap && !bot.finished(); ++i) {
            frames(1);
            bot.after_frame(*world);
        }
    }
    // Plays the level to its end and checks it ended with the given outcome.
    void play_to_the_end(ShootingBot& bot, bool won) {
        play(bot, 60 * 60 * 5);
        ASSERT_TRUE(bot.finished());
        auto* gm = world->find_object_of_type<game::GameManager>();
        ASSERT_NE(gm, nullptr);
        EXPECT_TRUE(gm->is_game_ended());
        EXPECT_EQ(gm->is_game_status, won);
    }
};

TEST_F(LevelPlay, TheRigCarriesTheLauncherAndThreeRiflesWithTheirControls) {
    engine::GameObject* p = world->find_with_tag("Player");
    ASSERT_NE(p, nullptr);
    auto* holder = p->get_component<game::GunHanddle>();
    ASSERT_NE(holder, nullptr);
    frames(2);
    ASSERT_EQ(holder->gun_count(), 4);
    EXPECT_TRUE(holder->gun(0)->is_rocket_launcher);
    EXPECT_FALSE(holder->gun(1)->SemiAuto);
    EXPECT_TRUE(holder->gun(2)->SemiAuto);
    EXPECT_TRUE(holder->gun(3)->is_machine_gun);
    EXPECT_EQ(holder->GunIndex, 1);  // the selected weapon number, 1 on a first run
    // The fire button and the scope overlay are hidden until the level starts.
    EXPECT_EQ(holder->gun(1)->shoot_btn.get()->path(), ShootingBot::kFireButton);
    EXPECT_NE(world->find(ShootingBot::kZoomButton), nullptr);
    EXPECT_NE(world->find(ShootingBot::kZoomSlider), nullptr);
    ASSERT_NE(holder->gun(1)->zoom_panel.get(), nullptr);
    EXPECT_TRUE(holder->gun(1)->zoom_panel.get()->compare_tag("zoom_panel"));
    EXPECT_NE(world->find_with_tag("fade"), nullptr);
    EXPECT_NE(world->find_with_tag("rocket_damage_controller"), nullptr);
    EXPECT_FALSE(engine::Log::contains("error"));
}

// The soldiers take cover and fire back; the bot still wins level 1 through the controls
// alone, shooting every soldier down (the last one by the golden bullet).
TEST_F(LevelPlay, TheBotWinsLevelOneThroughTheControls) {
    const int shots_before = Gun::shots_fired;
    const int coins_before = prefs().get_int("total_coins");
    ShootingBot bot(ShootingBot::Mode::Play);
    ASSERT_NO_FATAL_FAILURE(play_to_the_end(bot, true));
    EXPECT_EQ(tagged("enemy_soldier"), 0u);
    EXPECT_TRUE(Gun::golden_bullet_launched);
    EXPECT_GE(game::GameManager::soldier_killed, 15);
    EXPECT_GE(Gun::shots_fired - shots_before, game::GameManager::soldier_killed);
    // A first clear pays double for the kills (3 to 5 coins each), then 5 per head shot, and
    // unlocks level 2.
    auto* gui = world->find_object_of_type<game::InGameGUI>();
    ASSERT_NE(gui, nullptr);
    const int kills = game::GameManager::soldier_killed;
    const int per_kill = (gui->total_coins - 5 * Gun::head_shot_count) / (2 * kills);
    EXPECT_EQ(gui->total_coins, 2 * per_kill * kills + 5 * Gun::head_shot_count);
    EXPECT_GE(per_kill, 3);
    EXPECT_LE(per_kill, 5);
    EXPECT_EQ(prefs().get_int("total_coins"), coins_before + gui->total_coins);
    EXPECT_EQ(prefs().get_int("levels_unlocked"), 2);
}

TEST_F(LevelPlay, TheIdleBotStartsTheLevelAndNeverShoots) {
    const int shots_before = Gun::shots_fired;
    ShootingBot bot(ShootingBot::Mode::Idle);
    play(bot, 600);
    auto* gui = world->find_object_of_type<game::InGameGUI>();
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(gui->Mode, 0);
    EXPECT_EQ(Gun::shots_fired, shots_before);
    EXPECT_FALSE(bot.finished());
}

// Left standing in the open, the idle bot is shot down by the soldiers once they reach cover;
// a lost level pays nothing and unlocks nothing.
TEST_F(LevelPlay, TheIdleBotIsShotDownAndEarnsNothing) {
    const int coins_before = prefs().get_int("total_coins");
    const int shots_before = Gun::shots_fired;
    const int enemy_shots_before = game::enemy_bullet_mover::shots_fired;
    const double damage_before = game::player_damage_controller::damage_received;
    ShootingBot bot(ShootingBot::Mode::Idle);
    ASSERT_NO_FATAL_FAILURE(play_to_the_end(bot, false));
    engine::GameObject* player = world->find_with_tag("Player");
    ASSERT_NE(player, nullptr);
    auto* health = player->get_component<game::player_damage_controller>();
    ASSERT_NE(health, nullptr);
    EXPECT_TRUE(health->is_player_dead);
    EXPECT_GE(game::player_damage_controller::damage_received - damage_before, 100);
    EXPECT_GT(game::enemy_bullet_mover::shots_fired, enemy_shots_before);
    EXPECT_EQ(Gun::shots_fired, shots_before);
    EXPECT_EQ(prefs().get_int("total_coins"), coins_before);
    EXPECT_EQ(prefs().get_int("levels_unlocked", 1), 1);
}

}  // namespace
}  // namespace gametest
