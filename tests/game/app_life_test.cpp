// A phone's app events on the shipped level, pushed as SDL events and pumped as the window
// pumps them: going behind another app pauses a level in play, holds every sound and makes
// the preference store durable in its file; coming back brings the sound back and leaves the
// level paused; the system ending the app saves; running short of memory lets go of the
// sounds nothing plays; Android's back key does what Escape does.

#include <SDL.h>

#include <filesystem>
#include <string>

#include "game/bot/shooting_bot.h"
#include "platform/app/sdl_events.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/input/input_system.h"
#include "platform/prefs/prefs.h"
#include "shooting_fixture.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

class AppLife : public ShootTest {
  protected:
    void SetUp() override {
        ShootTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        dir = fs::temp_directory_path() /
              ("sniper_app_life_" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Prefs::set_instance(std::make_unique<engine::Prefs>((dir / "prefs.db").string()));
        world->destroy_immediate(*hud);  // the scene brings its own HUD
        game::GameManager::level_no = 1;
        load("assult_scene");
        frames(2);
        ASSERT_TRUE(systems->input().script().tap_object(game::ShootingBot::kStartButton));
        frames(60);
        gui = world->find_with_tag("ingamegui")->get_component<game::InGameGUI>();
        audio = engine::AudioSystem::of(*world);
        ASSERT_TRUE(gui != nullptr && audio != nullptr);
        ASSERT_EQ(gui->Mode, 0);
    }
    void TearDown() override {
        app_event(SDL_APP_DIDENTERFOREGROUND);  // the next test starts in front
        engine::Prefs::set_instance(std::make_unique<engine::Prefs>(":memory:"));
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        ShootTest::TearDown();
        fs::remove_all(dir);
    }
    // Pushes one event and pumps the queue as a frame does; false when the app is to end.
    bool push(const SDL_Event& e) {
        SDL_Event copy = e;
        EXPECT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
        return events.pump();
    }
    bool app_event(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        return push(e);
    }
    void key(SDL_Scancode scancode, SDL_Keycode sym) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = scancode;
            e.key.keysym.sym = sym;
            push(e);
            frames(1);
        }
    }
    // What the file alone holds, without its write-ahead log: what a phone keeps when the
    // system ends the app before the log is copied in.
    int in_file_alone(const std::string& key) {
        const fs::path copy = dir / "copy.db";
        fs::remove(copy);
        fs::copy_file(dir / "prefs.db", copy);
        engine::Prefs read(copy.string(), engine::Prefs::Mode::ReadOnly);
        return read.get_int(key, -1);
    }

    engine::SdlEvents events;
    fs::path dir;
    game::InGameGUI* gui = nullptr;
    engine::AudioSystem* audio = nullptr;
};

TEST_F(AppLife, BehindAnotherAppTheLevelPausesTheSoundStopsAndTheStoreIsOnDisk) {
    prefs().set_int("coins", 1234);
    EXPECT_EQ(in_file_alone("coins"), -1) << "the write is still only in the log";
    for (Uint32 type : {SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND}) {
        EXPECT_TRUE(app_event(type));
    }
    EXPECT_TRUE(audio->suspended());
    EXPECT_TRUE(audio->device().paused()) << "every sound held";
    EXPECT_FALSE(audio->paused()) << "the game's own pause is apart";
    EXPECT_EQ(in_file_alone("coins"), 1234);
    frames(1);  // the one frame a phone runs before it stops the app
    EXPECT_EQ(gui->Mode, 1);
    EXPECT_EQ(world->time().time_scale, 0.0f);

    for (Uint32 type : {SDL_APP_WILLENTERFOREGROUND, SDL_APP_DIDENTERFOREGROUND}) {
        EXPECT_TRUE(app_event(type));
    }
    frames(30);
    EXPECT_FALSE(audio->suspended());
    EXPECT_EQ(audio->device().paused(), audio->paused()) << "the sound as the game left it";
    EXPECT_EQ(gui->Mode, 1) << "the level waits for the player to resume";
    EXPECT_EQ(world->time().time_scale, 0.0f);
    gui->resume_pressed();
    EXPECT_EQ(gui->Mode, 0);
}

// The game's pause (an ad holds the sound) and the app's hold are kept apart: whichever ends
// first, the sound comes back only when neither holds it.
TEST_F(AppLife, TheGamesOwnSoundPauseAndTheAppsHoldAreApart) {
    struct Case {
        const char* what;
        bool game_pause_before, game_pause_away, held_in_front;
    };
    const Case cases[] = {
        {"no pause at all", false, false, false},
        {"an ad held the sound before and still does", true, true, true},
        {"an ad held the sound and closed while away", true, false, false},
        {"an ad came up while away", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::AudioListener::set_pause(c.game_pause_before);
        app_event(SDL_APP_DIDENTERBACKGROUND);
        EXPECT_TRUE(audio->device().paused());
        engine::AudioListener::set_pause(c.game_pause_away);
        EXPECT_TRUE(audio->device().paused());
        app_event(SDL_APP_DIDENTERFOREGROUND);
        EXPECT_EQ(audio->device().paused(), c.held_in_front);
        EXPECT_EQ(engine::AudioListener::pause(), c.game_pause_away);
        engine::AudioListener::set_pause(false);
    }
}

TEST_F(AppLife, TheSystemEndingTheAppSavesTheStore) {
    prefs().set_int("coins", 4321);
    EXPECT_FALSE(app_event(SDL_APP_TERMINATING)) << "the app ends";
    EXPECT_EQ(in_file_alone("coins"), 4321);
}

TEST_F(AppLife, ShortOfMemoryTheSoundsNothingPlaysAreLetGo) {
    auto& clips = engine::AudioClipLibrary::instance();
    engine::AudioClipPtr held = clips.get("bolt");
    clips.get("golden_hit");  // loaded, and no one keeps it
    ASSERT_FALSE(held->empty());
    const std::size_t before = clips.size();
    EXPECT_TRUE(app_event(SDL_APP_LOWMEMORY));
    EXPECT_LT(clips.size(), before);
    EXPECT_EQ(clips.get("bolt"), held) << "a sound in use stays";
    EXPECT_FALSE(clips.get("golden_hit")->empty()) << "and one let go loads again";
}

// The back key pauses a level in play and resumes it, as Escape does: by its scancode, its
// keycode or both, as Android's SDL sends it.
TEST_F(AppLife, AndroidsBackKeyDoesWhatEscapeDoes) {
    struct Case {
        const char* what;
        SDL_Scancode scancode;
        SDL_Keycode sym;
    };
    const Case cases[] = {
        {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
        {"the back key", SDL_SCANCODE_AC_BACK, SDLK_AC_BACK},
        {"the back key's scancode alone", SDL_SCANCODE_AC_BACK, SDLK_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(gui->Mode, 0);
        key(c.scancode, c.sym);
        EXPECT_EQ(gui->Mode, 1) << "paused";
        key(c.scancode, c.sym);
        EXPECT_EQ(gui->Mode, 0) << "resumed";
        frames(2);
    }
}

}  // namespace
}  // namespace gametest
