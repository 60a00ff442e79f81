#pragma once
// Writes widget geometry into the overlay canvas: maps local units to screen pixels, flips
// to the canvas's top-left origin and clips to a screen rectangle (masks, scroll views).
// Every shape keeps the canvas's own winding (clockwise on screen) unless its map mirrors
// it.

#include "platform/render/canvas.h"
#include "platform/ui/ui_geometry.h"

namespace engine {

struct UiVertex {
    Vec2 p;  // local units
    Vec2 uv;
};

class UiPainter {
  public:
    UiPainter(Canvas& canvas, float screen_height) : canvas_(canvas), screen_h_(screen_height) {}

    // Clip to `clip` (screen pixels, bottom-left origin); nullptr: no clipping.
    void set_clip(const Rect* clip) {
        has_clip_ = clip != nullptr;
        if (clip) clip_ = *clip;
    }
    bool has_clip() const { return has_clip_; }
    const Rect& clip() const { return clip_; }

    // The rectangle `r` (local units) placed by `m`; (u0, v0) is the texture coordinate of
    // its top-left corner, (u1, v1) of its bottom-right one.
    void quad(const Affine2& m, const Rect& r, Color c, const Texture* tex = nullptr, float u0 = 0,
              float v0 = 0, float u1 = 1, float v1 = 1);
    void triangle(const Affine2& m, const UiVertex& a, const UiVertex& b, const UiVertex& c,
                  Color col, const Texture* tex = nullptr);

    Canvas& canvas() { return canvas_; }

  private:
    void emit_screen_triangle(const CanvasVertex* v, const Texture* tex);
    Canvas& canvas_;
    float screen_h_;
    bool has_clip_ = false;
    Rect clip_;
};

}  // namespace engine
