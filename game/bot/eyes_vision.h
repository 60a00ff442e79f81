#pragma once
// The eyes bot's sight: what a person makes of one drawn picture. It finds the soldiers by
// the yellow arrows over their heads (a red health bar under an arrow makes it surer) and
// their bodies against the ground below, tells whether the scope is up by its dark surround,
// whether a HUD button is drawn by its colour, how full the health bar is, and which panel
// covers the screen. It reads pixels and nothing else; the colours and sizes it looks for
// are in eyes_look.h.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/bot/eyes_look.h"

namespace game::eyes {

// RGBA8 rows, top row first, as the window drew them.
struct Picture {
    const std::uint8_t* rgba = nullptr;
    int width = 0;
    int height = 0;

    bool empty() const { return !rgba || width <= 0 || height <= 0; }
    Rgb at(int x, int y) const {
        const std::uint8_t* p =
            rgba + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)) *
                       4;
        return {p[0], p[1], p[2]};
    }
    // Window pixels per pixel of a window 720 high.
    float scale() const { return static_cast<float>(height) / 720.0f; }
};

// A box in picture pixels, top-left origin, [x0, x1) x [y0, y1).
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    float cx() const { return 0.5f * static_cast<float>(x0 + x1); }
    float cy() const { return 0.5f * static_cast<float>(y0 + y1); }
    int w() const { return x1 - x0; }
    int h() const { return y1 - y0; }
};

// One soldier seen in the picture.
struct Sighting {
    float aim_x = 0, aim_y = 0;    // where a shot should go: his upper chest
    float head_x = 0, head_y = 0;  // the top of his helmet
    float units = 0;               // picture pixels to one scene unit at his distance
    Box marker;                    // the arrow over him
    bool bar = false;              // a health bar was seen under the arrow
    int bar_bottom = -1;           // its lowest row
    bool body = false;             // his body was found against the ground below
};

class Vision {
  public:
    static constexpr int kMaxSightings = 48;

    // The soldiers in `pic`, outside the boxes in `ignore` (the HUD's own widgets), most
    // certain first; at most kMaxSightings. Reuses its buffers: no allocation once the
    // picture's size is known.
    int find_soldiers(const Picture& pic, const Box* ignore, int ignore_count, Sighting* out);

  private:
    bool ignored(int x, int y) const;
    void mark(const Picture& pic);
    bool grow(const Picture& pic, int sx, int sy, Box& box, int& area);
    bool judge(const Picture& pic, const Box& box, int area, Sighting& s) const;
    void find_bar(const Picture& pic, Sighting& s) const;
    void find_body(const Picture& pic, Sighting& s) const;

    std::vector<std::uint8_t> cls_;  // per pixel: 0 nothing, 1 marker colour, 2 taken
    std::vector<std::int32_t> stack_;
    const Box* ignore_ = nullptr;
    int ignore_count_ = 0;
};

// ---- the screen ----

// The scope is up: its surround is dark on both sides and the view inside is lit.
bool scope_up(const Picture& pic);
// The share of the pixels in `box` (sampled on a grid) that pass `test`.
float colour_share(const Picture& pic, const Box& box, const ColourTest& test, int step = 2);
// A round button is drawn: its ring (between 55% and 90% of its radius, clear of the
// caption) mostly in the button's colour.
bool disc_shown(const Picture& pic, const Box& button, const ColourTest& colour);
// How full the health bar in `bar` is, 0 to 1, read along its upper rows (above the
// number); -1 when no bar is seen there.
float health_share(const Picture& pic, const Box& bar);
// The red close box of a full-screen advertisement, searched in the top right corner;
// false when there is none.
bool ad_close_box(const Picture& pic, float& x, float& y);

}  // namespace game::eyes
