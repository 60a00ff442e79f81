// The first scene's bar, the loading panel, the main menu's switches, count labels and
// languages, and the whole way from the first screen into a level and back by taps.

#include <cstdlib>
#include <string>

#include "game/audio/audio_settings.h"
#include "game/bot/shooting_bot.h"
#include "game/core/names.h"
#include "game/menus/battery_saver_switch.h"
#include "game/menus/main_menu_1.h"
#include "game/menus/menu_labels.h"
#include "game/player/loading_panel.h"
#include "game_fixture.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/services/arabic.h"
#include "platform/services/test_ad_network.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace gametest {
namespace {

using game::main_menu_1;

// A missing object and an object without a Text both give "<no label>", so a wrong path shows up
// as a failed comparison with a readable value instead of a null access.
std::string text_of(engine::GameObject* o) {
    auto* t = o != nullptr ? o->get_component<engine::Text>() : nullptr;
    return t != nullptr ? t->text() : "<no label>";
}

// Unlike text_of there is no fallback here: the object must exist and carry an Image.
float fill_of(engine::GameObject* o) {
    return o->get_component<engine::Image>()->fill_amount;
}

// Counts the clicks that reach the main camera.
class click_probe : public engine::Component {
  public:
    // Adds up over the life of the loaded scene and is not reset, so a test compares the count
    // before and after a step.
    int clicks = 0;
    void Click() { ++clicks; }
    // The handler is bound to the message name "Click". Without this line Click() would still
    // compile, but a message of that name would not reach it.
    static void reflect(engine::Reflect<click_probe>& r) { r.on<&click_probe::Click>("Click"); }
};

// The id is what ref() points at from another object's fields, so it must be unique within the
// scene that uses the label.
json label_obj(int id, const std::string& name) {
    return {{"id", id}, {"name", name}, {"components", json::array({{{"type", "Text"}}})}};
}

json image_obj(int id, const std::string& name) {
    return {{"id", id}, {"name", name}, {"components", json::array({{{"type", "Image"}}})}};
}

// ---- the loading panel ------------------------------------------------------------------

class LoadingPanel : public GameTest {
  protected:
    // Builds a panel whose fields are wired by id: refs 2 to 5 name the caption, the percentage,
    // the bar and its backing, all children of the object with id 1. Changing an id means changing
    // its ref as well. "next" holds one bare object and is there as the target for the test that
    // really loads a scene.
    void SetUp() override {
        GameTest::SetUp();
        add_scene("next", json::array({{{"name", "Next"}}}));
        add_scene("here",
                  json::array({{{"id", 1},
                                {"name", "Loading"},
                                {"components", json::array({{{"type", "loading_text"},
                                                             {"loading_string", ref(2)},
                                                             {"percentage_loaded", ref(3)},
                                                             {"loading_bar", ref(4)},
                                                             {"loading_bar_bg", ref(5)}}})},
                                {"children",
                                 json::array({label_obj(2, "Caption"), label_obj(3, "Percent"),
                                              image_obj(4, "Bar"), image_obj(5, "BarBack")})}}}));
        load("here");
        // Points into the scene just loaded, so it must not be used once another scene has
        // replaced "here".
        panel = world->find("Loading")->get_component<game::loading_text>();
    }
    std::string percent() { return text_of(world->find("Loading/Percent")); }
    game::loading_text* panel = nullptr;
};

// Drives show_progress by hand, with no scene loading, so each call stands for one frame of a
// load. A progress of 0.9 is the value at which the panel treats the load as ready.
TEST_F(LoadingPanel, ReadyLoadHoldsAtNinetyNineForFifteenFramesOnlyOnce) {
    panel->show_progress(0.45f);
    // The label and the bar use different scales: 0.45 is half of the ready value 0.9, which gives
    // 50%, while the bar is filled with the raw 0.45.
    EXPECT_EQ(percent(), "50%");
    EXPECT_FLOAT_EQ(fill_of(world->find("Loading/Bar")), 0.45f);

    // Each of these kHoldFrames calls must still show the held look. ASSERT on the text ends the
    // test at the first wrong frame, so one early "Done" is not reported over and over.
    for (int f = 0; f < game::loading_text::kHoldFrames; ++f) {
        panel->show_progress(0.9f);
        ASSERT_EQ(percent(), "99%") << "frame " << f;
        EXPECT_FLOAT_EQ(fill_of(world->find("Loading/Bar")), 0.98f);
        EXPECT_FLOAT_EQ(fill_of(world->find("Loading/BarBack")), 0.98f);
        EXPECT_FALSE(panel->loaded);
    }
    // The first call past the hold, with the same progress as before: what finishes the load is
    // the number of ready calls, not a higher value.
    panel->show_progress(0.9f);
    EXPECT_EQ(percent(), "Done");
    EXPECT_TRUE(panel->loaded);
    EXPECT_FLOAT_EQ(fill_of(world->find("Loading/Bar")), 1.0f);

    // The frame count is not reset: a second load through the same panel skips the hold.
    engine::GameObject& holder = panel->game_object();
    // Switching the object off and on imitates the panel being closed and used again. It clears
    // loaded, which the next check confirms, but leaves the count of held frames.
    holder.set_active(false);
    holder.set_active(true);
    EXPECT_FALSE(panel->loaded);
    // A single ready call is enough this time, where the first load needed kHoldFrames of them and
    // one more.
    panel->show_progress(0.9f);
    EXPECT_EQ(percent(), "Done");
}

// The caption is checked after 8, 16 and 24 frames, before any load is asked for, so the dots run
// on frames alone and do not depend on progress.
TEST_F(LoadingPanel, CaptionCyclesEveryEighthFrameAndTheLoadActivates) {
    const std::string expected[] = {"LOADING .", "LOADING ..", "LOADING ..."};
    for (const std::string& caption : expected) {
        frames(8);
        EXPECT_EQ(text_of(world->find("Loading/Caption")), caption);
    }
    // The scene name travels as a std::string made explicitly, since a bare literal would be
    // passed as a char pointer, a different type.
    world->find("Loading")->send_message(game::msg::start_loading, std::string("next"));
    // The limit of 40 frames leaves room for the hold at 99% and keeps a load that never activates
    // from hanging the test. The check below then reports it.
    for (int f = 0; f < 40 && scenes().active_scene() != "next"; ++f)
        frames(1);
    EXPECT_EQ(scenes().active_scene(), "next");
}

// ---- the menu's switches, levels and labels ---------------------------------------------

class Menu : public GameTest {
  protected:
    // click_probe has to be registered before make_menu loads a scene that names it as a component
    // type. sprite_switch::instance is static and outlives a test, so it is cleared to keep one
    // test's switch from being seen by the next.
    void SetUp() override {
        GameTest::SetUp();
        engine::register_types<click_probe>();
        game::sprite_switch::instance = nullptr;
    }
    // Puts main_menu_1 and sprite_switch on one object, the four panels beside it as inactive
    // roots, and the click counter on the object tagged MainCamera. The panels start closed, so an
    // open one was opened by the menu. Preferences and statics that affect the menu's start must
    // be set before the call. It may be called again within a test, which loads a fresh menu and
    // renews both pointers.
    void make_menu() {
        // The on and off looks and the two captions become children of MainMenu, which is why the
        // tests find them under paths such as "MainMenu/SoundOn".
        json looks = json::array();
        for (auto [id, name] :
             {std::pair{11, "MusicOn"}, {12, "MusicOff"}, {13, "SoundOn"}, {14, "SoundOff"}})
            looks.push_back({{"id", id}, {"name", name}});
        looks.push_back(label_obj(15, "MusicText"));
        looks.push_back(label_obj(16, "SoundText"));
        add_scene("menu",
                  json::array({{{"id", 1},
                                {"name", "MainMenu"},
                                {"components", json::array({{{"type", "main_menu_1"},
                                                             {"main_menu_panel", ref(3)},
                                                             {"level_selection_panel", ref(4)},
                                                             {"setting_menu_panel", ref(5)},
                                                             {"store_panel", ref(6)}},
                                                            {{"type", "sprite_switch"},
                                                             {"Music_On", ref(11)},
                                                             {"Music_Off", ref(12)},
                                                             {"Sound_on", ref(13)},
                                                             {"Sound_Off", ref(14)},
                                                             {"Music_text", ref(15)},
                                                             {"Sound_text", ref(16)}}})},
                                {"children", looks}},
                               {{"id", 2},
                                {"name", "Camera"},
                                {"tag", "MainCamera"},
                                {"components", json::array({{{"type", "click_probe"}}})}},
                               {{"id", 3}, {"name", "Main"}, {"active", false}},
                               {{"id", 4}, {"name", "Levels"}, {"active", false}},
                               {{"id", 5}, {"name", "Settings"}, {"active", false}},
                               {{"id", 6}, {"name", "Store"}, {"active", false}}}));
        load("menu");
        // The menu gets one frame to settle its panels and stored defaults before a test looks at
        // them.
        frames(1);
        menu = world->find("MainMenu")->get_component<main_menu_1>();
        clicks = world->find("Camera")->get_component<click_probe>();
    }
    // Reads the object's own flag and ignores its parents. A path that is not found counts as
    // inactive.
    bool active(const char* path) {
        engine::GameObject* o = world->find(path);
        return o != nullptr && o->active_self();
    }
    // Both pointers belong to the scene loaded by the last make_menu. After a plain load("menu")
    // the component has to be looked up again.
    main_menu_1* menu = nullptr;
    click_probe* clicks = nullptr;
};

TEST_F(Menu, SwitchesStoreTheirValuesAndOnlyMutingSoundClicks) {
    make_menu();
    // The first start turns both volumes full.
    EXPECT_EQ(prefs().get_int("firstTimeGmaeOn"), 1);
    // The caption below must agree with this stored volume: full volume reads "ON".
    EXPECT_FLOAT_EQ(prefs().get_float("music_value"), 1.0f);
    EXPECT_EQ(text_of(world->find("MainMenu/SoundText")), "ON");

    // One press of a switch and what it must leave behind. flag is the stored mute string, where
    // "yes" means muted, value is the resulting volume, and clicks is how many clicks this press
    // adds.
    struct Step {
        bool sound;
        const char* flag;
        float value;
        int clicks;
        const char* caption;
    };
    // The order matters, because all steps press the same menu and each pair mutes and then
    // unmutes. Turning sound back on is the one press without a click; both music presses click.
    // Over the four steps the counter rises by 1 + 0 + 1 + 1 = 3.
    const Step steps[] = {
        {true, "yes", 0.0f, 1, "OFF"},
        {true, "no", 1.0f, 0, "ON"},
        {false, "yes", 0.0f, 1, "OFF"},
        {false, "no", 1.0f, 1, "ON"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.sound ? "sound " : "music ") + s.flag);
        // The counter keeps running through the steps, so only the difference is compared.
        const int before = clicks->clicks;
        if (s.sound) {
            menu->sound_clicked(nullptr);
        } else {
            menu->music_clicked(nullptr);
        }
        const char* flag_key = s.sound ? "Sound" : "Music";
        const char* value_key = s.sound ? "sound_value" : "music_value";
        EXPECT_EQ(prefs().get_string(flag_key), s.flag);
        EXPECT_FLOAT_EQ(prefs().get_float(value_key), s.value);
        // The volume is held twice, in the preferences and in a GameManager1 static, and a press
        // has to change both.
        EXPECT_FLOAT_EQ(
            s.sound ? game::GameManager1::sound_volume : game::GameManager1::music_volume, s.value);
        EXPECT_EQ(clicks->clicks - before, s.clicks);
        EXPECT_EQ(text_of(world->find(s.sound ? "MainMenu/SoundText" : "MainMenu/MusicText")),
                  s.caption);
        // Exactly one of the two looks may be active. Comparing floats with == is exact here,
        // since the table holds only the literals 0 and 1.
        EXPECT_EQ(active(s.sound ? "MainMenu/SoundOn" : "MainMenu/MusicOn"), s.value == 1.0f);
        EXPECT_EQ(active(s.sound ? "MainMenu/SoundOff" : "MainMenu/MusicOff"), s.value == 0.0f);
    }
    // A second menu start reads the mute flags back.
    prefs().set_string("Music", "yes");
    load("menu");
    frames(1);
    // The menu is found anew because the reload replaced the object that the fixture's pointer
    // refers to.
    EXPECT_TRUE(world->find("MainMenu")->get_component<main_menu_1>()->isMusicMute);
}

