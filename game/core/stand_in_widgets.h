#pragma once
// The few screen pieces the first scene and the main menu use until their own screens are
// built: plain objects with these behaviours, pressed by message ("play").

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
