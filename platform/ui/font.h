#pragma once
// Fonts (TrueType through stb_truetype) and the one glyph atlas every text shares. Glyphs
// are rasterised on first use at the pixel size they show at and packed in rows; the atlas
// grows downwards (so packed glyphs keep their place) and, when full, starts over with a
// new generation, which tells the texts to lay themselves out again.
//
// Fonts are found by name: content/fonts/NAME.ttf, then the system's DejaVu folder. The
// default is DejaVu Sans, which also carries the Arabic presentation forms.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/canvas.h"
#include "platform/ui/ui_geometry.h"
#include "platform/ui/ui_types.h"

namespace engine {

struct Glyph {
    int atlas_x = 0, atlas_y = 0, width = 0, height = 0;  // atlas pixels; 0 size: blank
    int offset_x = 0, offset_y = 0;                       // box from the pen, y down
    float advance = 0;                                    // pixels
};

struct TextStyle {
    int font = 0;
    float font_size = 24;  // units (the em size)
    HAlign align = HAlign::Left;
    VAlign vertical_align = VAlign::Top;
    bool wrap = true;  // break lines at spaces to fit the width
    float line_spacing = 1;
};

// A laid-out text: glyph boxes in the text's local units, with their atlas pixels.
struct TextLayout {
    struct Quad {
        Rect box;
        int atlas_x, atlas_y, atlas_w, atlas_h;
    };
    std::vector<Quad> quads;
    float width = 0;   // the widest line, units
    float height = 0;  // all lines, units
    int lines = 0;
};

class FontLibrary {
  public:
    static constexpr int kAtlasWidth = 1024;
    static constexpr int kAtlasMaxHeight = 4096;
    static constexpr const char* kDefaultFont = "DejaVuSans";

    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    void set_content_dir(std::string dir) { content_dir_ = std::move(dir); }
    // The font's id, loaded on first use (empty name: the default); -1 when it cannot be
    // read (logged once).
    int font_id(std::string_view name);

    const Texture& atlas() const { return atlas_; }
    std::uint32_t generation() const { return generation_; }
    std::size_t glyph_count() const { return glyphs_.size(); }
    // True when the glyph of `cp` at `pixel_size` is already in the atlas.
    bool has_glyph(int font, char32_t cp, int pixel_size) const;

    // Lays out `text` inside `rect` (local units) drawn at `pixels_per_unit`. Glyph boxes
    // sit on whole pixels. Output storage is reused.
    void layout(std::string_view text, const TextStyle& style, const Rect& rect,
                float pixels_per_unit, TextLayout& out);

  private:
    struct Font;
    const Glyph& glyph(int font, char32_t cp, int pixel_size);
    bool pack(int w, int h, int& x, int& y);
    void clear_atlas();
    void layout_once(std::string_view text, const TextStyle& style, const Rect& rect, float ppu,
                     TextLayout& out);

    std::string content_dir_ = "content";
    std::vector<std::unique_ptr<Font>> fonts_;
    std::unordered_map<std::string, int> font_ids_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    Texture atlas_;
    std::uint32_t generation_ = 1;
    int row_x_ = 0, row_y_ = 0, row_h_ = 0;
    std::vector<unsigned char> bitmap_;  // rasteriser scratch
    struct Item {
        const Glyph* g;
        char32_t cp;
        float x;  // pen position on its line, pixels
    };
    std::vector<Item> items_;  // layout scratch
    std::vector<std::size_t> line_starts_;
};

}  // namespace engine
