#pragma once
// `Button`: a tap on it runs its on_click calls; while a finger holds it (and stays over it)
// held() is true, for buttons that repeat while held. The press outlives the button being
// hidden and shown again: while the finger that pressed it stays down, it holds it still. Its look
// follows its state on its target graphic (by default the graphic on its own object): a colour
// tint, or a sprite swap. `EventTrigger`: named messages on pointer down, up, click and drags of
// any graphic.

#include <cstdint>
#include <string>

#include "platform/input/input.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_types.h"

namespace engine {

class Graphic;
class UiSystem;

class Button : public Component, public PointerHandler {
  public:
    bool interactable = true;
    ButtonTransition transition = ButtonTransition::ColorTint;
    ObjectRef target_graphic;  // empty: the graphic on this object
    Color normal_color = Color::white();
    Color pressed_color{0.78f, 0.78f, 0.78f, 1};
    Color disabled_color{0.78f, 0.78f, 0.78f, 0.5f};
    std::string pressed_sprite;  // for a sprite swap
    std::string disabled_sprite;
    UiEvent on_click;

    static void reflect(Reflect<Button>& r);

    // A finger pressed this button and is still down over it.
    bool held() const;
    // A finger pressed this button and is still down, wherever it is now.
    bool pressed() const { return pressing_touch() != nullptr; }
    int pressed_finger() const { return pressed() ? finger_ : -1; }
    // Runs on_click as a tap would (when interactable and active).
    void click();

    // Puts the state's look on the target graphic; the UI system calls it before drawing.
    void apply_transition(UiSystem& ui);

    unsigned pointer_events() const override { return kPointerDown | kPointerUp | kPointerClick; }
    void on_pointer_down(const PointerEvent& e) override;
    void on_pointer_up(const PointerEvent& e) override;
    void on_pointer_click(const PointerEvent& e) override;
    void on_disable() override;

  private:
    Graphic* target() const;
    // This frame's touch of the press that began on this button, if it is still down.
    const Touch* pressing_touch() const;
    int finger_ = -1;
    std::uint64_t press_ = 0;
};

class EventTrigger : public Component, public PointerHandler {
  public:
    // Calls without an "arg" get the finger id (an int).
    UiEvent pointer_down, pointer_up, pointer_click, begin_drag, drag, end_drag;

    static void reflect(Reflect<EventTrigger>& r);

    // Only the events that have calls: an empty trigger does not take a parent's touches.
    unsigned pointer_events() const override;
    void on_pointer_down(const PointerEvent& e) override { pointer_down.invoke(e.finger); }
    void on_pointer_up(const PointerEvent& e) override { pointer_up.invoke(e.finger); }
    void on_pointer_click(const PointerEvent& e) override { pointer_click.invoke(e.finger); }
    void on_begin_drag(const PointerEvent& e) override { begin_drag.invoke(e.finger); }
    void on_drag(const PointerEvent& e) override { drag.invoke(e.finger); }
    void on_end_drag(const PointerEvent& e) override { end_drag.invoke(e.finger); }
};

}  // namespace engine