// Walks the panels by calling the button handlers directly, without taps. back_pressed returns
// whether it closed something, which tells a used press from an idle one.
TEST_F(Menu, LevelButtonCountsMissionPagesAndBackClosesTheOpenPanel) {
    make_menu();
    EXPECT_TRUE(active("Main"));
    EXPECT_EQ(prefs().get_int("levels_unlocked"), 1);
    menu->play_btn_presssed();
    EXPECT_EQ(main_menu_1::mission_no, 0);
    EXPECT_TRUE(active("Levels"));
    EXPECT_FALSE(active("Main"));

    // Each mission page has 30 levels, so button 7 on the page with index 1 is level 1 * 30 + 7 =
    // 37.
    main_menu_1::mission_no = 1;
    menu->level_btn_pressed(7);
    EXPECT_EQ(game::GameManager::level_no, 37);
    EXPECT_TRUE(active("Store"));

    // Back closes the store, then level selection; on the main panel it does nothing.
    EXPECT_TRUE(menu->back_pressed());
    EXPECT_FALSE(active("Store"));
    EXPECT_TRUE(menu->back_pressed());
    EXPECT_FALSE(active("Levels"));
    EXPECT_TRUE(active("Main"));
    menu->setting_btn_pressed();
    EXPECT_TRUE(active("Settings"));
    EXPECT_TRUE(menu->back_pressed());
    EXPECT_FALSE(active("Settings"));
    // With only the main panel open nothing is left to close, so the press is reported as unused.
    EXPECT_FALSE(menu->back_pressed());

    // Coming back from a level by its next button opens level selection at once.
    game::GameManager1::make_weapon_selection = true;
    make_menu();
    EXPECT_TRUE(active("Levels"));
    EXPECT_FALSE(active("Main"));
    EXPECT_FALSE(game::GameManager1::make_weapon_selection);
}

