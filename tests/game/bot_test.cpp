// The shipped level scene with the player's rig, played by the bot through the touch
// controls.

#include "game/bot/shooting_bot.h"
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
        load("assult_scene");
    }
    // Runs frames with the bot after each, until it is done or `cap` frames have passed.
    void play(ShootingBot& bot, int cap) {
        for (int i = 0; i < cap && !bot.finished(); ++i) {
            frames(1);
            bot.after_frame(*world);
        }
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

// Since the soldiers take cover and fire back, the bot plays level 1 to its end through the
// controls alone - shooting soldiers down and healing with its med kits - but does not yet
// win it every time.
TEST_F(LevelPlay, TheBotPlaysLevelOneToItsEndThroughTheControls) {
    const int shots_before = Gun::shots_fired;
    ShootingBot bot(ShootingBot::Mode::Play);
    play(bot, 60 * 60 * 5);
    ASSERT_TRUE(bot.finished());
    auto* gm = world->find_object_of_type<game::GameManager>();
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(gm->is_game_ended());
    EXPECT_GE(game::GameManager::soldier_killed, 2);
    EXPECT_GE(Gun::shots_fired - shots_before, game::GameManager::soldier_killed);
    if (gm->is_game_status) {
        EXPECT_EQ(tagged("enemy_soldier"), 0u);
        EXPECT_TRUE(Gun::golden_bullet_launched);
    }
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

}  // namespace
}  // namespace gametest
