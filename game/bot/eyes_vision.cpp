/*
 * Reads soldiers and screen state out of a drawn picture by colour and shape. For soldiers,
 * find_soldiers() classes the pixels, grows patches of marker colour, judges which are arrows,
 * then looks below each for a bar and a body, merges split arrows and sorts the rest. The class
 * map and the stack are members reused from picture to picture, so one Vision must not serve two
 * searches at once. The free functions at the end keep no state and sample the places they are
 * given.
 */
#include "game/bot/eyes_vision.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace game::eyes {

namespace {

// Integer brightness with weights 3, 6 and 1: (200, 100, 50) gives 1250 / 10 = 125.
int luma(Rgb c) {
    return (c.r * 3 + c.g * 6 + c.b) / 10;
}

int difference(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// A box wholly outside the picture collapses to no width or height, so loops over it do nothing.
Box clipped(const Box& b, const Picture& pic) {
    return {std::clamp(b.x0, 0, pic.width), std::clamp(b.y0, 0, pic.height),
            std::clamp(b.x1, 0, pic.width), std::clamp(b.y1, 0, pic.height)};
}

int to_int(float v) {
    return static_cast<int>(std::lround(v));
}

}  // namespace

bool Vision::ignored(int x, int y) const {
    for (int i = 0; i < ignore_count_; ++i) {
        const Box& b = ignore_[i];
        if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1) return true;
    }
    return false;
}

// Fills cls_ for grow(): 0 is not marker colour or lies under a HUD widget, 1 is marker colour not
// yet visited, and grow() turns 1 into 2. Each entry is rewritten per picture, so nothing carries
// over.
void Vision::mark(const Picture& pic) {
    const std::size_t n =
        static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(pic.height);
    if (cls_.size() != n) cls_.resize(n);
    const ColourTest& marker = look().marker;
    const std::uint8_t* p = pic.rgba;
    for (std::size_t i = 0; i < n; ++i, p += 4) {
        std::uint8_t c = 0;
        // The cheap bounds first: most of the picture fails them.
        if (p[0] >= marker.min_r && p[2] <= marker.max_b && marker(p[0], p[1], p[2])) {
            const int x = static_cast<int>(i % static_cast<std::size_t>(pic.width));
            const int y = static_cast<int>(i / static_cast<std::size_t>(pic.width));
            c = ignored(x, y) ? 0 : 1;
        }
        cls_[i] = c;
    }
}

// The 8-connected patch of marker colour from (sx, sy); its box and pixel count. False when
// it runs past the largest arrow (then it is no arrow).
bool Vision::grow(const Picture& pic, int sx, int sy, Box& box, int& area) {
    const int w = pic.width;
    const int h = pic.height;
    const int max_side = to_int(look().marker_max_side * pic.scale());
    box = {sx, sy, sx + 1, sy + 1};
    area = 0;
    stack_.clear();
    stack_.push_back(sy * w + sx);
    // Pixels are marked as taken when pushed, not when popped; otherwise one could be pushed by
    // several neighbours and counted more than once in the area.
    cls_[static_cast<std::size_t>(sy * w + sx)] = 2;
    bool small = true;
    while (!stack_.empty()) {
        const int i = stack_.back();
        stack_.pop_back();
        const int x = i % w;
        const int y = i / w;
        ++area;
        box.x0 = std::min(box.x0, x);
        box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, x + 1);
        box.y1 = std::max(box.y1, y + 1);
        // Growing goes on after the patch proves too large. Stopping here would leave pixels of
        // class 1 behind, and the scan would start again from them and might take the remainder
        // for an arrow.
        if (box.w() > max_side || box.h() > max_side) small = false;
        for (int dy = -1; dy <= 1; ++dy) {
            const int ny = y + dy;
            if (ny < 0 || ny >= h) continue;
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx;
                if (nx < 0 || nx >= w) continue;
                const std::size_t j = static_cast<std::size_t>(ny * w + nx);
                if (cls_[j] != 1) continue;
                cls_[j] = 2;
                stack_.push_back(static_cast<std::int32_t>(j));
            }
        }
    }
    return small;
}

