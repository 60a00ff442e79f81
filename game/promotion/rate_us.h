#pragma once
// Rating: a button that is a rating button or a more-games button by the stored rating mode
// ("yes_no_rate_us" not 0: rating), and the rating prompt panel. Links open in the browser
// through the desktop layer (https only, never a shell).

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace engine {
class World;
}

namespace game {

class rate_us_check : public engine::Component {
  public:
    engine::ObjectRef text;  // the label; found among the children when not set
    engine::ObjectRef icon;  // optional picture widget
    std::string more_Games;  // the more-games icon picture
    std::string rate_us;     // the rating icon picture (the icon keeps its own in rating mode)

    void start() override;
    void on_enable() override;
    void call_listner();

    static void reflect(engine::Reflect<rate_us_check>& r);

  private:
    void apply();
    bool started_ = false;
};

// The rating prompt. It sits on an object that stays active; `panel` is what shows and hides.
class rate_us_panel : public engine::Component {
  public:
    static inline bool is_rate_us = false;  // while the panel is open
    engine::ObjectRef panel;

    // Bound to the button that asks for the prompt (the main menu's quit).
    void open_panel();
    void rate_us_pressed();
    void rate_us_ingame_pressed();
    void close_ingame_pressed();
    void close_main_menu_pressed();
    // The back key closes the prompt, as NOT NOW does.
    void update() override;

    // A rating prompt is open in `world`.
    static bool open_in(engine::World& world);

    static void reflect(engine::Reflect<rate_us_panel>& r);

  private:
    void hide();
};

}  // namespace game
