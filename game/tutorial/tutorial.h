#pragma once
// The first level's guided start: look around, zoom, shoot. The player's own controls report
// each action to the object tagged "tutorial" while the preference "tut" holds the matching
// step, and the tutorial swaps the instruction panels. The guided start is switched off: every
// start writes step 100 first, so it never begins on its own; the step messages still act
// whenever they arrive.

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class tutorial : public engine::Component {
  public:
    // Values of the preference "tut".
    static constexpr int kNotStarted = 0;
    static constexpr int kLook = 1;
    static constexpr int kZoom = 2;
    static constexpr int kShoot = 3;
    static constexpr int kCompleted = 5;
    static constexpr int kSwitchedOff = 100;

    engine::ObjectRef move_tut_panel;   // step 1: look around
    engine::ObjectRef zoom_btn_panel;   // step 2: zoom
    engine::ObjectRef shoot_tut_panel;  // step 3: shoot

    // Set from the start of step 1 until the tutorial completes; the route followers hold
    // still while it is set.
    static inline bool is_tut_running = false;

    void start() override;

    void Zoom_tut();
    void zoom_move_tut();
    void complete_tut();
    void move_tut() {}

    static void reflect(engine::Reflect<tutorial>& r);
};

// Told by the level start-up that play has begun; it notes the main camera.
class tut_manager : public engine::Component {
  public:
    bool should_show_help = false;
    engine::ObjectRef main_camera_obj;
    engine::ObjectRef enemy_hint_obj;  // kept for the scenes; nothing reads it

    void custom_start();
    void stop_help();
    void send_hint_effect();

    static void reflect(engine::Reflect<tut_manager>& r);
};

// Registers the tutorial's component types so scene files can name them.
void register_tutorial_types();

}  // namespace game