// Whether a patch of marker colour is an arrow: size, fill and shape.
bool Vision::judge(const Picture& pic, const Box& box, int area, Sighting& s) const {
    const Look& l = look();
    const float k = pic.scale();
    // The least area grows with the square of the scale but not below 2 pixels: at scale 1.5 it is
    // 4.5, so 5 pixels are needed.
    if (static_cast<float>(area) < l.marker_min_area * std::max(1.0f, k * k)) return false;
    const float w = static_cast<float>(box.w());
    const float h = static_cast<float>(box.h());
    // A row of three pixels passes the limit of 3.2, a row of four does not.
    if (w > h * l.marker_max_aspect || h > w * l.marker_max_aspect) return false;
    // Specks of up to 4 pixels skip the fill test, as their shape says little. A 10 by 10 box
    // needs 22 pixels.
    if (area > 4 && static_cast<float>(area) < l.marker_min_fill * w * h) return false;
    // A big one points down: wider in its upper half than in its lower half.
    if (box.h() >= 6 && box.w() >= 5) {
        // The width runs from the first to the last matching pixel, so a thin line crossing the
        // arrow does not make the row narrower.
        auto row_width = [&](int y) {
            int first = -1, last = -1;
            for (int x = box.x0; x < box.x1; ++x) {
                if (look().marker(pic.at(x, y).r, pic.at(x, y).g, pic.at(x, y).b)) {
                    if (first < 0) first = x;
                    last = x;
                }
            }
            return first < 0 ? 0 : last - first + 1;
        };
        const int upper = row_width(box.y0 + box.h() / 4);
        const int lower = row_width(box.y1 - 1 - box.h() / 4);
        // Equal widths fail too, which rules out upright rectangles.
        if (upper <= lower) return false;
    }
    s = {};
    s.marker = box;
    // Pixels per scene unit, from the mean of the arrow's sides: 15 by 9 pixels gives 12 / 0.3 =
    // 40. The searches below the arrow take their distances from it, so an arrow measured wrong
    // shifts them all.
    s.units = std::max(1.0f, 0.5f * (w + h) / l.marker_height_units);
    return true;
}

void Vision::find_bar(const Picture& pic, Sighting& s) const {
    const float u = s.units;
    // With 40 pixels to the unit this reaches 24 pixels to either side of the arrow's middle and
    // 20 rows down from its tip.
    const Box area =
        clipped({to_int(s.marker.cx() - 0.6f * u), s.marker.y1,
                 to_int(s.marker.cx() + 0.6f * u) + 1, s.marker.y1 + to_int(0.45f * u) + 2},
                pic);
    int count = 0;
    int lowest = -1;
    for (int y = area.y0; y < area.y1; ++y) {
        for (int x = area.x0; x < area.x1; ++x) {
            const Rgb c = pic.at(x, y);
            if (look().bar(c.r, c.g, c.b)) {
                ++count;
                lowest = y;
            }
        }
    }
    s.bar = count >= 2;
    // Rows are scanned downwards, so the last hit is the bar's lower edge. The -1 tells
    // find_body() to estimate where the bar would end.
    s.bar_bottom = s.bar ? lowest : -1;
}

