/*
 * Loads TrueType fonts, rasterises their glyphs into one shared atlas and turns text into
 * positioned quads. layout runs layout_once, which asks glyph for each character; a glyph not yet
 * cached is drawn and given a place by pack. When there is no room, clear_atlas drops everything
 * and raises generation_, which makes a running layout start again and tells holders of older
 * quads that their atlas coordinates are void. The scratch vectors are shared by all calls, so
 * layouts on one library must not overlap.
 */
#include "platform/ui/font.h"

#include <stb_truetype.h>

#include <cmath>

#include "platform/files/file_reader.h"
#include "platform/scene/log.h"
#include "platform/ui/sprites.h"
#include "platform/ui/utf8.h"

namespace engine {

// stb_truetype keeps a pointer into the font bytes rather than a copy, so data must stay unchanged
// for as long as info is used.
struct FontLibrary::Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, line_gap = 0;  // font units
};

namespace {
// Doubles as needed, 256, 512, 1024 and so on, which lands exactly on kAtlasMaxHeight.
constexpr int kAtlasStartHeight = 256;
constexpr int kMaxPixelSize = 512;
const char* const kSystemFontDir = "/usr/share/fonts/truetype/dejavu/";

// A font that is not there is looked for in the next place; one that is there and cannot be
// read (a folder by that name, a file too large) is said so.
bool read_font(const std::string& path, std::vector<unsigned char>& out) {
    std::string why;
    if (!read_file(path, FileKind::Font, out, why)) {
        if (why.find("cannot open") == std::string::npos) Log::error("font: " + why);
        return false;
    }
    return !out.empty();
}

// The code point takes the low 32 bits, the pixel size the next 16 and the font the top 16: font
// 1, size 24, 'A' gives 0x0001001800000041. Sizes up to kMaxPixelSize fit their field.
std::uint64_t glyph_key(int font, char32_t cp, int px) {
    return (static_cast<std::uint64_t>(font) << 48) | (static_cast<std::uint64_t>(px) << 32) |
           static_cast<std::uint64_t>(cp);
}
}  // namespace

FontLibrary::FontLibrary() {
    atlas_.name = "glyph_atlas";
    atlas_.width = kAtlasWidth;
    atlas_.height = kAtlasStartHeight;
    atlas_.rgba.assign(static_cast<std::size_t>(kAtlasWidth) * kAtlasStartHeight * 4, 0);
    row_x_ = row_y_ = 1;
    items_.reserve(256);
    line_starts_.reserve(16);
}

// Defined here, where Font is complete, because destroying the unique_ptr<Font> elements needs its
// full type.
FontLibrary::~FontLibrary() = default;

// Failures are cached as -1 as well, so a missing font is searched for and logged once per name.
// The name is checked before it becomes part of a path.
int FontLibrary::font_id(std::string_view name) {
    if (name.empty()) name = kDefaultFont;
    std::string key(name);
    if (auto it = font_ids_.find(key); it != font_ids_.end()) return it->second;
    int id = -1;
    if (SpriteLibrary::valid_name(name)) {
        auto font = std::make_unique<Font>();
        for (const std::string& path : {content_dir_ + "/fonts/" + key + ".ttf",
                                        std::string(kSystemFontDir) + key + ".ttf"}) {
            if (!read_font(path, font->data)) continue;
            int offset = stbtt_GetFontOffsetForIndex(font->data.data(), 0);
            // A file that is read but does not parse is logged, and the search goes on to the next
            // folder.
            if (offset >= 0 && stbtt_InitFont(&font->info, font->data.data(), offset)) {
                stbtt_GetFontVMetrics(&font->info, &font->ascent, &font->descent, &font->line_gap);
                // The id is the index in fonts_, and fonts are not removed, so an id stays good
                // for the library's lifetime.
                id = static_cast<int>(fonts_.size());
                fonts_.push_back(std::move(font));
                break;
            }
            Log::error("font \"" + key + "\": " + path + " is not a TrueType font");
        }
    }
    if (id < 0) Log::error("font " + quote_for_log(key) + " not found; its texts stay empty");
    font_ids_.emplace(std::move(key), id);
    return id;
}

bool FontLibrary::has_glyph(int font, char32_t cp, int pixel_size) const {
    return glyphs_.count(glyph_key(font, cp, pixel_size)) != 0;
}

// Invalidates every Glyph reference and pointer handed out so far. The atlas keeps the height it
// has grown to.
void FontLibrary::clear_atlas() {
    glyphs_.clear();
    std::fill(atlas_.rgba.begin(), atlas_.rgba.end(), 0);
    row_x_ = row_y_ = 1;
    row_h_ = 0;
    ++generation_;
    ++atlas_.version;
}

