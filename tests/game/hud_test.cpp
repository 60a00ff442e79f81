// The in-game HUD during play: health and armour, the power-up buttons and the in-level
// store, the weapon switch, pause and resume, and the sound and music toggles.

#include "hud_fixture.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"

namespace gametest {
namespace {

// One call to `health_changes` and what the HUD must show after it. The damage is the total taken
// so far, not a further hit: 20 and then 80 leave 20 health, not 0.
struct HealthCase {
    int damage;
    int shown;
    float fill;
    bool red;
    int armour;  // 0: the armour label is hidden
};

TEST_F(HudTest, HealthAndArmourFollowTheDamage) {
    build();
    const HealthCase cases[] = {
        {20, 80, 0.8f, false, 0},    {80, 20, 0.2f, true, 0},   // 20 % is still red
        {100, 0, 0.0f, true, 0},     {130, 0, 0.0f, true, 0},   // a negative health shows 0
        {-30, 100, 1.0f, false, 30}, {0, 100, 1.0f, false, 0},  // armour goes again
    };
    // The cases share one HUD and their order matters. The -30 case turns the armour label on, and
    // only then can the 0 case prove that it is hidden again.
    for (const HealthCase& c : cases) {
        SCOPED_TRACE(c.damage);
        gui->health_changes(c.damage);
        auto* bar = gui->health_img.get()->get_component<engine::Image>();
        EXPECT_EQ(gui->player_health, c.shown);
        EXPECT_EQ(text_of(gui->health_value_count), std::to_string(c.shown));
        EXPECT_FLOAT_EQ(bar->fill_amount, c.fill);
        EXPECT_EQ(bar->color, c.red ? kRed : kBlue);
        EXPECT_EQ(active(gui->armour_label), c.armour > 0);
        // Damage below zero is surplus protection: -30 keeps health at 100 and gives a shield of
        // 30.
        EXPECT_EQ(gui->shield_value, c.armour);
        if (c.armour > 0) {
            EXPECT_EQ(text_of(gui->armour_value_count), std::to_string(c.armour));
        }
    }
}

TEST_F(HudTest, PlayerDamageReachesTheBarTruncated) {
    build();
    EXPECT_EQ(text_of(gui->health_value_count), "100");
    // The fraction is dropped before the HUD gets the value, so 99.5 arrives as 99 and one point
    // of health remains.
    hit(99.5f);
    EXPECT_EQ(gui->player_health, 1);  // 99 reported
    EXPECT_FALSE(player->is_player_dead);
}

TEST_F(HudTest, MedKitHealsOnlyAtSeventyFourPercentOrLess) {
    for (int damage : {25, 26}) {
        SCOPED_TRACE(damage);
        // Each amount needs a new world, because the healing case spends a kit and clears the
        // damage, which would spoil the starting stock of the next one.
        fresh_world();
        build(1, 2);
        hit(static_cast<float>(damage));
        gui->medi_kit_pressed();
        // 25 damage leaves 75 and the kit is refused without being spent; 26 leaves 74, so damage
        // goes to zero and the stock falls from 2 to 1 in the field, the preferences and the label
        // alike.
        const bool heals = damage == 26;  // 74 %
        EXPECT_EQ(player->overall_damage, heals ? 0.0f : static_cast<float>(damage));
        EXPECT_EQ(gui->player_health, heals ? 100 : 75);
        EXPECT_EQ(gui->total_medic_packs, heals ? 1 : 2);
        EXPECT_EQ(prefs().get_int("medic_pack_count"), heals ? 1 : 2);
        EXPECT_EQ(text_of(gui->medi_kit_count), heals ? "1" : "2");
    }
}

TEST_F(HudTest, AirStrikeCallsTheJetBesideThePlayerAndSpendsOne) {
    build(1);
    EXPECT_EQ(text_of(gui->air_strike_count), "1");
    gui->air_strike_pressed();
    engine::GameObject* jet = world->find_with_tag("jet");
    ASSERT_NE(jet, nullptr);
    const engine::Vec3 at = jet->transform().position();
    EXPECT_FLOAT_EQ(at.x, -6);
    EXPECT_FLOAT_EQ(at.y, 4);
    EXPECT_FLOAT_EQ(at.z, -20);
    EXPECT_GT(jet->transform().forward().x, 0.9f);  // turned toward the player
    EXPECT_EQ(gui->total_air_strikes, 0);
    EXPECT_EQ(prefs().get_int("air_strike_count"), 0);
    EXPECT_EQ(text_of(gui->air_strike_count), "0");
    EXPECT_EQ(camera->count("play_request_air_strike"), 1);
    // Spending the last strike must not open the store. Only a press with nothing left does that,
    // so the stock is tested before it is reduced.
    EXPECT_FALSE(active(gui->store_panel));
    EXPECT_TRUE(active(gui->ingame_penel));
}

struct StoreCase {
    const char* button;
    int page;
};

TEST_F(HudTest, EmptyStockOpensTheStoreOnItsPage) {
    const StoreCase cases[] = {
        {"air_strike_pressed", 2}, {"medi_kit_pressed", 1}, {"rocket_kit_pressed", 0}};
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.button);
        fresh_world();
        build(0, 0);
        // The handler is called by name through a message, which lets the table cover all three
        // buttons with the same code.
        gui->game_object().send_message(c.button);
        EXPECT_TRUE(active(gui->store_panel));
        EXPECT_EQ(store->panel_to_activate, c.page);
        // The store remembers the panel it was opened from, and `back_pressed` uses that to bring
        // the play panel back.
        EXPECT_EQ(store->prev_panel, gui->ingame_penel);
        EXPECT_FALSE(active(gui->ingame_penel));
        EXPECT_EQ(world->find_with_tag("jet"), nullptr);
        store->back_pressed();
        EXPECT_TRUE(active(gui->ingame_penel));
    }
}

