// The shipped level scene with the player's rig, played by the bot through the touch
// controls.

#include <cstdlib>
#include <set>
#include <string>

#include "game/ads/ad_dump.h"
#include "game/ads/advertisements.h"
#include "game/bot/campaign_bot.h"
#include "game/bot/shooting_bot.h"
#include "game/core/game_starter.h"
#include "game/core/purchases.h"
#include "game/core/run_record.h"
#include "game/enemies/enemy_bullet_mover.h"
#include "game/enemies/wave_manager.h"
#include "game/player/player_damage_controller.h"
#include "game/vehicles/bird_movement.h"
#include "game/vehicles/on_barrel_explode.h"
#include "platform/input/input_system.h"
#include "platform/services/test_ad_network.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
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
    // The level scene again, on a store where `key` holds `value`.
    void reload_with_prefs(const char* key, int value) {
        prefs().set_int(key, value);
        load("assult_scene");
    }
    engine::ScriptedInput& mouse() { return systems->input().script(); }
    // A mouse click on the widget at `path` where it is drawn, and a few frames for it.
    void click(const std::string& path, int settle = 3) {
        ASSERT_TRUE(mouse().tap_object(path)) << path;
        frames(settle);
    }
    game::InGameGUI* gui() { return world->find_object_of_type<game::InGameGUI>(); }
    // Runs frames until the level scene was loaded anew behind the loading panel.
    bool wait_for_new_level(const engine::ObjectRef& old_hud, int cap = 600) {
        for (int i = 0; i < cap; ++i) {
            frames(1);
            if (!old_hud.alive() && gui()) return true;
        }
        return false;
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

TEST_F(LevelPlay, TheRigCarriesTheLauncherAndFiveRiflesWithTheirControls) {
    engine::GameObject* p = world->find_with_tag("Player");
    ASSERT_NE(p, nullptr);
    auto* holder = p->get_component<game::GunHanddle>();
    ASSERT_NE(holder, nullptr);
    frames(2);
    ASSERT_EQ(holder->gun_count(), 6);
    EXPECT_TRUE(holder->gun(0)->is_rocket_launcher);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_FALSE(holder->gun(n)->is_rocket_launcher) << n;
        EXPECT_EQ(holder->gun(n)->SemiAuto, n == 3 || n == 4) << n;
    }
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

// The five rifles feel different in the level, and the levels bought for a rifle change the
// gun in hand: more damage a shot, more rounds, a deeper scope, a steadier hand.
TEST_F(LevelPlay, EachRifleAndItsBoughtLevelsChangeTheGunInHand) {
    struct Reading {
        int index;
        float damage, zoom, sway;
        int rounds;
        std::string feel;
    };
    auto read = [&](int weapon, int level) {
        prefs().set_int("weapon_sel_1", weapon);
        game::game_data* d = game::game_data::Instance();
        d->ist_damage = d->ist_clip_size = d->zoom = level;
        load("assult_scene");
        frames(2);
        auto* holder = world->find_with_tag("Player")->get_component<game::GunHanddle>();
        Gun* g = holder->CurrentGun;
        EXPECT_NE(g, nullptr);
        if (!g) return Reading{};
        EXPECT_EQ(g->damage_level, level);
        return Reading{holder->GunIndex,
                       g->damage_factor(),
                       g->zoom_threshold,
                       g->scope_sway(),
                       g->rounds_per_refill(),
                       std::to_string(g->FireRate) + "/" + std::to_string(g->CooldownTime) + "/" +
                           std::to_string(g->damage_scale) + "/" + g->SoundGunFire->name()};
    };
    std::set<std::string> feels;
    for (int weapon = 1; weapon <= 5; ++weapon) {
        const Reading low = read(weapon, 1);
        const Reading high = read(weapon, 3);
        EXPECT_EQ(low.index, weapon);
        EXPECT_GT(high.damage, low.damage) << weapon;
        EXPECT_GT(high.rounds, low.rounds) << weapon;
        EXPECT_GT(high.zoom, low.zoom) << weapon;
        EXPECT_LT(high.sway, low.sway) << weapon;
        EXPECT_GE(40 - high.zoom, 4.0f) << weapon;  // the scope never narrows past 4 degrees
        feels.insert(low.feel);
    }
    EXPECT_EQ(feels.size(), 5u);
    // The first rifle at its first levels is the plain rifle: 50 a body hit, 15 degrees.
    const Reading first = read(1, 1);
    EXPECT_FLOAT_EQ(first.damage, 1.0f);
    EXPECT_FLOAT_EQ(40 - first.zoom, 15.0f);
}

// The soldiers take cover and fire back; the bot still wins level 1 through the controls
// alone, shooting every soldier down (the last one by the golden bullet).
TEST_F(LevelPlay, TheBotWinsLevelOneThroughTheControls) {
    // No air strike to call: every soldier falls to the bot's own shots.
    reload_with_prefs("air_strike_count", 0);
    const int shots_before = Gun::shots_fired;
    const int coins_before = prefs().get_int("total_coins");
    ShootingBot bot(ShootingBot::Mode::Play);
    ASSERT_NO_FATAL_FAILURE(play_to_the_end(bot, true));
    EXPECT_EQ(tagged("enemy_soldier"), 0u);
    EXPECT_TRUE(Gun::golden_bullet_launched);
    EXPECT_GE(game::GameManager::soldier_killed, 9);  // four waves of two and the patrol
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

// Every control of the HUD and the end screens answers a click where it is drawn: nothing
// lies over it and its rectangle is where its picture is. The clicks are counted instead of
// run, so the states do not disturb each other.
TEST_F(LevelPlay, EveryControlAnswersAClickAtItsDrawnPlace) {
    const std::string hud = "InGameGUI/HUDCanvas/";
    const std::string overlay = "InGameGUI/HUDOverlay/";
    struct State {
        const char* panel;  // shown for this state (under the overlay), or "" for play
        std::vector<std::string> controls;
    };
    const std::string play = overlay + "PlayPanel/";
    const std::vector<State> states = {
        {"StartPanel", {overlay + "StartPanel/StartButton"}},
        {"",
         {hud + "FireButton", hud + "ZoomButton", hud + "SwitchButton", play + "AirStrikeButton",
          play + "MedKitButton", play + "RocketKitButton", play + "PauseButton"}},
        {"PausePanel",
         {overlay + "PausePanel/SoundToggle", overlay + "PausePanel/MusicToggle",
          overlay + "PausePanel/SubtitlesToggle", overlay + "PausePanel/ResumeButton"}},
        {"SuccessPanel",
         {overlay + "SuccessPanel/HomeButton", overlay + "SuccessPanel/RestartButton",
          overlay + "SuccessPanel/NextButton", overlay + "SuccessPanel/DoubleCoinsButton",
          overlay + "SuccessPanel/ShareButton"}},
        {"FailPanel",
         {overlay + "FailPanel/HomeButton", overlay + "FailPanel/RestartButton",
          overlay + "FailPanel/StoreButton"}},
        {"DoubledPanel", {overlay + "DoubledPanel/Box/OkButton"}},
        {"StorePanel",
         {overlay + "StorePanel/BackButton", overlay + "StorePanel/PlayButton",
          overlay + "StorePanel/Tabs/RocketsTab", overlay + "StorePanel/Tabs/MedKitsTab",
          overlay + "StorePanel/Tabs/AirStrikesTab", overlay + "StorePanel/RocketsPage/BuySmall",
          overlay + "StorePanel/RocketsPage/BuyLarge"}},
    };
    frames(2);
    click(overlay + "StartPanel/StartButton", 40);  // fire, crosshair and play panel appear
    for (const State& st : states) {
        SCOPED_TRACE(st.panel);
        engine::GameObject* panel = nullptr;
        if (*st.panel) {
            panel = world->find("InGameGUI/HUDOverlay")->find_child(st.panel);
            ASSERT_NE(panel, nullptr);
            panel->set_active(true);
            frames(20);  // a panel that grows into place has settled
        }
        for (const std::string& path : st.controls) {
            SCOPED_TRACE(path);
            engine::GameObject* o = world->find(path);
            ASSERT_NE(o, nullptr);
            auto* b = o->get_component<engine::Button>();
            ASSERT_NE(b, nullptr);
            const auto calls = b->on_click.calls;
            b->on_click.calls.clear();
            int clicks = 0;
            b->on_click.add_listener([&](const engine::Value&) { ++clicks; });
            click(path, 2);
            EXPECT_EQ(clicks, 1);
            b->on_click.clear_listeners();
            b->on_click.calls = calls;
        }
        if (panel) panel->set_active(false);
    }
    // The look-speed slider of the pause panel follows a click along its track.
    engine::GameObject* pause = world->find(overlay + "PausePanel");
    ASSERT_EQ(pause, nullptr);  // hidden again
    world->find("InGameGUI/HUDOverlay")->find_child("PausePanel")->set_active(true);
    auto* slider = world->find(overlay + "PausePanel/Sensitivity")->get_component<engine::Slider>();
    click(overlay + "PausePanel/Sensitivity");
    EXPECT_NEAR(slider->value(), 0.5f, 0.02f);
    EXPECT_NEAR(prefs().get_float("sen_value"), 1.0f, 0.04f);
    EXPECT_NEAR(game::MouseLook::sensitivity, 1.0f, 0.04f);
}

// A person with only the mouse: start, a shot, pause and resume, the end screen, and a
// restart that can be started again.
TEST_F(LevelPlay, APersonPlaysALevelWithTheMouseAlone) {
    const std::string overlay = "InGameGUI/HUDOverlay/";
    frames(30);
    EXPECT_EQ(world->time().time, 0.0);  // frozen behind the start panel
    EXPECT_EQ(gui()->Mode, -1);
    click(overlay + "StartPanel/StartButton");
    EXPECT_EQ(gui()->Mode, 0);
    EXPECT_EQ(world->time().time_scale, 1.0f);
    EXPECT_EQ(world->find(overlay + "StartPanel"), nullptr);
    frames(40);  // the view pans to the level's start

    const int shots = Gun::shots_fired;
    click(ShootingBot::kFireButton, 10);
    EXPECT_EQ(Gun::shots_fired, shots + 1);

    click(overlay + "PlayPanel/PauseButton");
    EXPECT_EQ(gui()->Mode, 1);
    EXPECT_EQ(world->time().time_scale, 0.0f);
    const double paused_at = world->time().time;
    frames(30);
    EXPECT_EQ(world->time().time, paused_at);
    click(overlay + "PausePanel/ResumeButton");
    EXPECT_EQ(gui()->Mode, 0);
    EXPECT_EQ(world->time().time_scale, 1.0f);
    EXPECT_EQ(world->find(overlay + "PausePanel"), nullptr);

    // The rest of the level through the same controls, then the end screen's buttons.
    ShootingBot bot(ShootingBot::Mode::Play);
    ASSERT_NO_FATAL_FAILURE(play_to_the_end(bot, true));
    ASSERT_TRUE(gui()->end_screen_shown());
    EXPECT_GT(gui()->total_coins, 0);
    const engine::ObjectRef old_hud = gui()->game_object().ref();
    click(overlay + "SuccessPanel/RestartButton");
    EXPECT_NE(world->find(overlay + "LoadingPanel"), nullptr);
    ASSERT_TRUE(wait_for_new_level(old_hud));
    EXPECT_EQ(game::GameManager::level_no, 1);
    EXPECT_EQ(gui()->Mode, -1);
    // The new attempt's counter starts from nothing, not from the kills of the last one.
    const engine::GameObject* kills = gui()->enemies_killed_count.get();
    ASSERT_NE(kills, nullptr);
    EXPECT_EQ(kills->get_component<engine::Text>()->text(), "0");
    frames(5);
    click(overlay + "StartPanel/StartButton");
    EXPECT_EQ(gui()->Mode, 0);
    EXPECT_EQ(world->time().time_scale, 1.0f);
}

// The success panel's next and home buttons lead to the main menu, next with the level
// number raised.
TEST_F(LevelPlay, NextAndHomeLeaveForTheMenu) {
    const std::string overlay = "InGameGUI/HUDOverlay/";
    for (const char* button : {"NextButton", "HomeButton"}) {
        SCOPED_TRACE(button);
        game::GameManager::level_no = 1;
        load("assult_scene");
        frames(2);
        click(overlay + "StartPanel/StartButton");
        // The end as the win check announces it; the end screen shows 3 s later.
        world->find_object_of_type<game::GameManager>()->call_game_end();
        gui()->game_status = true;
        world->find_object_of_type<game::GameManager>()->is_game_status = true;
        frames(60 * 4);
        ASSERT_TRUE(gui()->end_screen_shown());
        click(overlay + "SuccessPanel/" + button);
        for (int i = 0; i < 600 && scenes().active_scene() != "main_menu"; ++i)
            frames(1);
        EXPECT_EQ(scenes().active_scene(), "main_menu");
        EXPECT_EQ(game::GameManager::level_no, std::string(button) == "NextButton" ? 2 : 1);
        EXPECT_EQ(world->time().time_scale, 1.0f);
    }
}

// The rocket counter shows the stock when the launcher comes out and follows each rocket.
TEST_F(LevelPlay, TheRocketCounterShowsTheStock) {
    const std::string overlay = "InGameGUI/HUDOverlay/";
    prefs().set_int("rocket_count", 3);
    frames(2);
    click(overlay + "StartPanel/StartButton", 40);
    click("InGameGUI/HUDCanvas/SwitchButton", 30);
    auto rockets = [&] {
        engine::GameObject* o = world->find(overlay + "PlayPanel/RocketCounter/RocketValue");
        return o ? o->get_component<engine::Text>()->text() : std::string("(hidden)");
    };
    EXPECT_EQ(rockets(), "3");
    click(ShootingBot::kFireButton, 60 * 4);  // the rocket flies, the launcher reloads
    EXPECT_EQ(prefs().get_int("rocket_count"), 2);
    EXPECT_EQ(rockets(), "2");
}

// The rifle put away for the launcher in the middle of its bolt, as a quick switch after the
// last round does: taken back, it finishes the bolt and fires again instead of staying stuck.
TEST_F(LevelPlay, ARiflePutAwayMidBoltFinishesItWhenTakenBack) {
    frames(2);
    click("InGameGUI/HUDOverlay/StartPanel/StartButton", 40);
    auto* holder = world->find_with_tag("Player")->get_component<game::GunHanddle>();
    Gun* rifle = holder->CurrentGun;
    ASSERT_FALSE(rifle->is_rocket_launcher);
    const int index = holder->GunIndex;
    rifle->Shoot();
    for (int i = 0; i < 300 && rifle->gunState != Gun::kBolt; ++i)
        frames(1);
    ASSERT_EQ(rifle->gunState, Gun::kBolt);
    holder->SwitchGun(0);
    frames(120);
    holder->SwitchGun(index);
    frames(120);
    EXPECT_EQ(rifle->gunState, Gun::kReady);
    EXPECT_GT(rifle->AmmoIn, 0);
}

// At the end the rifle in hand leaves the scope, whatever other guns the rig carries.
TEST_F(LevelPlay, TheEndTakesTheGunInHandOutOfTheScope) {
    frames(2);
    click("InGameGUI/HUDOverlay/StartPanel/StartButton", 40);
    click(ShootingBot::kZoomButton, 60);
    auto* holder = world->find_with_tag("Player")->get_component<game::GunHanddle>();
    ASSERT_TRUE(Gun::Zooming);
    ASSERT_FALSE(holder->CurrentGun->is_rocket_launcher);
    world->find_object_of_type<game::GameManager>()->call_game_end();
    frames(60 * 4);
    EXPECT_FALSE(Gun::Zooming);
    EXPECT_EQ(holder->CurrentGun->gunState, Gun::kReady);
}

// Level 2 sends a humvee and a helicopter: the bot turns to them too, and the level comes to
// an end either way.
TEST_F(LevelPlay, TheBotTakesOnTheVehiclesOfLevelTwo) {
    game::GameManager::level_no = 2;
    load("assult_scene");
    ShootingBot bot(ShootingBot::Mode::Play);
    play(bot, 60 * 60 * 5);
    ASSERT_TRUE(bot.finished());
    EXPECT_TRUE(world->find_object_of_type<game::GameManager>()->is_game_ended());
    EXPECT_GE(game::GameManager::humvee_destroyed + game::GameManager::heli_destroyed, 1);
}

// The river level and the ride: the bot sinks the fleeing boat before it gets away, or shoots
// from the helicopter it rides round the field, and wins; it takes the rocket launcher for a
// vehicle while it has a rocket.
TEST_F(LevelPlay, TheBotWinsTheBoatAndTheRideLevels) {
    for (int level : {4, 5}) {
        SCOPED_TRACE("level " + std::to_string(level));
        game::GameManager::level_no = level;
        reload_with_prefs("rocket_count", 1);
        ShootingBot bot(ShootingBot::Mode::Play);
        ASSERT_NO_FATAL_FAILURE(play_to_the_end(bot, true));
        EXPECT_EQ(tagged("enemy_soldier"), 0u);
        EXPECT_EQ(prefs().get_int("rocket_count"), 0);
        EXPECT_GE(game::GameManager::humvee_destroyed, 1);
        if (level == 4) {
            EXPECT_EQ(world->find_object_of_type<game::bird_movement_Boat>(), nullptr);
            EXPECT_GE(game::GameManager::heli_destroyed, 1);  // the boat's hull
        } else {
            engine::GameObject* ride = world->find_with_tag("Player")->parent();
            ASSERT_NE(ride, nullptr);
            EXPECT_TRUE(ride->compare_tag("player_heli"));
            EXPECT_GE(world->find_with_tag("env")->get_component<game::Wave_manager>()->wave_count,
                      1);
        }
    }
}

// Soldiers bunched round a barrel: one bullet into the barrel takes them all.
TEST_F(LevelPlay, TheBotShootsABarrelWithSoldiersRoundIt) {
    reload_with_prefs("air_strike_count", 0);
    ShootingBot bot(ShootingBot::Mode::Play);
    play(bot, 30);  // started, the barrels set up
    engine::GameObject* barrel = nullptr;
    for (engine::GameObject* b : all_tagged("explosion_barrel")) {
        const auto* e = b->get_component<game::on_barrel_explode>();
        if (e && !e->is_building &&
            (!barrel || b->transform().position().z < barrel->transform().position().z))
            barrel = b;  // the nearest row
    }
    ASSERT_NE(barrel, nullptr);
    const engine::ObjectRef barrel_ref = barrel->ref();
    std::vector<engine::ObjectRef> bunch;
    for (float dx : {-2.0f, 2.0f, 0.0f}) {
        const engine::Vec3 at = barrel->transform().position() + engine::Vec3{dx, 0, 2.5f};
        engine::GameObject* s = scenes().instantiate("soldier_tower", at, engine::Quat::identity());
        ASSERT_NE(s, nullptr);
        bunch.push_back(s->ref());
    }
    const int exploded_before = game::on_barrel_explode::barrels_exploded;
    for (int i = 0; i < 60 * 30 && barrel_ref.alive(); ++i)
        play(bot, 1);
    EXPECT_FALSE(barrel_ref.alive());
    EXPECT_EQ(game::on_barrel_explode::barrels_exploded, exploded_before + 1);
    for (const engine::ObjectRef& s : bunch)
        EXPECT_TRUE(!s.alive() || s.get()->compare_tag("dead_soldier"));
}

// A fleeing boat that reaches the end of its route loses the level, the player alive.
TEST_F(LevelPlay, TheBoatGettingAwayLosesTheRiverLevel) {
    game::GameManager::level_no = 4;
    load("assult_scene");
    ShootingBot bot(ShootingBot::Mode::Idle);
    ASSERT_NO_FATAL_FAILURE(play_to_the_end(bot, false));
    auto* health = world->find_with_tag("Player")->get_component<game::player_damage_controller>();
    EXPECT_FALSE(health->is_player_dead);
    EXPECT_NE(world->find_object_of_type<game::bird_movement_Boat>(), nullptr);
}

TEST_F(LevelPlay, TheIdleBotStartsTheLevelAndShootsOnce) {
    const int shots_before = Gun::shots_fired;
    ShootingBot bot(ShootingBot::Mode::Idle);
    play(bot, 600);
    auto* gui = world->find_object_of_type<game::InGameGUI>();
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(gui->Mode, 0);
    EXPECT_EQ(Gun::shots_fired, shots_before + 1);  // the one shot that wakes the field
    EXPECT_FALSE(bot.finished());
}

// Left standing in the open after its one shot, the idle bot is shot down by the soldiers once
// they reach cover; a lost level pays nothing and unlocks nothing.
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
    EXPECT_EQ(Gun::shots_fired, shots_before + 1);
    EXPECT_EQ(prefs().get_int("total_coins"), coins_before);
    EXPECT_EQ(prefs().get_int("levels_unlocked", 1), 1);
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// The bot from the first screen: it taps through the menu, level selection and the store
// into the highest unlocked level, and after a win presses NEXT into the next one.
class Campaign : public ShippedScenesTest {
  protected:
    // Frames until the campaign ends (or `minutes` of game time at 60 frames a second).
    void play(game::CampaignBot& bot, game::RunRecord& record, int minutes) {
        for (int f = 0; f < 60 * 60 * minutes && !bot.finished(); ++f) {
            frames(1);
            bot.after_frame(*world);
            record.after_frame(*world);
        }
    }
};

TEST_F(Campaign, TheBotTapsFromTheFirstScreenThroughTwoLevels) {
    load("preloading");
    game::CampaignBot bot(2, 1);
    game::RunRecord record;
    play(bot, record, 12);
    ASSERT_TRUE(bot.finished());
    EXPECT_EQ(bot.levels_played(), 2);
    EXPECT_EQ(prefs().get_int("levels_unlocked", 1), 1 + bot.levels_won());
    EXPECT_GE(bot.levels_won(), 1);
    // The record saw each level start once, with what its end screen paid.
    ASSERT_EQ(record.levels().size(), 2u);
    EXPECT_EQ(record.levels()[0].level, 1);
    EXPECT_EQ(record.levels()[1].level, 2);
    int earned = 0;
    for (const game::LevelRun& r : record.levels()) {
        EXPECT_EQ(r.outcome, game::LevelRun::Outcome::Won);
        EXPECT_GT(r.play_time(0), 10);
        earned += r.coins;
    }
    EXPECT_GT(earned, 0);
    EXPECT_FALSE(engine::Log::contains("has no receiver"));
    EXPECT_FALSE(engine::Log::contains("no level button"));
}

// Out of coins and power-ups after a loss, the bot earns coins on an early level - the
// first, as none has paid yet, scrolled to on the level list - before each new try, and a
// replay counts neither as a win nor as a try.
TEST_F(Campaign, OutOfCoinsAfterALossTheBotReplaysAnEarlyLevelForCoinsBeforeEachTry) {
    prefs().set_int("levels_unlocked", 27);
    prefs().set_int("total_coins", 0);
    prefs().set_int("medic_pack_count", 0);
    prefs().set_int("air_strike_count", 0);
    load("preloading");
    game::CampaignBot bot(1, 1, ShootingBot::Mode::Idle);
    game::RunRecord record;
    play(bot, record, 60);  // an idle player lasts about 3.5 game minutes on level 1
    ASSERT_TRUE(bot.finished());
    EXPECT_EQ(bot.levels_won(), 0);
    EXPECT_EQ(bot.gave_up_on(), 27);
    std::vector<int> started;
    for (const game::LevelRun& r : record.levels())
        started.push_back(r.level);
    // Each of the first two losses is followed by the replays, the last one by nothing.
    std::vector<int> expected{27};
    for (int t = 1; t < game::CampaignBot::kTries; ++t) {
        expected.insert(expected.end(), game::CampaignBot::kReplays, 1);
        expected.push_back(27);
    }
    EXPECT_EQ(started, expected);
    EXPECT_TRUE(engine::Log::contains("out of coins after level 27; replaying level 1 for coins"));
    EXPECT_FALSE(engine::Log::contains("no level button"));
}

// A lost level is started again by RESTART, and after its tries the campaign gives up with a
// line that says so. Every start of the level finds the process as big as the one before:
// what a level builds goes with its scene.
TEST_F(Campaign, ALostLevelIsRestartedUntilItsTriesAreSpentAndMemoryStaysFlat) {
    load("preloading");
    game::CampaignBot bot(2, 1, ShootingBot::Mode::Idle);
    game::RunRecord record;
    play(bot, record, 12);
    ASSERT_TRUE(bot.finished());
    EXPECT_EQ(bot.levels_played(), game::CampaignBot::kTries);
    EXPECT_EQ(bot.levels_won(), 0);
    EXPECT_EQ(bot.gave_up_on(), 1);
    EXPECT_EQ(engine::Log::count("campaign bot: level 1 lost"),
              static_cast<std::size_t>(game::CampaignBot::kTries));
    EXPECT_TRUE(engine::Log::contains("campaign bot: gave up on level 1 after 3 tries"));
    const auto& starts = record.levels();
    ASSERT_EQ(starts.size(), static_cast<std::size_t>(game::CampaignBot::kTries));
    for (const game::LevelRun& r : starts) {
        EXPECT_EQ(r.level, 1);
        EXPECT_EQ(r.outcome, game::LevelRun::Outcome::Lost);
        EXPECT_EQ(r.objects, starts[1].objects);
    }
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's quarantine holds what was freed
    constexpr long long kMarginKib = 4 * 1024;
    ASSERT_GT(starts[1].resident_kib, 0);
    EXPECT_LE(starts.back().resident_kib - starts[1].resident_kib, kMarginKib);
#endif
}

// On its way into each level the campaign bot buys and upgrades rifles on the weapon screen
// and restocks in the store, all by taps; every coin spent is a purchase.
TEST_F(Campaign, TheShopperSpendsOnlyWhatItEarnedAndTheLevelGetsWhatItBought) {
    load("preloading");
    game::clear_purchases();
    game::CampaignBot bot(3, 1);
    int start_coins = -1;
    int earned = 0;
    int played = 0;
    for (int f = 0; f < 60 * 60 * 18 && !bot.finished(); ++f) {
        frames(1);
        if (start_coins < 0 && scenes().active_scene() == "main_menu")
            start_coins = prefs().get_int("total_coins");
        bot.after_frame(*world);
        if (bot.levels_played() != played) {
            played = bot.levels_played();
            auto* gui = world->find_object_of_type<game::InGameGUI>();
            ASSERT_NE(gui, nullptr);
            earned += gui->total_coins;
        }
    }
    ASSERT_TRUE(bot.finished());
    int spent = 0;
    int upgrades = 0;
    for (const game::Purchase& p : game::purchases()) {
        spent += p.price;
        if (p.item.find("_damage_") != std::string::npos ||
            p.item.find("_clipsize_") != std::string::npos ||
            p.item.find("_stability_") != std::string::npos)
            ++upgrades;
    }
    EXPECT_EQ(prefs().get_int("total_coins"), start_coins + earned - spent);
    EXPECT_GE(upgrades, 1);
    // The last level's rifle carried the levels bought for it.
    const int weapon = prefs().get_int("weapon_sel_1");
    auto* holder = world->find_object_of_type<game::GunHanddle>();
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->CurrentGun, nullptr);
    EXPECT_EQ(holder->GunIndex, weapon);
    const std::string n = std::to_string(weapon);
    EXPECT_EQ(holder->CurrentGun->damage_level, prefs().get_int("weapon_" + n + "_damage"));
    EXPECT_EQ(holder->CurrentGun->clip_level, prefs().get_int("weapon_" + n + "_clipsize"));
    EXPECT_EQ(holder->CurrentGun->stability_level, prefs().get_int("weapon_" + n + "_stability"));
    EXPECT_FALSE(engine::Log::contains("has no receiver"));
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// A won level 1 asks, on its end screen, for the mediated interstitial the screens' table
// names for the level end; for a player who has won a level before, the test network's
// interstitial comes up and a click closes it.
TEST_F(LevelPlay, AWonLevelsEndScreenAsksForTheMediatedInterstitial) {
    prefs().set_int("levels_unlocked", 2);
    game::Advertisements::initialized = false;
    game::Advertisements::Instance()->Initialize();
    ShootingBot bot(ShootingBot::Mode::Play);
    ASSERT_NO_FATAL_FAILURE(play_to_the_end(bot, true));
    const auto dump = game::ads_dump();
    EXPECT_EQ(dump["requests"]["interstitial"], 1);  // none at the start of level 1
    EXPECT_EQ(dump["networks"]["Unity"]["interstitial"]["shows"], 1);
    EXPECT_EQ(dump["networks"]["Unity"]["interstitial"]["fills"], 1);
    engine::GameObject* close = engine::TestAdNetwork::existing()->open_close_button();
    ASSERT_NE(close, nullptr);
    click(close->path());
    EXPECT_EQ(engine::TestAdNetwork::existing()->open_close_button(), nullptr);
    EXPECT_TRUE(world->find("InGameGUI/HUDOverlay/SuccessPanel/NextButton")->active_in_hierarchy());
}

}  // namespace
}  // namespace gametest
