#pragma once
// A scroll view: dragging moves its content inside the viewport (its own rectangle unless
// `viewport` is set) along the enabled axes. The content position reads 0..1 per axis
// (x: 0 shows the left end, y: 0 shows the bottom, 1 the top), clamped so the content
// always covers the viewport (a content smaller than the viewport stays inside it). After a
// drag the content glides on and slows down (inertia). on_value_changed gets the position
// as a vector (x, y, 0). Put a RectMask on the viewport to hide what lies outside it.

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_geometry.h"
#include "platform/ui/ui_types.h"

namespace engine {

class RectTransform;

class ScrollView : public Component, public PointerHandler {
  public:
    ObjectRef content;
    ObjectRef viewport;
    bool horizontal = false;
    bool vertical = true;
    ScrollMovement movement = ScrollMovement::Clamped;
    bool inertia = true;
    float deceleration_rate = 0.135f;  // share of the speed left after one second
    UiEvent on_value_changed;

    static void reflect(Reflect<ScrollView>& r);

    Vec2 normalized_position() const;
    void set_normalized_position(Vec2 p);
    bool dragging() const { return finger_ >= 0; }
    Vec2 velocity() const { return velocity_; }  // pixels per second
    void stop_movement() { velocity_ = {}; }

    unsigned pointer_events() const override { return kPointerDrag; }
    void on_begin_drag(const PointerEvent& e) override;
    void on_drag(const PointerEvent& e) override;
    void on_end_drag(const PointerEvent& e) override;

    void late_update() override;
    void on_disable() override;

  private:
    bool bounds(Rect& view, Rect& cont, RectTransform*& rt, float& px_per_unit) const;
    // Moves the content by `d` screen pixels, clamped; returns the move made.
    Vec2 move_content(Vec2 d);
    void notify_if_moved();
    int finger_ = -1;
    Vec2 velocity_;
    Vec2 last_position_{-1, -1};
};

}  // namespace engine