// Fills rows left to right with a one-pixel gap around glyphs, so neighbours do not touch. In an
// empty atlas a 10 by 14 glyph goes to (1, 1), the next one starts at x = 12, and if nothing
// taller joins the row, the following row starts at y = 16.
bool FontLibrary::pack(int w, int h, int& x, int& y) {
    // Too big even for an empty atlas at full height; refused before the row position moves.
    if (w + 2 > kAtlasWidth || h + 2 > kAtlasMaxHeight) return false;
    if (row_x_ + w + 1 > kAtlasWidth) {
        row_y_ += row_h_ + 1;
        row_x_ = 1;
        row_h_ = 0;
    }
    if (row_y_ + h + 1 > atlas_.height) {
        int nh = atlas_.height;
        while (row_y_ + h + 1 > nh && nh < kAtlasMaxHeight)
            nh *= 2;
        // Full at the maximum height. The row position may already have moved on, which is fine
        // because glyph answers a failure with clear_atlas, and that resets it.
        if (row_y_ + h + 1 > nh) return false;
        // Rows run top to bottom, so growing keeps every packed glyph where it was.
        atlas_.rgba.resize(static_cast<std::size_t>(kAtlasWidth) * static_cast<std::size_t>(nh) * 4,
                           0);
        atlas_.height = nh;
    }
    x = row_x_;
    y = row_y_;
    row_x_ += w + 1;
    row_h_ = std::max(row_h_, h);
    return true;
}

// The font must be a valid index; layout_once checks it. The reference points into an
// unordered_map, whose elements stay put when others are added, so it holds until clear_atlas.
const Glyph& FontLibrary::glyph(int font, char32_t cp, int px) {
    std::uint64_t key = glyph_key(font, cp, px);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Font& f = *fonts_[static_cast<std::size_t>(font)];
    float scale = stbtt_ScaleForMappingEmToPixels(&f.info, static_cast<float>(px));
    // A character the font lacks gives index 0, the font's missing-glyph shape, so it is drawn as
    // that.
    int gi = stbtt_FindGlyphIndex(&f.info, static_cast<int>(cp));
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&f.info, gi, &adv, &lsb);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&f.info, gi, scale, scale, &x0, &y0, &x1, &y1);
    Glyph g;
    g.advance = static_cast<float>(adv) * scale;
    g.offset_x = x0;
    g.offset_y = y0;
    int w = x1 - x0, h = y1 - y0;
    // Characters without an outline, such as a space, skip the atlas but are still cached for
    // their advance.
    if (w > 0 && h > 0) {
        int ax = 0, ay = 0;
        if (!pack(w, h, ax, ay)) {
            clear_atlas();
            if (!pack(w, h, ax, ay)) {
                Log::warning("glyph too large for the atlas; drawn blank");
                // The glyph keeps its advance but has zero size, so the text leaves a gap. It is
                // cached like this, which avoids a new attempt, and another cleared atlas, at each
                // use.
                w = h = 0;
            }
        }
        if (w > 0) {
            bitmap_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
            stbtt_MakeGlyphBitmap(&f.info, bitmap_.data(), w, h, w, scale, scale, gi);
            for (int row = 0; row < h; ++row) {
                std::uint8_t* dst = &atlas_.rgba[(static_cast<std::size_t>(ay + row) * kAtlasWidth +
                                                  static_cast<std::size_t>(ax)) *
                                                 4];
                const unsigned char* src =
                    &bitmap_[static_cast<std::size_t>(row) * static_cast<std::size_t>(w)];
                for (int col = 0; col < w; ++col) {
                    // White with the coverage in alpha, so the text colour can be supplied when
                    // the quad is drawn.
                    dst[col * 4 + 0] = dst[col * 4 + 1] = dst[col * 4 + 2] = 255;
                    dst[col * 4 + 3] = src[col];
                }
            }
            ++atlas_.version;
            g.atlas_x = ax;
            g.atlas_y = ay;
            g.width = w;
            g.height = h;
        }
    }
    // Inserted last, because clear_atlas above may have emptied the map.
    return glyphs_.emplace(key, g).first->second;
}

void FontLibrary::layout(std::string_view text, const TextStyle& style, const Rect& rect,
                         float pixels_per_unit, TextLayout& out) {
    // A glyph that fills the atlas starts it over, which drops the glyphs already placed:
    // lay out again on the fresh atlas.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::uint32_t gen = generation_;
        layout_once(text, style, rect, pixels_per_unit, out);
        if (gen == generation_) return;
    }
    // Both passes started the atlas over, so an empty layout is returned rather than quads
    // pointing at replaced pixels.
    out.quads.clear();
    out.width = out.height = 0;
    out.lines = 0;
}

