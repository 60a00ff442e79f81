#pragma once
// Screen-space layout of the widgets.
//
// A `UiCanvas` marks the root of a widget tree (the outermost one counts; one inside
// another is laid out as an ordinary child). Widgets are placed in reference units: the
// canvas is `reference_resolution` (1280x800) units big, give or take the screen's shape,
// and one unit is `scale` screen pixels. By default the scale follows the screen's shape so
// that the whole reference canvas fits inside the screen:
//     scale = min(W / ref_w, H / ref_h)
// (a wider screen than 16:10 matches the height and gets more units across, a narrower one
// matches the width and gets more units up). So at 1280x800 a unit is a pixel; at 2560x1600
// two; at 1920x1080 1.35, with the canvas 1422x800 units; at 1600x1200 1.25, with the canvas
// 1280x960. A canvas may instead set a fixed `match` from 0 to 1:
//     scale = 2 ^ ((1 - match) * log2(W / ref_w) + match * log2(H / ref_h))
// (0 follows the width, 1 the height, 0.5 the geometric mean), which cuts off the edges of
// the reference canvas on a screen of another shape.
//
// A `RectTransform` places its object inside its parent's rectangle: the anchors (0..1 of
// the parent) give a reference point or a stretched span, `size` is added to that span,
// `pivot` (0..1 of its own size) is the point that sits at `anchored_position` from the
// anchors' reference point. The object's Transform adds its local rotation about z and its
// local x/y scale around the pivot; its local position is not used. An object under a
// canvas without a RectTransform fills its parent.

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui_geometry.h"

namespace engine {

// A canvas `match` below 0: the width or the height, whichever keeps the reference canvas
// inside the screen.
inline constexpr float kMatchByShape = -1.0f;

class UiCanvas : public Component {
  public:
    int sort_order = 0;  // lower draws first (further back)
    Vec2 reference_resolution{1280, 800};
    float match = kMatchByShape;    // below 0: by the shape; 0: match the width; 1: the height
    bool scale_with_screen = true;  // false: one unit is one pixel

    static void reflect(Reflect<UiCanvas>& r);

    // Screen pixels per reference unit for a screen of `width` x `height` pixels.
    float scale_factor(int width, int height) const;
    // The canvas's own frame for the current screen size.
    UiFrame root_frame() const;
};

float canvas_scale_factor(int width, int height, Vec2 reference, float match);

class RectTransform : public Component {
  public:
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchored_position;
    Vec2 size{100, 100};

    static void reflect(Reflect<RectTransform>& r);

    // The frame inside `parent` (pure layout, no caching).
    UiFrame layout_in(const UiFrame& parent) const;

    // The frame worked out by the UI system in the last layout pass (draws and hits use it).
    const UiFrame& frame() const { return frame_; }
    // Computed now from the canvas down (correct even after changes this frame).
    bool current_frame(UiFrame& out) const;
    Rect screen_rect() const;  // axis-aligned screen bounds now; empty off-canvas
    bool contains_screen_point(Vec2 p) const;

    void set_frame(const UiFrame& f) { frame_ = f; }

  private:
    UiFrame frame_;
};

// The frame of any object inside a canvas: its RectTransform's, or its parent's for an
// object without one. False for an object not under a UiCanvas.
bool compute_ui_frame(const GameObject& obj, UiFrame& out);
// The outermost UiCanvas above or on `obj`, or nullptr.
UiCanvas* root_canvas_of(const GameObject& obj);

}  // namespace engine
