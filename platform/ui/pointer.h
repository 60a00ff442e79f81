#pragma once
// How touches reach the widgets. The UI system finds the topmost raycast-target graphic
// under a touch that begins, then, from that graphic's object up to its canvas, the first
// object with an enabled component that takes the kind of event; every such component on
// that object gets it. A touch that begins over a graphic belongs to the UI until it ends.
//
//   down   when the touch begins            up     when it ends (or is cancelled)
//   click  when it ends over the object it pressed, unless a drag took it over
//   drag   begin / each move / end, once the finger has moved past a small threshold (or
//          at the first move for a handler without one); when the drag goes to another
//          object than the pressed one, that one gets its up and no click (a list scrolls,
//          the button under the finger does not fire)

#include "platform/scene/math.h"

namespace engine {

enum PointerEventBits : unsigned {
    kPointerDown = 1u << 0,
    kPointerUp = 1u << 1,
    kPointerClick = 1u << 2,
    kPointerDrag = 1u << 3,
};

struct PointerEvent {
    int finger = 0;
    Vec2 position;  // screen pixels, bottom-left origin
    Vec2 delta;     // since the last frame
    Vec2 press_position;
};

class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual unsigned pointer_events() const = 0;
    // False: a drag starts as soon as the finger moves (sliders).
    virtual bool uses_drag_threshold() const { return true; }
    virtual void on_pointer_down(const PointerEvent&) {}
    virtual void on_pointer_up(const PointerEvent&) {}
    virtual void on_pointer_click(const PointerEvent&) {}
    virtual void on_begin_drag(const PointerEvent&) {}
    virtual void on_drag(const PointerEvent&) {}
    virtual void on_end_drag(const PointerEvent&) {}
};

}  // namespace engine
