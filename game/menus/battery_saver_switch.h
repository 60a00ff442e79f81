#pragma once
// The settings panel's battery saver: on, the window is held to 30 frames a second with its
// frames evenly spaced; the choice is kept under "battery_saver" and applied at start-up.

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class battery_saver_switch : public engine::Component {
  public:
    static constexpr int kSavingFrameRate = 30;

    engine::ObjectRef state_text;  // the switch's ON / OFF label
    engine::ObjectRef on_look;     // shown while saving
    engine::ObjectRef off_look;

    void on_enable() override;
    void toggle();

    // Sets the window's frame-rate cap from the stored choice.
    static void apply();

    static void reflect(engine::Reflect<battery_saver_switch>& r);

  private:
    void redraw();
};

}  // namespace game