// The soldier's outline below his arrow: the first rows that stand out from the ground on
// both sides of him are his helmet; the upper chest is a little below.
void Vision::find_body(const Picture& pic, Sighting& s) const {
    const Look& l = look();
    const float u = s.units;
    const float cx = s.marker.cx();
    const float tip = static_cast<float>(s.marker.y1);
    const int half = std::max(1, to_int(l.torso_half_width_units * 1.3f * u));
    // At least two columns beyond half, so the ground samples lie outside the searched strip. The
    // bounds check on x_left and x_right then covers the columns between them as well.
    const int side = std::max(half + 2, to_int(0.8f * u));
    const int x_left = to_int(cx) - side;
    const int x_right = to_int(cx) + side;
    // Below the bar and its blurred edge, or where it would be.
    const int y_first = s.bar_bottom >= 0 ? s.bar_bottom + 1 + std::max(1, to_int(0.04f * u))
                                          : to_int(tip + (l.tip_to_bar_units + 0.08f) * u);
    const int y_last = std::min(pic.height - 1, to_int(tip + l.body_search_units * u));
    // About a sixth of the strip has to stand out: with 40 pixels to the unit, half is 12 and 4 of
    // 25 columns are enough.
    const int need = std::max(1, (2 * half + 1) / 6);
    // Estimates from the build alone, set before the early returns so that a sighting without a
    // body still has a point to aim at: with 40 pixels to the unit, 42 pixels below the tip.
    s.aim_x = cx;
    s.head_x = cx;
    s.head_y = tip + l.tip_to_head_top_units * u;
    s.aim_y = s.head_y + l.head_top_to_aim_units * u;
    if (x_left < 0 || x_right >= pic.width || y_first < 0 || y_first >= pic.height) return;
    // The health bar (red, on its near-black back) is not him.
    auto stands_out = [&](int x, int y) {
        const Rgb c = pic.at(x, y);
        if (l.bar(c.r, c.g, c.b) || luma(c) < l.bar_back_luma) return false;
        // Both sides must differ. Where the ground changes colour behind him, a pixel that matches
        // either side counts as ground.
        return difference(c, pic.at(x_left, y)) > l.body_contrast &&
               difference(c, pic.at(x_right, y)) > l.body_contrast;
    };
    int top = -1;
    for (int y = y_first; y <= y_last && top < 0; ++y) {
        int n = 0;
        for (int x = to_int(cx) - half; x <= to_int(cx) + half; ++x)
            n += stands_out(x, y) ? 1 : 0;
        if (n >= need) top = y;
    }
    // A helmet far below where a standing soldier's is: someone else, or the ground.
    if (top < 0 || static_cast<float>(top) > tip + 1.4f * u) return;
    s.body = true;
    s.head_y = static_cast<float>(top);
    s.aim_y = s.head_y + l.head_top_to_aim_units * u;
    // The chest's middle, from the rows around the aim.
    double sum = 0;
    // The mean column of the pixels that stand out, over rows up to a fifth of a unit above and
    // below the aim. If none do, aim_x stays under the arrow.
    int n = 0;
    const int y0 = std::max(0, to_int(s.aim_y - 0.2f * u));
    const int y1 = std::min(pic.height - 1, to_int(s.aim_y + 0.2f * u));
    for (int y = y0; y <= y1; ++y) {
        for (int x = to_int(cx) - half; x <= to_int(cx) + half; ++x) {
            if (stands_out(x, y)) {
                sum += x;
                ++n;
            }
        }
    }
    if (n > 0) s.aim_x = static_cast<float>(sum / n);
    // The helmet's middle, from its first rows.
    sum = 0;
    n = 0;
    for (int y = top; y <= std::min(pic.height - 1, top + std::max(1, to_int(0.15f * u))); ++y) {
        for (int x = to_int(cx) - half; x <= to_int(cx) + half; ++x) {
            if (stands_out(x, y)) {
                sum += x;
                ++n;
            }
        }
    }
    if (n > 0) s.head_x = static_cast<float>(sum / n);
}