TEST_F(HudTest, StoreControllerWritesMissingKeysAndCountsRockets) {
    build(1, 1, 2);
    EXPECT_EQ(gui->total_rocket_pack, 2);
    gui->rocket_used();
    EXPECT_EQ(prefs().get_int("rocket_count"), 1);
    // One rocket is left at this point, so the first call takes the stock to 0 and the second must
    // leave it there instead of going to -1.
    gui->rocket_used();
    gui->rocket_used();  // none left: nothing spent
    EXPECT_EQ(prefs().get_int("rocket_count"), 0);
    EXPECT_EQ(gui->total_rocket_pack, 0);

    gui->update_rocket_value(0);
    // The warning appears when the launcher reports that it is empty, and a new count above zero
    // takes it away again.
    gui->rocket_finished();
    EXPECT_TRUE(active(gui->out_of_rockets));
    gui->update_rocket_value(3);
    EXPECT_EQ(text_of(gui->rocket_count), "3");
    EXPECT_FALSE(active(gui->out_of_rockets));

    // A store that never saw the start-up gets the controller's own defaults; a value
    // already there stays.
    engine::Prefs::set_instance(std::make_unique<engine::Prefs>(":memory:"));
    // The fresh in-memory preferences hold nothing but this key, and it has to be written before
    // the controller is added, since the controller fills in whatever keys are missing at that
    // moment.
    prefs().set_int("rocket_count", 7);
    make("Store").add_component<game::store_item_controller>();
    EXPECT_EQ(prefs().get_int("air_strike_count"), 1);
    EXPECT_EQ(prefs().get_int("medic_pack_count"), 1);
    EXPECT_EQ(prefs().get_int("rocket_count"), 7);
    EXPECT_TRUE(prefs().has_key("shield_count"));
}

TEST_F(HudTest, WeaponSwitchShowsTheRocketCounterOnlyForTheLauncher) {
    build();
    auto* sw = gui->but.get()->add_component<game::sprite_swap>();
    sw->look_a = gui->rocket_sprite;
    sw->look_b = rifle_look;
    // The warning is turned on by hand so that the switch back to the rifle has something to hide.
    gui->out_of_rockets.get()->set_active(true);

    gui->switch_gun();  // the button offers the rocket launcher
    // The look changes after `switch_gun`, because the switch reads the button's current look to
    // learn which weapon is on offer. Swapped first, the button would already show the rifle.
    sw->sprite_swap2();
    EXPECT_TRUE(active(gui->rocket_count_left));
    EXPECT_TRUE(active(gui->cross));
    EXPECT_EQ(gui->but.get()->get_component<engine::Image>()->color, kRifleLook);

    gui->switch_gun();  // back to the rifle
    EXPECT_FALSE(active(gui->rocket_count_left));
    EXPECT_FALSE(active(gui->out_of_rockets));
    EXPECT_EQ(player_probe->count("SwitchGun"), 2);
}

