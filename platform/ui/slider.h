#pragma once
// A slider: a value between min and max that a finger drags. The value follows the finger
// along the slide area (the handle's parent, else the fill's parent, else the slider
// itself); pressing the handle keeps the grab point under the finger, pressing the track
// jumps there. The fill's anchors stretch to the value and the handle's anchors sit at it.
// on_value_changed runs on every change with the new value (a float) unless the call has
// its own argument.

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_types.h"

namespace engine {

class Slider : public Component, public PointerHandler {
  public:
    float min_value = 0;
    float max_value = 1;
    bool whole_numbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    ObjectRef fill_rect;
    ObjectRef handle_rect;
    bool interactable = true;
    UiEvent on_value_changed;

    static void reflect(Reflect<Slider>& r);

    float value() const { return value_; }
    void set_value(float v);  // runs on_value_changed when it changes
    void set_value_without_notify(float v);
    float normalized_value() const;
    void set_normalized_value(float t);
    bool dragging() const { return finger_ >= 0; }

    unsigned pointer_events() const override { return kPointerDown | kPointerUp | kPointerDrag; }
    bool uses_drag_threshold() const override { return false; }
    void on_pointer_down(const PointerEvent& e) override;
    void on_pointer_up(const PointerEvent& e) override;
    void on_drag(const PointerEvent& e) override;
    void on_end_drag(const PointerEvent& e) override;

    void awake() override;
    void on_enable() override;
    void on_disable() override { finger_ = -1; }

  private:
    float clamp_value(float v) const;
    void update_visuals();
    bool axis_position(Vec2 screen, float& t) const;  // 0..1 along the slide area
    bool vertical() const {
        return direction == SliderDirection::BottomToTop ||
               direction == SliderDirection::TopToBottom;
    }
    bool reversed() const {
        return direction == SliderDirection::RightToLeft ||
               direction == SliderDirection::TopToBottom;
    }
    float value_ = 0;
    int finger_ = -1;
    float grab_offset_ = 0;  // slide-area fraction between the grab point and the handle
};

}  // namespace engine
