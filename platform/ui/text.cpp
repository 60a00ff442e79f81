/*
 * Keeps a laid-out copy of the text and draws it as one atlas quad per glyph box. The setters only
 * mark the layout dirty when a value really changes; update_layout does the work at the next draw
 * or direct call. Colour is not part of the layout and is read at each draw.
 */
#include "platform/ui/text.h"

#include "platform/ui/ui_codecs.h"
#include "platform/ui/ui_system.h"

namespace engine {

// These fields bind to the members, not the setters, so writing through them does not set dirty_
// or reset font_id_; the initial values of those two cover writes made before the first layout.
void Text::reflect(Reflect<Text>& r) {
    r.base<Graphic>();
    r.field("text", &Text::text_);
    r.field("font", &Text::font_);
    r.field("font_size", &Text::font_size_);
    r.field("align", &Text::align_);
    r.field("vertical_align", &Text::vertical_align_);
    r.field("wrap", &Text::wrap_);
    r.field("line_spacing", &Text::line_spacing_);
}

void Text::set_text(std::string_view s) {
    if (s == text_) return;
    text_.assign(s);
    dirty_ = true;
}

void Text::set_font(std::string_view name) {
    if (name == font_) return;
    font_.assign(name);
    // Forces a new lookup; update_layout otherwise keeps using the id of the old font.
    font_id_ = -2;
    dirty_ = true;
}

void Text::set_font_size(float units) {
    if (units == font_size_) return;
    font_size_ = units;
    dirty_ = true;
}

void Text::set_align(HAlign a) {
    if (a == align_) return;
    align_ = a;
    dirty_ = true;
}

void Text::set_vertical_align(VAlign a) {
    if (a == vertical_align_) return;
    vertical_align_ = a;
    dirty_ = true;
}

void Text::set_wrap(bool on) {
    if (on == wrap_) return;
    wrap_ = on;
    dirty_ = true;
}

const TextLayout& Text::update_layout(const UiFrame& frame, FontLibrary& fonts) {
    if (font_id_ == -2) font_id_ = fonts.font_id(font_);
    // The rectangle is in local units, so moving or turning a label changes only to_screen and
    // keeps the layout; a new scale or size does not.
    const float ppu = frame.to_screen.uniform_scale();
    if (!dirty_ && ppu == laid_ppu_ && frame.rect == laid_rect_ &&
        fonts.generation() == laid_generation_) {
        return layout_;
    }
    TextStyle style;
    style.font = font_id_;
    style.font_size = font_size_;
    style.align = align_;
    style.vertical_align = vertical_align_;
    style.wrap = wrap_;
    style.line_spacing = line_spacing_;
    fonts.layout(text_, style, frame.rect, ppu, layout_);
    dirty_ = false;
    laid_ppu_ = ppu;
    laid_rect_ = frame.rect;
    // Read after the layout, so that a change of generation caused by this call does not force
    // another one next time.
    laid_generation_ = fonts.generation();
    ++layout_count_;
    return layout_;
}

void Text::draw(UiPainter& painter, const UiFrame& frame, UiSystem& ui) {
    FontLibrary& fonts = ui.fonts();
    // Comes before the atlas is read, because laying out may change the atlas.
    const TextLayout& l = update_layout(frame, fonts);
    const Color c = draw_color();
    if (c.a <= 0) return;
    const Texture& atlas = fonts.atlas();
    const float iw = 1.0f / static_cast<float>(atlas.width);
    const float ih = 1.0f / static_cast<float>(atlas.height);
    for (const TextLayout::Quad& q : l.quads) {
        // Atlas pixels become fractions of its size: in an atlas 512 wide, a glyph at 128 that is
        // 32 wide spans 0.25 to 0.3125.
        painter.quad(frame.to_screen, q.box, c, &atlas, static_cast<float>(q.atlas_x) * iw,
                     static_cast<float>(q.atlas_y) * ih,
                     static_cast<float>(q.atlas_x + q.atlas_w) * iw,
                     static_cast<float>(q.atlas_y + q.atlas_h) * ih);
    }
}

}  // namespace engine
