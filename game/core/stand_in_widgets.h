#pragma once
// The few screen pieces the game's start-up and level flow need before the UI widgets
// arrive: plain objects with these behaviours, pressed by message ("start_the_game",
// "play") by the headless runner and the tests.

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

// A text label; it only keeps its text for now.
class hud_label : public engine::Component {
  public:
    std::string text;
    void set_text(const std::string& t) { text = t; }
    static void reflect(engine::Reflect<hud_label>& r);
};

// The start panel's start button: pressing it starts the level (`game_starter`).
class start_button : public engine::Component {
  public:
    engine::ObjectRef starter;  // the object carrying game_starter; found when empty
    void start_the_game();
    static void reflect(engine::Reflect<start_button>& r);
};

// The loading panel of the first scene: once shown, it waits `seconds` of game time and
// lets the main menu in (`preloadingscene::now_start`).
class loading_panel_timer : public engine::Component {
  public:
    float seconds = 1.5f;
    engine::ObjectRef starter;  // the object carrying preloadingscene; found when empty
    void on_enable() override;
    static void reflect(engine::Reflect<loading_panel_timer>& r);

  private:
    engine::Task run();
};

// The main menu's play button: sets the level number and loads the level scene.
class play_button : public engine::Component {
  public:
    int level = 1;
    void play();
    static void reflect(engine::Reflect<play_button>& r);
};

}  // namespace game