// Checks the count on single strings first, then the total over the stored strings, and last the
// labels that show it.
TEST_F(Menu, StarTotalCountsPositionsOneToThirtyOfEachString) {
    struct Case {
        std::string stars;
        int total;
    };
    // In "0123" position 0 is skipped and 1 + 2 + 3 gives 6. In "0ab3" the two letters take away 2
    // and the 3 leaves 1. The long strings check both limits: thirty 3s give 90 in spite of the
    // leading 9, and of forty 1s only thirty count.
    const Case cases[] = {
        {"", 0},
        {"0123", 6},                       // shorter than a mission: the rest adds nothing
        {"9" + std::string(30, '3'), 90},  // position 0 is not counted
        {"0" + std::string(40, '1'), 30},  // nor anything past position 30
        {"0ab3", 1},                       // a character that is not a digit counts -1
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::show_values::stars_of(c.stars), c.total) << c.stars;
    }
    // "0123" adds 6, and "0x5" adds -1 + 5 = 4. stars_value2 is left unset between them and adds
    // nothing, so the total is 10.
    prefs().set_string("stars_value1", "0123");
    prefs().set_string("stars_value3", "0x5");
    EXPECT_EQ(game::show_values::star_total(), 6 + 4);

    // The label shows its count; a type outside the list leaves it and says so.
    prefs().set_int("total_coins", 250);
    // value_type 1 shows the star total and 0 the coins. The third label starts with "-", so that
    // a label left alone can be told from one that was emptied. The preferences are written before
    // the load because the labels are checked straight after it, with no frame run.
    add_scene(
        "labels",
        json::array(
            {{{"name", "Stars"},
              {"components",
               json::array({{{"type", "Text"}}, {{"type", "show_values"}, {"value_type", 1}}})}},
             {{"name", "Coins"},
              {"components",
               json::array({{{"type", "Text"}}, {{"type", "show_values"}, {"value_type", 0}}})}},
             {{"name", "Odd"},
              {"components", json::array({{{"type", "Text"}, {"text", "-"}},
                                          {{"type", "show_values"}, {"value_type", 9}}})}}}));
    load("labels");
    EXPECT_EQ(text_of(world->find("Stars")), "10");
    EXPECT_EQ(text_of(world->find("Coins")), "250");
    EXPECT_EQ(text_of(world->find("Odd")), "-");
    EXPECT_TRUE(engine::Log::contains("select your type"));
}