// The caller's `out` needs room for kMaxSightings. `ignore` is kept as a bare pointer for the
// length of the call and must stay valid until it returns.
int Vision::find_soldiers(const Picture& pic, const Box* ignore, int ignore_count, Sighting* out) {
    if (pic.empty()) return 0;
    ignore_ = ignore;
    ignore_count_ = ignore_count;
    if (stack_.capacity() < 4096) stack_.reserve(4096);
    mark(pic);
    int found = 0;
    const int w = pic.width;
    for (int y = 0; y < pic.height; ++y) {
        for (int x = 0; x < w; ++x) {
            if (cls_[static_cast<std::size_t>(y * w + x)] != 1) continue;
            Box box;
            int area = 0;
            // Grown even when the list is full, so the patch is marked as taken and its other
            // pixels are passed over quickly.
            if (!grow(pic, x, y, box, area)) continue;
            Sighting s;
            if (found >= kMaxSightings || !judge(pic, box, area, s)) continue;
            find_bar(pic, s);
            find_body(pic, s);
            // A speck with neither a bar nor a body under it is not worth a look.
            if (area <= 4 && !s.bar && !s.body) continue;
            out[found++] = s;
        }
    }
    // An arrow cut in two by a thin line over it (the scope's cross) is one soldier: the
    // bigger half stands for him.
    for (int i = 0; i < found; ++i) {
        for (int j = 0; j < found; ++j) {
            if (i == j || out[j].units < 0) continue;
            const Box& a = out[i].marker;
            const Box& b = out[j].marker;
            const bool side_by_side = a.x1 + 3 >= b.x0 && b.x1 + 3 >= a.x0;
            const bool same_rows = a.y0 < b.y1 + 2 && b.y0 < a.y1 + 2;
            // Up to 3 columns or 1 row may lie between the halves: boxes ending at x1 = 20 and
            // starting at x0 = 23 join, at 24 they don't. A units value of -1 marks the loser, and
            // the last test keeps a loser from removing others. Of two equal halves the earlier
            // one stays.
            if (side_by_side && same_rows && out[i].units >= out[j].units && out[i].units > 0)
                out[j].units = -1;
        }
    }
    found = static_cast<int>(
        std::remove_if(out, out + found, [](const Sighting& s) { return s.units < 0; }) - out);
    // Surest first: arrow, bar and body; then the nearest (biggest).
    std::sort(out, out + found, [](const Sighting& a, const Sighting& b) {
        const int ra = (a.bar ? 1 : 0) + (a.body ? 1 : 0);
        const int rb = (b.bar ? 1 : 0) + (b.body ? 1 : 0);
        // Evidence goes before size: a small soldier with bar and body comes ahead of a large
        // arrow with neither.
        if (ra != rb) return ra > rb;
        return a.units > b.units;
    });
    ignore_ = nullptr;
    ignore_count_ = 0;
    return found;
}

// ---- the screen ----

float colour_share(const Picture& pic, const Box& box, const ColourTest& test, int step) {
    const Box b = clipped(box, pic);
    int hit = 0, all = 0;
    for (int y = b.y0; y < b.y1; y += step) {
        for (int x = b.x0; x < b.x1; x += step) {
            const Rgb c = pic.at(x, y);
            hit += test(c.r, c.g, c.b) ? 1 : 0;
            ++all;
        }
    }
    return all > 0 ? static_cast<float>(hit) / static_cast<float>(all) : 0.0f;
}

bool scope_up(const Picture& pic) {
    if (pic.empty()) return false;
    const Look& l = look();
    auto dark_share = [&](int x) {
        int dark = 0, all = 0;
        // For a 720-row picture this takes every second row from 180 up to 446, in columns 256 and
        // 1023 when it is 1280 wide. Both columns must be dark, so a shadow on one side is not
        // enough.
        for (int y = pic.height * 25 / 100; y < pic.height * 62 / 100; y += 2) {
            dark += luma(pic.at(x, y)) < l.scope_dark_luma ? 1 : 0;
            ++all;
        }
        return all > 0 ? static_cast<float>(dark) / static_cast<float>(all) : 0.0f;
    };
    const int left = to_int(l.scope_column_share * static_cast<float>(pic.width));
    const int right = pic.width - 1 - left;
    if (dark_share(left) < l.scope_dark_share || dark_share(right) < l.scope_dark_share)
        return false;
    // Inside, off the reticle's lines: the view is lit.
    const int cx = pic.width / 2;
    const int cy = pic.height / 2;
    const int r = pic.height / 7;
    int sum = 0;
    const int offsets[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& o : offsets)
        sum += luma(pic.at(cx + o[0] * r, cy + o[1] * r));
    // The four diagonal points are averaged, so one dark spot in the view can be made up for by
    // the others.
    return sum / 4 >= l.scope_lit_luma;
}

