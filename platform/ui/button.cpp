/*
 * Turns pointer events and the current touches into a button's state, look and clicks. A
 * pointer-down records the finger and its press number, and every later question about the press
 * looks that pair up again among the live touches, so no "down" flag can go stale.
 * apply_transition reads that state and writes a tint and a texture to the target graphic, which
 * on_disable sets back to neutral. EventTrigger derives the events it asks for from which of its
 * call lists are filled.
 */
#include "platform/ui/button.h"

#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_codecs.h"
#include "platform/ui/ui_system.h"

namespace engine {

void Button::reflect(Reflect<Button>& r) {
    r.field("interactable", &Button::interactable);
    r.field("transition", &Button::transition);
    r.field("target_graphic", &Button::target_graphic);
    r.field("normal_color", &Button::normal_color);
    r.field("pressed_color", &Button::pressed_color);
    r.field("disabled_color", &Button::disabled_color);
    r.field("pressed_sprite", &Button::pressed_sprite);
    r.field("disabled_sprite", &Button::disabled_sprite);
    r.field("on_click", &Button::on_click);
}

namespace {
const Input& ui_input() {
    const UiSystem* ui = UiSystem::current();
    return ui ? ui->input() : Input::instance();
}
}  // namespace

// Finger ids are reused, so the press number must match too: if finger 0 pressed here as press 7
// and is now down elsewhere as press 8, its touch is found but refused.
const Touch* Button::pressing_touch() const {
    if (finger_ < 0) return nullptr;
    const Touch* t = ui_input().find_touch(finger_);
    if (!t || t->press != press_) return nullptr;
    if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Cancelled) return nullptr;
    return t;
}

// Judged from the finger's position now: sliding off the button gives false, and sliding back
// gives true again, because finger_ is left alone.
bool Button::held() const {
    if (!interactable) return false;
    const Touch* t = pressing_touch();
    if (!t) return false;
    UiFrame f;
    return compute_ui_frame(game_object(), f) && f.contains_screen_point(t->position);
}

void Button::click() {
    if (interactable && is_active_and_enabled()) on_click.invoke();
}

void Button::on_pointer_down(const PointerEvent& e) {
    // A press that begins while the button is not interactable is not recorded, so enabling the
    // button under a resting finger does not make it held.
    if (!interactable) return;
    const Touch* t = ui_input().find_touch(e.finger);
    finger_ = e.finger;
    press_ = t ? t->press : 0;
}

void Button::on_pointer_up(const PointerEvent& e) {
    // Only the recorded finger's release counts: if finger 2 pressed after finger 1, lifting 1
    // leaves 2 holding. press_ can stay as it is, since it is not read while finger_ is negative.
    if (e.finger == finger_) finger_ = -1;
}

void Button::on_pointer_click(const PointerEvent&) {
    if (interactable) on_click.invoke();
}

void Button::on_disable() {
    // The press is kept: the finger's release goes unseen while the button is hidden, and
    // the press number tells a later press of the same finger from this one.
    if (Graphic* g = target()) {
        // The target may sit on another object that stays visible, so the pressed or disabled look
        // must not remain on it.
        g->set_state_tint(Color::white());
        g->set_state_texture(nullptr);
    }
}

// A target object without a Graphic gives nullptr; there is no fallback to this object's own
// graphic then.
Graphic* Button::target() const {
    if (GameObject* o = target_graphic.get()) return o->get_component<Graphic>();
    return game_object().get_component<Graphic>();
}

// Each case sets both tint and texture, so switching the transition at run time leaves nothing of
// the former look behind.
void Button::apply_transition(UiSystem& ui) {
    Graphic* g = target();
    if (!g) return;
    const bool down = held();
    switch (transition) {
        case ButtonTransition::None:
            g->set_state_tint(Color::white());
            g->set_state_texture(nullptr);
            break;
        case ButtonTransition::ColorTint:
            g->set_state_tint(!interactable ? disabled_color : down ? pressed_color : normal_color);
            g->set_state_texture(nullptr);
            break;
        case ButtonTransition::SpriteSwap: {
            g->set_state_tint(Color::white());
            // Disabled wins over pressed. The normal state has no name, and like an empty name it
            // ends in nullptr, the graphic's own picture.
            const std::string* name = !interactable ? &disabled_sprite
                                      : down        ? &pressed_sprite
                                                    : nullptr;
            g->set_state_texture(name && !name->empty() ? ui.sprites().get(*name) : nullptr);
            break;
        }
    }
}

void EventTrigger::reflect(Reflect<EventTrigger>& r) {
    r.field("pointer_down", &EventTrigger::pointer_down);
    r.field("pointer_up", &EventTrigger::pointer_up);
    r.field("pointer_click", &EventTrigger::pointer_click);
    r.field("begin_drag", &EventTrigger::begin_drag);
    r.field("drag", &EventTrigger::drag);
    r.field("end_drag", &EventTrigger::end_drag);
}

unsigned EventTrigger::pointer_events() const {
    unsigned bits = 0;
    if (!pointer_down.empty()) bits |= kPointerDown;
    if (!pointer_up.empty()) bits |= kPointerUp;
    if (!pointer_click.empty()) bits |= kPointerClick;
    // One bit covers the whole drag, so a call in any of the three lists asks for all of its
    // events.
    if (!begin_drag.empty() || !drag.empty() || !end_drag.empty()) bits |= kPointerDrag;
    return bits;
}

}  // namespace engine
