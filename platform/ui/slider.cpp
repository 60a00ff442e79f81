/*
 * Keeps a value within its limits and maps it to and from a fraction t along the slide area.
 * Touches become a fraction in axis_position, then pass through set_normalized_value and
 * set_value, which clamps, moves the anchors and notifies. The finger that pressed last owns the
 * slider until its up or end of drag, and dragging() is true from the press on, before any
 * movement.
 */
#include "platform/ui/slider.h"

#include <cmath>

#include "platform/scene/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_codecs.h"

namespace engine {

void Slider::reflect(Reflect<Slider>& r) {
    r.field("min_value", &Slider::min_value);
    r.field("max_value", &Slider::max_value);
    r.field("whole_numbers", &Slider::whole_numbers);
    r.field("direction", &Slider::direction);
    r.field("fill_rect", &Slider::fill_rect);
    r.field("handle_rect", &Slider::handle_rect);
    r.field("interactable", &Slider::interactable);
    r.field("value", &Slider::value_);
    r.field("on_value_changed", &Slider::on_value_changed);
}

// reflect exposes value_ directly, without clamp_value, so the value is brought into range here,
// with no notification.
void Slider::awake() {
    value_ = clamp_value(value_);
    update_visuals();
}

void Slider::on_enable() {
    update_visuals();
}

// The limits are sorted because min_value may be the larger one. NaN would pass through std::clamp
// unchanged, so it and both infinities become the lower limit.
float Slider::clamp_value(float v) const {
    float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return whole_numbers ? std::round(v) : v;
}

void Slider::set_value_without_notify(float v) {
    value_ = clamp_value(v);
    update_visuals();
}

void Slider::set_value(float v) {
    float old = value_;
    set_value_without_notify(v);
    // Compared after clamping and rounding: with whole numbers, going from 3.6 to 4.3 stays at 4
    // and notifies nobody.
    if (value_ != old) on_value_changed.invoke(value_);
}

float Slider::normalized_value() const {
    if (max_value == min_value) return 0;
    // Also works with swapped limits: min 10, max 0 and value 8 give -2 / -10, or 0.2.
    return clamp01((value_ - min_value) / (max_value - min_value));
}

void Slider::set_normalized_value(float t) {
    set_value(lerpf(min_value, max_value, clamp01(t)));
}

void Slider::update_visuals() {
    float t = normalized_value();
    int axis = vertical() ? 1 : 0;
    auto set_axis = [axis](Vec2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
    if (GameObject* f = fill_rect.get()) {
        if (auto* rt = f->get_component<RectTransform>()) {
            // Only the sliding axis is written; the other axis keeps its anchors. At t 0.3 a
            // reversed fill spans 0.7 to 1 and the handle sits at 0.7.
            set_axis(rt->anchor_min, reversed() ? 1 - t : 0);
            set_axis(rt->anchor_max, reversed() ? 1 : t);
        }
    }
    if (GameObject* h = handle_rect.get()) {
        if (auto* rt = h->get_component<RectTransform>()) {
            float at = reversed() ? 1 - t : t;
            set_axis(rt->anchor_min, at);
            set_axis(rt->anchor_max, at);
        }
    }
}

bool Slider::axis_position(Vec2 screen, float& t) const {
    const GameObject* area = &game_object();
    // The parent is measured because the handle and fill themselves move with the value.
    if (GameObject* h = handle_rect.get(); h && h->parent()) {
        area = h->parent();
    } else if (GameObject* f = fill_rect.get(); f && f->parent()) {
        area = f->parent();
    }
    UiFrame frame;
    if (!compute_ui_frame(*area, frame)) return false;
    Vec2 p = frame.to_screen.inverse().apply(screen);
    const Rect& r = frame.rect;
    float len = vertical() ? r.h : r.w;
    if (len <= 0) return false;
    // Not clamped, as a finger may be past either end; set_normalized_value does that. With r.x
    // -100 and width 200, a local x of 50 gives 0.75, or 0.25 when reversed.
    t = vertical() ? (p.y - r.y) / len : (p.x - r.x) / len;
    if (reversed()) t = 1 - t;
    return true;
}

void Slider::on_pointer_down(const PointerEvent& e) {
    if (!interactable) return;
    finger_ = e.finger;
    grab_offset_ = 0;
    float t = 0;
    if (!axis_position(e.position, t)) return;
    // Pressing the handle itself keeps the value; the drag then moves it from there.
    GameObject* h = handle_rect.get();
    auto* hrt = h ? h->get_component<RectTransform>() : nullptr;
    if (hrt && h->active_in_hierarchy() && hrt->contains_screen_point(e.position)) {
        // Grabbing at 0.55 while the value is at 0.5 stores 0.05, so a drag to 0.65 sets 0.6
        // rather than jumping.
        grab_offset_ = t - normalized_value();
        return;
    }
    set_normalized_value(t);
}

void Slider::on_drag(const PointerEvent& e) {
    if (!interactable || e.finger != finger_) return;
    float t = 0;
    if (axis_position(e.position, t)) set_normalized_value(t - grab_offset_);
}

void Slider::on_pointer_up(const PointerEvent& e) {
    // Either this or on_end_drag may come first; the later one finds no match. Neither checks
    // interactable, so a slider switched off during a drag still lets go.
    if (e.finger == finger_) finger_ = -1;
}

void Slider::on_end_drag(const PointerEvent& e) {
    if (e.finger == finger_) finger_ = -1;
}

}  // namespace engine
