#pragma once
// A text label: UTF-8 text in a TrueType font, sized in units, aligned in its rectangle and
// wrapped at spaces. The layout is redone only when the text, its style, its rectangle, the
// screen scale or the glyph atlas changes; steady frames only copy glyph boxes. Arabic
// text is shown as given, so shape it first (platform/services/arabic.h).
// Labels take no touches unless `raycast_target` is set.

#include <string>
#include <string_view>

#include "platform/ui/font.h"
#include "platform/ui/graphic.h"

namespace engine {

class Text : public Graphic {
  public:
    Text() { raycast_target = false; }
    static void reflect(Reflect<Text>& r);

    const std::string& text() const { return text_; }
    void set_text(std::string_view s);
    const std::string& font() const { return font_; }
    void set_font(std::string_view name);
    float font_size() const { return font_size_; }
    void set_font_size(float units);
    HAlign align() const { return align_; }
    void set_align(HAlign a);
    VAlign vertical_align() const { return vertical_align_; }
    void set_vertical_align(VAlign a);
    bool wrap() const { return wrap_; }
    void set_wrap(bool on);

    // Brings the layout up to date for `frame` and returns it (drawing calls it too).
    const TextLayout& update_layout(const UiFrame& frame, FontLibrary& fonts);
    const TextLayout& layout() const { return layout_; }
    // How many times the text has been laid out (a cache check for tools and tests).
    int layout_count() const { return layout_count_; }

    void draw(UiPainter& painter, const UiFrame& frame, UiSystem& ui) override;

  private:
    std::string text_;
    std::string font_;
    float font_size_ = 24;
    HAlign align_ = HAlign::Left;
    VAlign vertical_align_ = VAlign::Top;
    bool wrap_ = true;
    float line_spacing_ = 1;

    bool dirty_ = true;
    int font_id_ = -2;  // -2: not looked up yet
    float laid_ppu_ = 0;
    Rect laid_rect_;
    std::uint32_t laid_generation_ = 0;
    TextLayout layout_;
    int layout_count_ = 0;
};

}  // namespace engine
