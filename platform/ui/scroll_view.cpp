/*
 * Scrolls by shifting the content's anchored_position, with all the geometry worked out in screen
 * pixels and divided by the parent's scale at the end. Drags and the glide in late_update both go
 * through move_content, which limits the move and reports what was really made; the velocity is
 * built from that result. One finger owns the view from on_begin_drag to on_end_drag, and
 * late_update moves nothing meanwhile. Listeners are told through notify_if_moved, which compares
 * normalized positions.
 */
#include "platform/ui/scroll_view.h"

#include <cmath>

#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_codecs.h"

namespace engine {

void ScrollView::reflect(Reflect<ScrollView>& r) {
    r.field("content", &ScrollView::content);
    r.field("viewport", &ScrollView::viewport);
    r.field("horizontal", &ScrollView::horizontal);
    r.field("vertical", &ScrollView::vertical);
    r.field("movement", &ScrollView::movement);
    r.field("inertia", &ScrollView::inertia);
    r.field("deceleration_rate", &ScrollView::deceleration_rate);
    r.field("on_value_changed", &ScrollView::on_value_changed);
}

bool ScrollView::bounds(Rect& view, Rect& cont, RectTransform*& rt, float& ppu) const {
    GameObject* c = content.get();
    rt = c ? c->get_component<RectTransform>() : nullptr;
    if (!rt) return false;
    const GameObject* v = viewport.get() ? viewport.get() : &game_object();
    UiFrame vf, cf, pf;
    if (!compute_ui_frame(*v, vf) || !compute_ui_frame(*c, cf)) return false;
    if (!c->parent() || !compute_ui_frame(*c->parent(), pf)) return false;
    view = vf.screen_bounds();
    cont = cf.screen_bounds();
    // anchored_position is measured in the units of the content's parent, so the parent's scale is
    // the one that converts pixels, not the content's own.
    ppu = pf.to_screen.uniform_scale();
    return ppu > 0;
}

Vec2 ScrollView::normalized_position() const {
    Rect view, cont;
    RectTransform* rt = nullptr;
    float ppu = 0;
    if (!bounds(view, cont, rt, ppu)) return {};
    auto axis = [](float vmin, float vsize, float cmin, float csize) {
        // For a view from 100 to 500 and content from -100 to 900, this is 200 / 600, about 0.33.
        // Content that fits has no range to scroll and reads 0.
        return csize > vsize ? clamp01((vmin - cmin) / (csize - vsize)) : 0.0f;
    };
    return {axis(view.x, view.w, cont.x, cont.w), axis(view.y, view.h, cont.y, cont.h)};
}

void ScrollView::set_normalized_position(Vec2 p) {
    Rect view, cont;
    RectTransform* rt = nullptr;
    float ppu = 0;
    if (!bounds(view, cont, rt, ppu)) return;
    Vec2 d;
    // The inverse of normalized_position: it finds where the content's low edge must be and moves
    // by the difference. The horizontal and vertical switches are not consulted, so code can also
    // place an axis that fingers cannot drag.
    if (cont.w > view.w) d.x = (view.x - clamp01(p.x) * (cont.w - view.w)) - cont.x;
    if (cont.h > view.h) d.y = (view.y - clamp01(p.y) * (cont.h - view.h)) - cont.y;
    rt->anchored_position += d / ppu;
    notify_if_moved();
}

Vec2 ScrollView::move_content(Vec2 d) {
    Rect view, cont;
    RectTransform* rt = nullptr;
    float ppu = 0;
    if (!bounds(view, cont, rt, ppu)) return {};
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    if (movement == ScrollMovement::Clamped) {
        auto clamp_axis = [](float move, float vmin, float vsize, float cmin, float csize) {
            float lo, hi;  // the content's lowest edge may go from lo to hi
            // Large content must cover the view, small content must stay inside it; the two cases
            // swap the limits so that lo never exceeds hi, as std::clamp requires. For a view from
            // 100 to 500, content 1000 long may start from -500 to 100, and content 200 long from
            // 100 to 300.
            if (csize > vsize) {
                lo = vmin + vsize - csize;
                hi = vmin;
            } else {
                lo = vmin;
                hi = vmin + vsize - csize;
            }
            return std::clamp(cmin + move, lo, hi) - cmin;
        };
        d.x = clamp_axis(d.x, view.x, view.w, cont.x, cont.w);
        d.y = clamp_axis(d.y, view.y, view.h, cont.y, cont.h);
    }
    if (d.x != 0 || d.y != 0) rt->anchored_position += d / ppu;
    return d;
}

void ScrollView::notify_if_moved() {
    Vec2 p = normalized_position();
    if (p == last_position_) return;
    // Stored before the call, so a listener that sets the position again is compared with the new
    // value. The initial (-1, -1) lies outside 0..1, so the first check always notifies.
    last_position_ = p;
    on_value_changed.invoke(Vec3{p.x, p.y, 0});
}

void ScrollView::on_begin_drag(const PointerEvent& e) {
    if (finger_ >= 0) return;  // one finger scrolls at a time
    finger_ = e.finger;
    velocity_ = {};
}

void ScrollView::on_drag(const PointerEvent& e) {
    if (e.finger != finger_) return;
    Vec2 moved = move_content(e.delta);
    float dt = world().time().unscaled_delta_time;
    if (dt > 0) {
        // Smoothed over the last few frames, as the finger's speed when it lets go.
        float k = std::min(1.0f, dt * 10);
        // At 60 frames a second k is 1/6, so a steady 600 pixels per second reads 100 after one
        // frame and 183 after two. Pushing against an end makes `moved` zero and the speed fades.
        velocity_ = velocity_ + (moved / dt - velocity_) * k;
    }
    notify_if_moved();
}

void ScrollView::on_end_drag(const PointerEvent& e) {
    if (e.finger != finger_) return;
    finger_ = -1;
    if (!inertia) velocity_ = {};
}

void ScrollView::late_update() {
    if (finger_ >= 0 || !inertia || (velocity_.x == 0 && velocity_.y == 0)) return;
    // The menu runs while the game is paused: real time, not game time.
    float dt = world().time().unscaled_delta_time;
    if (dt <= 0) return;
    Vec2 want = velocity_ * dt;
    Vec2 moved = move_content(want);
    if (std::fabs(moved.x - want.x) > 1e-3f) velocity_.x = 0;  // ran into an end
    if (std::fabs(moved.y - want.y) > 1e-3f) velocity_.y = 0;
    // Raising the rate to dt makes the slowdown independent of the frame rate: two half-second
    // steps at 0.135 multiply by 0.367 each, together 0.135 again.
    velocity_ = velocity_ * std::pow(std::clamp(deceleration_rate, 0.0f, 1.0f), dt);
    if (velocity_.length() < 1) velocity_ = {};
    notify_if_moved();
}

void ScrollView::on_disable() {
    // If no end of drag arrives, a finger left here would make on_begin_drag refuse all later
    // drags.
    finger_ = -1;
    velocity_ = {};
}

}  // namespace engine