bool disc_shown(const Picture& pic, const Box& button, const ColourTest& colour) {
    if (pic.empty() || button.empty()) return false;
    const float cx = button.cx();
    const float cy = button.cy();
    const float r = 0.5f * static_cast<float>(std::min(button.w(), button.h()));
    int hit = 0, all = 0;
    for (int a = 0; a < 24; ++a) {
        const float t = static_cast<float>(a) * 6.2831853f / 24.0f;
        // Three rings at 24 angles give 72 samples, 33 of which must match. The rings leave out
        // the middle and the rim of the disc. Samples off the picture count neither way.
        for (const float f : {0.6f, 0.7f, 0.82f}) {
            const int x = to_int(cx + std::cos(t) * f * r);
            const int y = to_int(cy + std::sin(t) * f * r);
            if (x < 0 || y < 0 || x >= pic.width || y >= pic.height) continue;
            const Rgb c = pic.at(x, y);
            hit += colour(c.r, c.g, c.b) ? 1 : 0;
            ++all;
        }
    }
    return all > 0 && static_cast<float>(hit) >= look().disc_shown_share * static_cast<float>(all);
}

// Gives -1 when there is no bar to read and 0 when the bar is there but shows no fill, so callers
// must tell the two apart.
float health_share(const Picture& pic, const Box& bar) {
    if (pic.empty() || bar.empty()) return -1;
    const Look& l = look();
    const Box b = clipped(bar, pic);
    if (b.empty()) return -1;
    int best = -1;
    bool any = false;
    // Rows above and below the number drawn over the bar's middle.
    for (const float f : {0.2f, 0.8f}) {
        const int y = b.y0 + to_int(f * static_cast<float>(b.h() - 1));
        for (int x = b.x0; x < b.x1; ++x) {
            const Rgb c = pic.at(x, y);
            if (l.health_blue(c.r, c.g, c.b) || l.health_red(c.r, c.g, c.b)) {
                best = std::max(best, x);
                any = true;
            }
        }
    }
    if (!any) return 0;
    // The rightmost filled column sets the share, and gaps before it don't matter: with the bar at
    // 100, 200 wide and filled up to column 199, it is 100 / 200 = 0.5.
    return std::clamp(static_cast<float>(best - b.x0 + 1) / static_cast<float>(b.w()), 0.0f, 1.0f);
}

bool ad_close_box(const Picture& pic, float& x, float& y) {
    if (pic.empty()) return false;
    const float k = pic.scale();
    const int side = static_cast<int>(std::lround(150 * k));
    const Box corner = clipped({pic.width - side, 0, pic.width, side}, pic);
    const ColourTest red{.min_r = 170, .max_g = 110, .max_b = 110, .min_r_minus_g = 90};
    // Starts inside out, so the first red pixel sets all four edges. Stray red elsewhere in the
    // corner stretches the box and can make it fail the size or fill test.
    Box box{pic.width, pic.height, 0, 0};
    int n = 0;
    for (int py = corner.y0; py < corner.y1; ++py) {
        for (int px = corner.x0; px < corner.x1; ++px) {
            const Rgb c = pic.at(px, py);
            if (!red(c.r, c.g, c.b)) continue;
            box = {std::min(box.x0, px), std::min(box.y0, py), std::max(box.x1, px + 1),
                   std::max(box.y1, py + 1)};
            ++n;
        }
    }
    // A solid red square of its size, not a red glow along the screen's edges.
    const float lo = 50 * k, hi = 100 * k;
    if (n == 0 || box.w() < lo || box.w() > hi || box.h() < lo || box.h() > hi) return false;
    if (static_cast<float>(n) < 0.6f * static_cast<float>(box.w() * box.h())) return false;
    // And the advertisement's dark backdrop over the rest of the screen.
    int dark = 0, all = 0;
    for (int i = 1; i < 8; ++i) {
        for (int j = 1; j < 4; ++j) {
            dark += luma(pic.at(pic.width * i / 8, pic.height * j / 4)) < 80 ? 1 : 0;
            ++all;
        }
    }
    // At least three quarters of the 21 points must be dark, which means 16. x and y are written
    // only after this last test, so on false they keep the caller's values.
    if (dark * 4 < all * 3) return false;
    x = box.cx();
    y = box.cy();
    return true;
}

}  // namespace game::eyes