// Works in two stages: the first walks the text, placing each character on its line in pixels and
// choosing the breaks; the second aligns the finished lines and emits quads in local units.
// Alignment has to wait because a line's width is unknown until it is broken.
void FontLibrary::layout_once(std::string_view text, const TextStyle& style, const Rect& rect,
                              float ppu, TextLayout& out) {
    out.quads.clear();
    out.width = out.height = 0;
    out.lines = 0;
    if (style.font < 0 || style.font >= static_cast<int>(fonts_.size()) || ppu <= 0) return;
    const Font& f = *fonts_[static_cast<std::size_t>(style.font)];
    // Rounded to a whole pixel size so that nearby sizes share atlas glyphs: size 22 at 1.5 pixels
    // per unit gives 33.
    const int px =
        std::clamp(static_cast<int>(std::lround(style.font_size * ppu)), 1, kMaxPixelSize);
    const float scale = stbtt_ScaleForMappingEmToPixels(&f.info, static_cast<float>(px));
    const float ascent = static_cast<float>(f.ascent) * scale;
    // The descent is negative in TrueType metrics, so subtracting it adds the part below the
    // baseline.
    const float line_h =
        static_cast<float>(f.ascent - f.descent + f.line_gap) * scale * style.line_spacing;
    const float max_w = rect.w * ppu;
    const std::uint32_t gen = generation_;

    items_.clear();
    line_starts_.clear();
    line_starts_.push_back(0);
    float pen = 0;
    std::size_t last_space = SIZE_MAX;
    char32_t prev = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = utf8::next(text, i);
        // Skipped so that "\r\n" makes one line break.
        if (cp == '\r') continue;
        if (cp == '\n') {
            line_starts_.push_back(items_.size());
            pen = 0;
            last_space = SIZE_MAX;
            // No kerning between the last character of one line and the first of the next.
            prev = 0;
            continue;
        }
        const Glyph* g = &glyph(style.font, cp, px);
        // The atlas was started over, so the pointers already in items_ dangle. quads is still
        // empty here, and layout sees the new generation and tries again.
        if (generation_ != gen) return;
        if (prev) {
            pen += static_cast<float>(stbtt_GetCodepointKernAdvance(&f.info, static_cast<int>(prev),
                                                                    static_cast<int>(cp))) *
                   scale;
        }
        const std::size_t line_start = line_starts_.back();
        // Spaces may hang past the edge, and a line's first character stays even when it is too
        // wide, so a narrow rectangle cannot produce empty lines. The half pixel absorbs rounding.
        if (style.wrap && max_w > 0 && cp != ' ' && items_.size() > line_start &&
            pen + g->advance > max_w + 0.5f) {
            // Moves the word after the last space to the new line, or breaks before this character
            // if there is no such word. For "ab cd" with advances of 10 and a width of 45, 'd'
            // would end at 50: the break falls at 'c', x = 30, so 'c' moves to 0 and 'd' lands at
            // 10.
            std::size_t start = items_.size();
            if (last_space != SIZE_MAX && last_space + 1 < items_.size()) start = last_space + 1;
            float shift = start < items_.size() ? items_[start].x : pen;
            for (std::size_t k = start; k < items_.size(); ++k)
                items_[k].x -= shift;
            pen -= shift;
            line_starts_.push_back(start);
            last_space = SIZE_MAX;
        }
        if (cp == ' ') last_space = items_.size();
        items_.push_back({g, cp, pen});
        pen += g->advance;
        prev = cp;
    }

    // Even an empty text has one line, so its height is one line height, not zero.
    const std::size_t lines = line_starts_.size();
    const float total_h = static_cast<float>(lines) * line_h;
    const float box_h = rect.h * ppu;
    float top = 0;
    // Negative when the text is taller than the box, so it overflows equally at top and bottom: a
    // box of 30 and a text of 40 give -5.
    if (style.vertical_align == VAlign::Middle) top = (box_h - total_h) * 0.5f;
    if (style.vertical_align == VAlign::Bottom) top = box_h - total_h;
    float widest = 0;
    for (std::size_t l = 0; l < lines; ++l) {
        std::size_t b = line_starts_[l];
        std::size_t e = l + 1 < lines ? line_starts_[l + 1] : items_.size();
        float w = 0;
        for (std::size_t k = b; k < e; ++k) {
            // Spaces do not set the width, so those at a line's end do not shift centred or
            // right-aligned text.
            if (items_[k].cp != ' ') w = items_[k].x + items_[k].g->advance;
        }
        widest = std::max(widest, w);
        float left = 0;
        if (style.align == HAlign::Center) left = (max_w - w) * 0.5f;
        if (style.align == HAlign::Right) left = max_w - w;
        // Baseline and pen are rounded before the whole-pixel glyph offsets are added, which keeps
        // the boxes on the pixel grid relative to the rectangle.
        const float baseline = std::round(top + ascent + static_cast<float>(l) * line_h);
        for (std::size_t k = b; k < e; ++k) {
            const Glyph& g = *items_[k].g;
            if (g.width == 0) continue;
            float gx = std::round(left + items_[k].x) + static_cast<float>(g.offset_x);
            float gy = baseline + static_cast<float>(g.offset_y);  // top edge, y down
            float w_u = static_cast<float>(g.width) / ppu, h_u = static_cast<float>(g.height) / ppu;
            // Flips from y down in pixels to y up in units. With ymax 100, 2 pixels per unit, gy
            // 10 and a glyph 20 pixels high, the top is at 95 and the box's y is 85.
            float top_u = rect.ymax() - gy / ppu;
            out.quads.push_back({{rect.x + gx / ppu, top_u - h_u, w_u, h_u},
                                 g.atlas_x,
                                 g.atlas_y,
                                 g.width,
                                 g.height});
        }
    }
    out.width = widest / ppu;
    out.height = total_h / ppu;
    out.lines = static_cast<int>(lines);
}

}  // namespace engine