// Leaving the window in play pauses the game, as a phone's game pauses behind another app;
// coming back leaves the pause panel up until the player resumes.
TEST_F(HudTest, LosingTheWindowsFocusInPlayPauses) {
    build();
    ASSERT_EQ(gui->Mode, 0);
    // The focus flag is static and outlives the world, so the test has to set it back to true at
    // its end or later tests would start without focus.
    engine::Screen::focused = false;
    frames(1);
    EXPECT_EQ(gui->Mode, 1);
    EXPECT_EQ(world->time().time_scale, 0.0f);
    engine::Screen::focused = true;
    // Two frames with focus regained must leave the mode at 1; only `resume_pressed` returns the
    // game to play.
    frames(2);
    EXPECT_EQ(gui->Mode, 1);
    gui->resume_pressed();
    // Not in play (start panel, end screen): focus comes and goes without a pause.
    gui->Mode = 2;
    engine::Screen::focused = false;
    frames(1);
    EXPECT_EQ(gui->Mode, 2);
    engine::Screen::focused = true;
}

TEST_F(HudTest, PauseFreezesTheGameAndResumeReturnsToPlay) {
    build();
    // The advert counters are shared and may already be above zero, so the test compares against
    // the values read here.
    const int shows = banner_requests();
    const int hides = game::ad_stats().banner_hides;
    const int interstitials = interstitial_requests();

    gui->paused_btn_pressed();
    EXPECT_EQ(world->time().time_scale, 0.0f);
    EXPECT_EQ(gui->Mode, 1);
    EXPECT_TRUE(active(gui->pause_panel));
    EXPECT_TRUE(active(gui->adv_obj));
    EXPECT_FALSE(active(gui->ingame_penel));
    EXPECT_EQ(banner_requests(), shows + 1);
    EXPECT_EQ(interstitial_requests(), interstitials + 1);  // no release check
    EXPECT_EQ(camera->count("play_click_sound"), 1);

    gui->resume_pressed();
    EXPECT_EQ(world->time().time_scale, 1.0f);
    EXPECT_EQ(gui->Mode, 0);
    EXPECT_FALSE(active(gui->pause_panel));
    EXPECT_FALSE(active(gui->adv_obj));
    EXPECT_TRUE(active(gui->ingame_penel));
    EXPECT_EQ(game::ad_stats().banner_hides, hides + 1);
    EXPECT_EQ(camera->count("Click"), 1);

    // Behind the start panel the game is already frozen; pausing must not start it.
    gui->Mode = -1;
    world->time().time_scale = 0;
    // Both calls must do nothing outside play. If resume acted here, it would set the time scale
    // to 1 and the game would run behind the start panel.
    gui->paused_btn_pressed();
    gui->resume_pressed();
    EXPECT_EQ(gui->Mode, -1);
    EXPECT_EQ(world->time().time_scale, 0.0f);
}

TEST_F(HudTest, TogglesStartFromTheStoredSettingsAndFlipThem) {
    // The stored value "yes" means muted, and it has to be in place before `build()`, which reads
    // the settings into the HUD's flags.
    prefs().set_string("Sound", "yes");
    build();
    EXPECT_TRUE(gui->isSoundMute);
    EXPECT_FALSE(gui->isMusicMute);
    engine::GameObject& button = make("SoundToggle");
    // The button starts in blue, which is `look_b`, so the first click must turn it red and the
    // second blue again. Each click changes the stored value, the static flag and the look
    // together.
    button.add_component<engine::Image>()->color = kBlue;
    auto* sw = button.add_component<game::sprite_swap>();
    sw->look_a = gui->red_health;
    sw->look_b = gui->blue_health;

    gui->sound_clicked(&button);
    EXPECT_EQ(prefs().get_string("Sound"), "no");
    EXPECT_FALSE(game::GameManager1::isSoundMute);
    EXPECT_EQ(button.get_component<engine::Image>()->color, kRed);
    gui->sound_clicked(&button);
    EXPECT_EQ(prefs().get_string("Sound"), "yes");
    EXPECT_TRUE(game::GameManager1::isSoundMute);
    EXPECT_EQ(button.get_component<engine::Image>()->color, kBlue);

    gui->music_clicked(&button);
    EXPECT_EQ(prefs().get_string("Music"), "yes");
    EXPECT_TRUE(game::GameManager1::isMusicMute);
    EXPECT_EQ(camera->count("Click"), 3);
}

// ---- the pause panel's switches in the shipped level ---------------------------------------

struct StoredSound {
    const char* sound;  // the stored "Sound" and "Music" ("" = never written)
    const char* music;
};