TEST_F(Menu, LanguageEntriesFollowTheStoredLanguageRightToLeftForArabic) {
    // The text as stored. The label shows it in shaped form, so the checks compare with
    // shape_arabic and also require that the shown text differs from this one.
    const std::string arabic = "\u0627\u0644\u0639\u0628";  // "play"
    // The index in texts is the language number: 1 is "PLAY" and 5 the Arabic entry. The caption
    // sits 40 units in from the left edge, with anchor and pivot at 0, so each mirrored value
    // differs from its start.
    add_scene(
        "labels",
        json::array(
            {{{"name", "Canvas"},
              {"components", json::array({{{"type", "UiCanvas"}}})},
              {"children",
               json::array({{{"name", "Caption"},
                             {"components",
                              json::array({{{"type", "RectTransform"},
                                            {"anchor_min", {0, 0.5}},
                                            {"anchor_max", {0, 0.5}},
                                            {"pivot", {0, 0.5}},
                                            {"anchored_position", {40, 0}}},
                                           {{"type", "Text"}, {"align", "left"}},
                                           {{"type", "language_changer"},
                                            {"mirror", true},
                                            {"texts", {"", "PLAY", "", "", "", arabic}}}})}}})}}}));
    load("labels");
    frames(1);
    engine::GameObject* caption = world->find("Canvas/Caption");
    auto* rt = caption->get_component<engine::RectTransform>();
    auto* t = caption->get_component<engine::Text>();
    // With no language stored, the first entry after 0 shows, and is stored.
    EXPECT_EQ(t->text(), "PLAY");
    EXPECT_EQ(prefs().get_int("language_selected"), 1);

    // Changing the language stores it and updates text, alignment and position at once; no frame
    // is run before the checks.
    caption->get_component<game::language_changer>()->set_language(5);
    EXPECT_EQ(prefs().get_int("language_selected"), 5);
    EXPECT_EQ(t->text(), engine::shape_arabic(arabic));
    EXPECT_NE(t->text(), arabic);
    EXPECT_EQ(t->align(), engine::HAlign::Right);
    // Mirroring turns an x anchor or pivot of 0 into 1 and flips the sign of the offset, so the
    // caption stands 40 units in from the right edge instead of the left.
    EXPECT_FLOAT_EQ(rt->anchor_min.x, 1);
    EXPECT_FLOAT_EQ(rt->pivot.x, 1);
    EXPECT_FLOAT_EQ(rt->anchored_position.x, -40);

    // A later scene starts in the stored language; English puts everything back.
    load("labels");
    frames(1);
    // The reload made a new caption, so rt and t from above must not be used from here on.
    caption = world->find("Canvas/Caption");
    EXPECT_EQ(caption->get_component<engine::Text>()->text(), engine::shape_arabic(arabic));
    // This caption was mirrored while its scene started, not by a call in the test, and must still
    // find its way back to the scene's own layout at +40.
    caption->get_component<game::language_changer>()->set_language(1);
    EXPECT_EQ(caption->get_component<engine::Text>()->text(), "PLAY");
    EXPECT_EQ(caption->get_component<engine::Text>()->align(), engine::HAlign::Left);
    EXPECT_FLOAT_EQ(caption->get_component<engine::RectTransform>()->anchored_position.x, 40);
}

