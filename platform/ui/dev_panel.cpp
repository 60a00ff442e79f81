/*
 * Keeps an immediate-mode column of buttons alive between frames by storing each one in rows_ at
 * its call index. The order within a frame matters: begin_frame matches touches against the
 * rectangles of the last draw and sets clicked flags, the button calls then claim rows and collect
 * those flags, and draw places the claimed rows for the next begin_frame. used_ counts the rows
 * claimed so far, while drawn_ still holds the previous frame's count until draw replaces it.
 */
#include "platform/ui/dev_panel.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"

namespace engine {

bool DevPanel::button(std::string_view label) {
    if (!visible) return false;
    auto i = static_cast<std::size_t>(used_++);
    if (i >= rows_.size()) rows_.emplace_back();
    Row& r = rows_[i];
    // Compared before the label is overwritten: a tap on "A" in row 0 is dropped if row 0 is now
    // asked for as "B".
    const bool tapped = r.clicked && static_cast<int>(i) < drawn_ && r.label == label;
    r.clicked = false;
    if (r.label != label) {
        r.label.assign(label);
        r.laid = false;
    }
    return tapped;
}

int DevPanel::row_at(Vec2 p) const {
    // Rows past drawn_ keep old rectangles from a longer column, so they must not be tested.
    for (int i = 0; i < drawn_; ++i) {
        if (rows_[static_cast<std::size_t>(i)].rect.contains(p)) return i;
    }
    return -1;
}

void DevPanel::begin_frame(const Input& in) {
    for (Row& r : rows_)
        r.clicked = false;
    for (int i = 0; i < in.touch_count(); ++i) {
        const Touch& t = in.touch(i);
        auto press = std::find_if(presses_.begin(), presses_.end(),
                                  [&](const Press& p) { return p.finger == t.finger_id; });
        if (t.phase == TouchPhase::Began) {
            // A touch that begins off the rows is not recorded, so sliding onto a button and
            // lifting there is no tap.
            int row = visible ? row_at(t.position) : -1;
            if (row >= 0 && press == presses_.end()) presses_.push_back({t.finger_id, row});
        } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) {
            if (press == presses_.end()) continue;
            // Recorded rows are 0 or more, so a release off the column, where row_at gives -1,
            // cannot match.
            if (t.phase == TouchPhase::Ended && row_at(t.position) == press->row) {
                rows_[static_cast<std::size_t>(press->row)].clicked = true;
            }
            presses_.erase(press);
        }
    }
    // Drops presses whose finger vanished without an Ended or Cancelled touch; otherwise the row
    // would keep its pressed background.
    std::erase_if(presses_, [&](const Press& p) { return in.find_touch(p.finger) == nullptr; });
    used_ = 0;
}

void DevPanel::draw(UiPainter& painter, FontLibrary& fonts) {
    drawn_ = visible ? used_ : 0;
    if (drawn_ == 0) return;
    // -2 means not looked up yet. A failed lookup stores -1, so the font is not asked for again
    // each frame.
    if (font_ == -2) font_ = fonts.font_id("");
    const float s = canvas_scale_factor(Screen::width, Screen::height, {1280, 800}, kMatchByShape);
    const float screen_h = static_cast<float>(Screen::height);
    const Texture& atlas = fonts.atlas();
    const Affine2 identity;
    for (int i = 0; i < drawn_; ++i) {
        Row& r = rows_[static_cast<std::size_t>(i)];
        // Measured down from the top, then flipped to a bottom-left origin. With the default
        // sizes, s = 1 and a screen 800 high, row 1 has top 16 + 60 = 76 and y = 800 - 76 - 52 =
        // 672.
        float top = (origin.y + static_cast<float>(i) * (button_size.y + spacing)) * s;
        r.rect = {origin.x * s, screen_h - top - button_size.y * s, button_size.x * s,
                  button_size.y * s};
        bool down = std::any_of(presses_.begin(), presses_.end(),
                                [&](const Press& p) { return p.row == i; });
        painter.quad(identity, r.rect, down ? pressed_background : background);
        if (!r.laid || !(r.laid_rect == r.rect) || r.laid_generation != fonts.generation()) {
            TextStyle style;
            style.font = font_;
            style.font_size = font_size * s;
            style.align = HAlign::Center;
            style.vertical_align = VAlign::Middle;
            style.wrap = false;
            // The rectangle is already in pixels, so the scale is 1 here and s goes into the font
            // size instead.
            fonts.layout(r.label, style, r.rect, 1.0f, r.layout);
            r.laid = true;
            r.laid_rect = r.rect;
            // Read after the layout, which may itself have started the atlas over.
            r.laid_generation = fonts.generation();
        }
        // Taken after the layout, since packing new glyphs can make the atlas taller.
        const float iw = 1.0f / static_cast<float>(atlas.width);
        const float ih = 1.0f / static_cast<float>(atlas.height);
        for (const TextLayout::Quad& q : r.layout.quads) {
            painter.quad(identity, q.box, text_color, &atlas, static_cast<float>(q.atlas_x) * iw,
                         static_cast<float>(q.atlas_y) * ih,
                         static_cast<float>(q.atlas_x + q.atlas_w) * iw,
                         static_cast<float>(q.atlas_y + q.atlas_h) * ih);
        }
    }
}

}  // namespace engine
