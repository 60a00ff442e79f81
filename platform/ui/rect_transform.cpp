/*
 * Works out where widgets sit on screen, from the canvas down. root_canvas_of climbs to the
 * outermost canvas, whose root_frame gives a rectangle in units and the scale to pixels; frame_of
 * then recurses up to that root and applies layout_in on the way back. These queries keep no
 * results: they read the screen size and the components afresh.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/scene/reflect.h"

namespace engine {

void UiCanvas::reflect(Reflect<UiCanvas>& r) {
    r.field("sort_order", &UiCanvas::sort_order);
    r.field("reference_resolution", &UiCanvas::reference_resolution);
    r.field("match", &UiCanvas::match);
    r.field("scale_with_screen", &UiCanvas::scale_with_screen);
}

float canvas_scale_factor(int width, int height, Vec2 reference, float match) {
    // A screen or reference without area gives 1, which keeps root_frame's division by the scale
    // finite.
    if (width <= 0 || height <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
    const float sw = static_cast<float>(width) / reference.x;
    const float sh = static_cast<float>(height) / reference.y;
    if (match < 0) return std::min(sw, sh);
    float m = clamp01(match);
    // Blending logarithms lets opposite ratios cancel: sw 2 and sh 0.5 at match 0.5 give 2^0 = 1,
    // where a plain mean would give 1.25.
    float lw = std::log2(sw);
    float lh = std::log2(sh);
    return std::exp2((1 - m) * lw + m * lh);
}

float UiCanvas::scale_factor(int width, int height) const {
    return scale_with_screen ? canvas_scale_factor(width, height, reference_resolution, match)
                             : 1.0f;
}

UiFrame UiCanvas::root_frame() const {
    float s = scale_factor(Screen::width, Screen::height);
    UiFrame f;
    f.to_screen = Affine2::scale({s, s});
    f.rect = {0, 0, static_cast<float>(Screen::width) / s, static_cast<float>(Screen::height) / s};
    return f;
}

void RectTransform::reflect(Reflect<RectTransform>& r) {
    r.field("anchor_min", &RectTransform::anchor_min);
    r.field("anchor_max", &RectTransform::anchor_max);
    r.field("pivot", &RectTransform::pivot);
    r.field("anchored_position", &RectTransform::anchored_position);
    r.field("size", &RectTransform::size);
}

UiFrame RectTransform::layout_in(const UiFrame& parent) const {
    const Rect& p = parent.rect;
    Vec2 amin{p.x + anchor_min.x * p.w, p.y + anchor_min.y * p.h};
    Vec2 amax{p.x + anchor_max.x * p.w, p.y + anchor_max.y * p.h};
    // With anchors 0 and 1 across a parent 400 wide, size.x -20 gives a width of 380; equal
    // anchors leave size as the whole width.
    Vec2 sz{amax.x - amin.x + size.x, amax.y - amin.y + size.y};
    Vec2 at{amin.x + (amax.x - amin.x) * pivot.x + anchored_position.x,
            amin.y + (amax.y - amin.y) * pivot.y + anchored_position.y};
    const Transform& t = game_object().transform();
    Vec3 sc = t.local_scale();
    float angle = t.local_euler_angles().z;
    // The rightmost map applies first: scale, then rotation, then the move, so both act around the
    // pivot at the local origin.
    Affine2 local = Affine2::translate(at);
    if (std::fabs(wrap_angle(angle)) > 1e-4f) local = local * Affine2::rotate(angle);
    if (sc.x != 1 || sc.y != 1) local = local * Affine2::scale({sc.x, sc.y});
    UiFrame f;
    f.to_screen = parent.to_screen * local;
    // Puts the pivot at (0, 0): a width of 380 with pivot 0.5 starts at -190.
    f.rect = {-pivot.x * sz.x, -pivot.y * sz.y, sz.x, sz.y};
    return f;
}

bool RectTransform::current_frame(UiFrame& out) const {
    return compute_ui_frame(game_object(), out);
}

Rect RectTransform::screen_rect() const {
    UiFrame f;
    return current_frame(f) ? f.screen_bounds() : Rect{};
}

bool RectTransform::contains_screen_point(Vec2 p) const {
    UiFrame f;
    return current_frame(f) && f.contains_screen_point(p);
}

UiCanvas* root_canvas_of(const GameObject& obj) {
    UiCanvas* found = nullptr;
    for (const GameObject* o = &obj; o; o = o->parent()) {
        // No early exit: a canvas found higher up overwrites a nested one.
        if (auto* c = o->get_component<UiCanvas>()) found = c;
    }
    return found;
}

namespace {
bool frame_of(const GameObject& obj, const GameObject& root, const UiCanvas& canvas, UiFrame& out) {
    // Tested before any layout, so a RectTransform on the root itself has no effect.
    if (&obj == &root) {
        out = canvas.root_frame();
        return true;
    }
    if (!obj.parent() || !frame_of(*obj.parent(), root, canvas, out)) return false;
    // out holds the parent's frame until layout_in's returned copy replaces it.
    if (auto* rt = obj.get_component<RectTransform>()) out = rt->layout_in(out);
    return true;
}
}  // namespace

bool compute_ui_frame(const GameObject& obj, UiFrame& out) {
    UiCanvas* canvas = root_canvas_of(obj);
    if (!canvas) return false;
    return frame_of(obj, canvas->game_object(), *canvas, out);
}

}  // namespace engine