// Opened by the pause button, the switches show what is stored, and the first tap on each
// turns that over: a muted sound is unmuted by it, a sound that is on is muted.
using HudInLevel = ShippedScenesTest;

TEST_F(HudInLevel, PauseSwitchesShowTheStoredSettingsAndTheFirstTapTurnsThemOver) {
    const std::string overlay = "InGameGUI/HUDOverlay/";
    // The extra frames let the scripted tap be processed and its handlers run before the next
    // check. A failed `ASSERT_TRUE` leaves only this lambda, so the test itself carries on.
    const auto tap = [this](const std::string& path) {
        ASSERT_TRUE(systems->input().script().tap_object(path)) << path;
        frames(3);
    };
    // True when the switch wears its "on" look, false for "muted".
    const auto looks_on = [this](const std::string& path) {
        engine::GameObject* o = world->find(path);
        EXPECT_NE(o, nullptr) << path;
        // This lambda returns a value, and GoogleTest's `ASSERT_` macros need a void function, so
        // the null cases are reported with `EXPECT_` and left by hand.
        if (o == nullptr) return false;
        const auto* swap = o->get_component<game::sprite_swap>();
        const auto* img = o->get_component<engine::Image>();
        EXPECT_TRUE(swap != nullptr && img != nullptr) << path;
        if (swap == nullptr || img == nullptr) return false;
        // The image must wear one of the two looks; otherwise a picture that matches neither would
        // quietly count as muted.
        EXPECT_TRUE(game::has_look(*img, swap->look_a) || game::has_look(*img, swap->look_b));
        return game::has_look(*img, swap->look_a);
    };
    for (const StoredSound c : {StoredSound{"yes", "no"}, StoredSound{"no", "yes"},
                                StoredSound{"", ""}, StoredSound{"yes", "yes"}}) {
        SCOPED_TRACE(std::string("Sound ") + c.sound + ", Music " + c.music);
        if (*c.sound != 0) prefs().set_string("Sound", c.sound);
        if (*c.music != 0) prefs().set_string("Music", c.music);
        // Anything but "yes" counts as on, so a setting that was never written starts unmuted.
        const bool sound_on = std::string(c.sound) != "yes";
        const bool music_on = std::string(c.music) != "yes";
        game::GameManager::level_no = 1;
        load("assult_scene");
        frames(2);
        // The start button comes first, because pausing has no effect while the start panel is up.
        tap("InGameGUI/HUDOverlay/StartPanel/StartButton");
        tap(overlay + "PlayPanel/PauseButton");
        ASSERT_TRUE(world->find(overlay + "PausePanel")->active_in_hierarchy());
        EXPECT_EQ(looks_on(overlay + "PausePanel/SoundToggle"), sound_on);
        EXPECT_EQ(looks_on(overlay + "PausePanel/MusicToggle"), music_on);

        tap(overlay + "PausePanel/SoundToggle");
        tap(overlay + "PausePanel/MusicToggle");
        // For a stored sound of "yes", `sound_on` is false, so the first tap must store "no",
        // clear the mute flag and show the "on" look. A tap on a sound that is on does the
        // reverse.
        EXPECT_EQ(prefs().get_string("Sound"), sound_on ? "yes" : "no");
        EXPECT_EQ(prefs().get_string("Music"), music_on ? "yes" : "no");
        EXPECT_EQ(game::GameManager1::isSoundMute, sound_on);
        EXPECT_EQ(game::GameManager1::isMusicMute, music_on);
        EXPECT_EQ(looks_on(overlay + "PausePanel/SoundToggle"), !sound_on);
        EXPECT_EQ(looks_on(overlay + "PausePanel/MusicToggle"), !music_on);

        // Resumed and paused again, the switches still say what is stored.
        tap(overlay + "PausePanel/ResumeButton");
        tap(overlay + "PlayPanel/PauseButton");
        EXPECT_EQ(looks_on(overlay + "PausePanel/SoundToggle"), !sound_on);
        EXPECT_EQ(looks_on(overlay + "PausePanel/MusicToggle"), !music_on);
        // The preferences and the static mute flags survive the next `load`, so they are cleared
        // here to keep one combination from leaking into the following one.
        prefs().set_string("Sound", "");
        prefs().set_string("Music", "");
        game::GameManager1::isSoundMute = game::GameManager1::isMusicMute = false;
    }
}

}  // namespace
}  // namespace gametest