// ---- the shipped scenes, by taps ----------------------------------------------------------

class MenuPath : public ShippedScenesTest {
  protected:
    // The frames after the tap let the press, the release and the panel's answer go through. A
    // failed ASSERT leaves only this helper: the test is marked as failed but carries on with its
    // next line.
    void tap(const char* path) {
        ASSERT_TRUE(systems->input().script().tap_object(path)) << path;
        frames(3);
    }
    // A frame runs with the key down and another after it is let go. The release is needed so that
    // a second Escape counts as a new press, as when pausing and then resuming.
    void key(engine::Key k) {
        engine::Input::instance().key_down(k);
        frames(1);
        engine::Input::instance().key_up(k);
        frames(1);
    }
    // Frames until `scene` is active, at most `limit`.
    bool reach(const char* scene, int limit) {
        // The scene is checked before each frame, so nothing runs if it is already active, and the
        // comparison after the loop catches a change made by the very last frame.
        for (int f = 0; f < limit && scenes().active_scene() != scene; ++f)
            frames(1);
        return scenes().active_scene() == scene;
    }
    // Unlike the Menu fixture's active(), this also needs every parent to be active, so it tells
    // whether the object is really in view.
    bool shown(const char* path) {
        engine::GameObject* o = world->find(path);
        return o != nullptr && o->active_in_hierarchy();
    }
};

// The settings' battery saver holds the window to 30 frames a second, is kept, and is
// applied again when the game starts.
TEST_F(MenuPath, BatterySaverIsKeptAndCapsTheFrameRate) {
    // The rate is static and may still hold another test's value. 0 is what the switch restores
    // when it is turned off.
    engine::Screen::target_frame_rate = 0;
    load("main_menu");
    frames(2);
    tap("MenuCanvas/MainPanel/SettingsButton");
    const char* sw = "MenuCanvas/SettingsPanel/BatterySaverSwitch";
    // Looks the label up on each call, so it gives the text as it is after the latest tap.
    auto state = [&] {
        return world->find(std::string(sw) + "/State")->get_component<engine::Text>()->text();
    };
    EXPECT_EQ(state(), "OFF");
    tap(sw);
    EXPECT_EQ(prefs().get_int("battery_saver"), 1);
    EXPECT_EQ(engine::Screen::target_frame_rate, 30);
    EXPECT_EQ(state(), "ON");
    // Cleared by hand so that the 30 checked next can only come from apply() reading the stored
    // preference.
    engine::Screen::target_frame_rate = 0;
    game::battery_saver_switch::apply();  // as the game does at start
    EXPECT_EQ(engine::Screen::target_frame_rate, 30);
    tap(sw);
    EXPECT_EQ(prefs().get_int("battery_saver"), 0);
    EXPECT_EQ(engine::Screen::target_frame_rate, 0);
    EXPECT_EQ(state(), "OFF");
}

