// The interface in Arabic, as a player who picks it in the settings sees it: the settings show
// the language chosen, the switches' ON and OFF follow it at once, and no screen of the menus
// or the level - the main menu, settings, the rating prompt, level selection, the store, the
// rifles and their upgrades, the loading panel, the level's HUD - leaves an English word,
// the words the game writes itself included.

#include <string>
#include <vector>

#include "game/audio/radio_subtitles.h"
#include "game/bot/shooting_bot.h"
#include "game/menus/menu_labels.h"
#include "game/menus/ui_words.h"
#include "game/player/hit_feedback.h"
#include "game_fixture.h"
#include "platform/input/input_system.h"
#include "platform/services/arabic.h"
#include "platform/ui/text.h"

namespace gametest {
namespace {

using game::language_changer;

// A text with a Latin letter in it is English left over; digits, signs and the close, pause
// and privacy marks are not words.
bool has_english(const std::string& s) {
    if (s == "X" || s == "i" || s == "II") return false;
    for (char c : s)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return false;
}

class MenuWords : public ShippedScenesTest {
  protected:
    void TearDown() override {
        language_changer::language_number = language_changer::kEnglish;
        ShippedScenesTest::TearDown();
    }
    void tap(const std::string& path, int settle = 3) {
        ASSERT_TRUE(systems->input().script().tap_object(path)) << path;
        frames(settle);
    }
    bool shown(const std::string& path) {
        engine::GameObject* o = world->find(path);
        return o != nullptr && o->active_in_hierarchy();
    }
    std::string text_of(const std::string& path) {
        engine::GameObject* o = world->find(path);
        EXPECT_NE(o, nullptr) << path;
        const auto* t = o ? o->get_component<engine::Text>() : nullptr;
        return t ? t->text() : std::string();
    }
    // `english` as the game shows it in Arabic.
    std::string arabic(const char* english) {
        return engine::shape_arabic(
            std::string(game::ui_word_for(*world, language_changer::kArabic, english)));
    }
    // The shown labels of the game's canvases that still hold English. The test ad
    // network's own ads are the network's, not the game's.
    std::vector<std::string> english_left() {
        std::vector<std::string> out;
        world->for_each_of_type(engine::type_of<engine::Text>(), false, [&](engine::Component* c) {
            const engine::GameObject& o = c->game_object();
            if (!c->enabled() || !o.active_in_hierarchy()) return;
            if (o.path().rfind("TestAd", 0) == 0) return;
            // The makers' other games go by their own names, as this one does (the icon ad's
            // and the pause panel's banner pictures). The radio's subtitles are in Arabic too.
            if (o.name() == "GameName" ||
                (o.name() == "Name" && o.path().find("/FixedBanner/") != std::string::npos))
                return;
            const std::string& s = static_cast<engine::Text*>(c)->text();
            if (has_english(s)) out.push_back(o.path() + ": " + s);
        });
        return out;
    }
    void expect_all_arabic(const std::string& screen) {
        for (const std::string& left : english_left())
            ADD_FAILURE() << screen << ": " << left;
    }
};

TEST_F(MenuWords, TheSettingsShowTheChosenLanguageAndTheSwitchesFollowIt) {
    load("main_menu");
    frames(2);
    tap("MenuCanvas/MainPanel/SettingsButton");
    const std::string settings = "MenuCanvas/SettingsPanel/";
    const std::string english = settings + "EnglishButton/Selected";
    const std::string arabic_look = settings + "ArabicButton/Selected";
    EXPECT_TRUE(shown(english));
    EXPECT_FALSE(shown(arabic_look));
    const char* switches[] = {"MusicSwitch", "SoundSwitch", "BatterySaverSwitch"};
    std::vector<std::string> states;
    for (const char* s : switches) {
        states.push_back(text_of(settings + s + "/State"));
        EXPECT_TRUE(states.back() == "ON" || states.back() == "OFF") << s << ": " << states.back();
    }

    tap(settings + "ArabicButton");
    EXPECT_EQ(prefs().get_int("language_selected"), language_changer::kArabic);
    EXPECT_FALSE(shown(english));
    EXPECT_TRUE(shown(arabic_look));
    for (std::size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(text_of(settings + switches[i] + "/State"), arabic(states[i].c_str()))
            << switches[i];
    }
    // A switch pressed in Arabic says its new state in Arabic.
    tap(settings + "BatterySaverSwitch");
    EXPECT_EQ(text_of(settings + "BatterySaverSwitch/State"),
              arabic(states[2] == "ON" ? "OFF" : "ON"));
    expect_all_arabic("settings");

    tap(settings + "EnglishButton");
    EXPECT_TRUE(shown(english));
    EXPECT_FALSE(shown(arabic_look));
    EXPECT_EQ(text_of(settings + "MusicSwitch/State"), states[0]);
    EXPECT_EQ(text_of(settings + "BatterySaverSwitch/State"), states[2] == "ON" ? "OFF" : "ON");
}

TEST_F(MenuWords, EveryScreenInArabicHasNoEnglishLeft) {
    prefs().set_int("language_selected", language_changer::kArabic);
    load("preloading");
    frames(2);
    expect_all_arabic("first screen");
    for (int f = 0; f < 60 * 8 && world->scenes().active_scene() != "main_menu"; ++f)
        frames(1);
    ASSERT_EQ(world->scenes().active_scene(), "main_menu");
    frames(2);
    expect_all_arabic("main menu");

    tap("MenuCanvas/MainPanel/SettingsButton");
    expect_all_arabic("settings");
    tap("MenuCanvas/SettingsPanel/BackButton");
    tap("MenuCanvas/MainPanel/QuitButton");
    ASSERT_TRUE(shown("MenuCanvas/RatePrompt/RatePanel"));
    expect_all_arabic("rating prompt");
    tap("MenuCanvas/RatePrompt/RatePanel/NotNowButton");

    tap("MenuCanvas/MainPanel/PlayButton");
    ASSERT_TRUE(shown("MenuCanvas/LevelSelection"));
    expect_all_arabic("level selection");
    tap("MenuCanvas/LevelSelection/RiflesButton");
    expect_all_arabic("rifles");
    tap("MenuCanvas/Weapon_Selection/MainPage/NextButton");
    expect_all_arabic("a locked rifle");
    tap("MenuCanvas/Weapon_Selection/MainPage/Cards/Rifle2/Locked/BuyButton");
    ASSERT_TRUE(shown("MenuCanvas/Weapon_Selection/NotEnoughCoins"));
    expect_all_arabic("the rifles' NOT ENOUGH COINS");
    tap("MenuCanvas/Weapon_Selection/NotEnoughCoins/OkButton");
    tap("MenuCanvas/Weapon_Selection/MainPage/PrevButton");
    tap("MenuCanvas/Weapon_Selection/MainPage/UpgradeButton");
    expect_all_arabic("upgrades");
    tap("MenuCanvas/Weapon_Selection/UpgradePage/BackButton");
    tap("MenuCanvas/Weapon_Selection/MainPage/BackButton");
    tap("MenuCanvas/LevelSelection/LevelList/Track/Content/Level1");
    ASSERT_TRUE(shown("MenuCanvas/StorePanel"));
    expect_all_arabic("store");
    tap("MenuCanvas/StorePanel/PlayButton");
    ASSERT_TRUE(shown("MenuCanvas/LoadingPanel"));
    // The loading caption and its "Done", as they come.
    for (int f = 0; f < 60 * 3 && world->scenes().active_scene() != "assult_scene"; ++f) {
        frames(1);
        if (world->scenes().active_scene() == "main_menu") expect_all_arabic("loading");
    }
    ASSERT_EQ(world->scenes().active_scene(), "assult_scene");
    frames(2);
    expect_all_arabic("start panel");
    tap(game::ShootingBot::kStartButton, 60);
    expect_all_arabic("the level's HUD");
    tap("InGameGUI/HUDOverlay/PlayPanel/PauseButton");
    expect_all_arabic("pause panel");
}

// The miss the shot feedback tells under the crosshair, in the language chosen.
TEST_F(MenuWords, TheMissLineIsInTheInterfacesLanguage) {
    use_shipped_content();
    engine::GameObject& f = world->create("HitFeedback");
    auto* feedback = f.add_component<game::hit_feedback>();
    engine::GameObject& label = world->create("MissLabel", &f);
    auto* text = label.add_component<engine::Text>();
    feedback->miss_label = label.ref();
    frames(1);
    feedback->show_miss(12);
    EXPECT_EQ(text->text(), "MISS -12");
    language_changer::language_number = language_changer::kArabic;
    feedback->show_miss(6);
    const std::string logical =
        std::string(game::ui_word_for(*world, language_changer::kArabic, "MISS")) + " -6";
    EXPECT_EQ(text->text(), engine::shape_arabic(logical));
    EXPECT_FALSE(has_english(text->text())) << text->text();
}

// The words the game writes into its labels itself are all in the table in Arabic.
TEST_F(MenuWords, EveryWordTheGameWritesHasItsArabic) {
    const char* written[] = {
        "ON",        "OFF",        "UPGRADED",
        "LOADING .", "LOADING ..", "LOADING ...",
        "Done",      "MISS",       "Copied to the clipboard: paste it to share"};
    for (const char* w : written) {
        const std::string a(game::ui_word_for(*world, language_changer::kArabic, w));
        EXPECT_NE(a, w);
        EXPECT_FALSE(has_english(a)) << w << ": " << a;
    }
    // The radio lines' captions, as the shipped level lists them.
    use_shipped_content();
    load("assult_scene");
    frames(1);
    auto* captions = world->find_object_of_type<game::radio_subtitles>();
    ASSERT_NE(captions, nullptr);
    ASSERT_FALSE(captions->lines.empty());
    for (const std::string& line : captions->lines) {
        const std::string words = line.substr(line.find('|') + 1);
        const std::string a(game::ui_word_for(*world, language_changer::kArabic, words));
        EXPECT_NE(a, words);
        EXPECT_FALSE(has_english(a)) << words << ": " << a;
    }
    // English shows the word itself.
    language_changer::language_number = language_changer::kEnglish;
    EXPECT_EQ(game::ui_word(*world, "Done"), "Done");
}

}  // namespace
}  // namespace gametest