// One long walk in which each step starts from the screen the step before left open. ASSERT is
// used where the next taps would make no sense on the wrong screen.
TEST_F(MenuPath, FirstScreenToALevelAndHomeAgain) {
    load("preloading");
    // At 60 frames a second 290 frames are about 4.8 seconds, just short of the bar's five. The 30
    // more allowed below reach about 5.3, so the change is pinned to that window.
    frames(290);  // the bar takes five seconds
    EXPECT_EQ(scenes().active_scene(), "preloading");
    ASSERT_TRUE(reach("main_menu", 30));

    // The back key closes settings.
    tap("MenuCanvas/MainPanel/SettingsButton");
    EXPECT_TRUE(shown("MenuCanvas/SettingsPanel"));
    key(engine::Key::Escape);
    EXPECT_FALSE(shown("MenuCanvas/SettingsPanel"));
    EXPECT_TRUE(shown("MenuCanvas/MainPanel"));

    tap("MenuCanvas/MainPanel/PlayButton");
    ASSERT_TRUE(shown("MenuCanvas/LevelSelection"));
    tap("MenuCanvas/LevelSelection/LevelList/Track/Content/Level1");
    ASSERT_TRUE(shown("MenuCanvas/StorePanel"));
    tap("MenuCanvas/StorePanel/PlayButton");
    EXPECT_TRUE(shown("MenuCanvas/LoadingPanel"));
    // The limit has to cover the loading panel's hold at 99% as well as the load itself.
    ASSERT_TRUE(reach("assult_scene", 60));
    // Button 1 on the first mission page: 0 * 30 + 1.
    EXPECT_EQ(game::GameManager::level_no, 1);

    frames(1);
    tap(game::ShootingBot::kStartButton);
    // A running clock shows that the start button has let the level begin.
    EXPECT_EQ(world->time().time_scale, 1.0f);
    // In play the back key pauses, and resumes a pause.
    key(engine::Key::Escape);
    EXPECT_TRUE(shown("InGameGUI/HUDOverlay/PausePanel"));
    key(engine::Key::Escape);
    EXPECT_FALSE(shown("InGameGUI/HUDOverlay/PausePanel"));

    // The level is lost; its failure panel's home button goes through the loading panel.
    world->find_with_tag("ingamegui")->send_message(game::msg::game_is_ended, false);
    // The failure panel does not open at once; 200 frames give it a little over three seconds.
    frames(200);
    ASSERT_TRUE(shown("InGameGUI/HUDOverlay/FailPanel"));
    // A new player who has won no level yet sees no interstitial on the end screen.
    EXPECT_EQ(engine::TestAdNetwork::existing()->open_close_button(), nullptr);
    tap("InGameGUI/HUDOverlay/FailPanel/HomeButton");
    EXPECT_TRUE(shown("InGameGUI/HUDOverlay/LoadingPanel"));
    ASSERT_TRUE(reach("main_menu", 60));
    EXPECT_TRUE(shown("MenuCanvas/MainPanel"));
    // Going home lands on the main panel, in contrast to the next button, whose
    // make_weapon_selection flag would open level selection.
    EXPECT_FALSE(shown("MenuCanvas/LevelSelection"));
    EXPECT_FALSE(engine::Log::contains("refused"));

    // QUIT asks for a rating first; the prompt's own QUIT leaves.
    tap("MenuCanvas/MainPanel/QuitButton");
    // The first tap may only open the prompt. If it already asked to quit, the check at the end
    // would pass without the prompt's button doing anything.
    EXPECT_FALSE(world->quit_requested());
    ASSERT_TRUE(shown("MenuCanvas/RatePrompt/RatePanel"));
    tap("MenuCanvas/RatePrompt/RatePanel/QuitButton");
    EXPECT_TRUE(world->quit_requested());
}

}  // namespace
}  // namespace gametest
