// Text layout through the glyph atlas: widths, wrapping, alignment, the atlas cache, and a
// label that lays itself out again only when something changed.

#include <gtest/gtest.h>

#include "platform/services/arabic.h"
#include "platform/ui/font.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

// Lays text out straight through a FontLibrary, without a world or widgets. googletest builds a
// new fixture for each test, so glyphs rasterised by one test are not cached in the next.
class Fonts : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::set_echo(false);
        font = fonts.font_id("");
        ASSERT_GE(font, 0) << "DejaVu Sans is needed (fonts-dejavu-core)";
        style.font = font;
        style.wrap = false;
    }
    void TearDown() override { Log::set_echo(true); }
    // Reads the shared `style`, so a test changes that first and then calls this. `ppu` is pixels
    // per unit: the rect and the resulting width stay in units while glyphs are rasterised at font
    // size times `ppu`.
    TextLayout lay(const std::string& s, Rect r = {0, 0, 1000, 100}, float ppu = 1) {
        TextLayout l;
        fonts.layout(s, style, r, ppu, l);
        return l;
    }
    FontLibrary fonts;
    int font = -1;
    TextStyle style;
};

TEST_F(Fonts, WidthGrowsWithTheStringAndGlyphsLandInTheAtlas) {
    std::uint64_t version = fonts.atlas().version;
    float last = 0;
    // Each string extends the one before, so the width has to rise at every step, even for the one
    // that adds a space.
    for (const char* s : {"W", "WA", "WAV", "WAVE", "WAVE 10"}) {
        TextLayout l = lay(s);
        EXPECT_GT(l.width, last) << s;
        last = l.width;
    }
    EXPECT_EQ(lay("WAVE 10").quads.size(), 6u);  // the space draws nothing
    EXPECT_TRUE(fonts.has_glyph(font, 'W', 24));
    // 'Z' is in none of the strings laid out so far: glyphs are rasterised on demand, not a whole
    // alphabet at a time.
    EXPECT_FALSE(fonts.has_glyph(font, 'Z', 24));
    EXPECT_GT(fonts.atlas().version, version);

    // The glyph's pixels are in the atlas where its quad points.
    TextLayout w = lay("W");
    const TextLayout::Quad& q = w.quads[0];
    int alpha = 0;
    for (int y = q.atlas_y; y < q.atlas_y + q.atlas_h; ++y) {
        for (int x = q.atlas_x; x < q.atlas_x + q.atlas_w; ++x) {
            // Four bytes a pixel with alpha last: in an atlas 256 wide, pixel (2, 1) has its alpha
            // at (256 + 2) * 4 + 3 = 1035.
            alpha +=
                fonts.atlas().rgba[(static_cast<std::size_t>(y) * fonts.atlas().width + x) * 4 + 3];
        }
    }
    EXPECT_GT(alpha, 0);

    // Laid out again, nothing new is rasterised.
    std::size_t glyphs = fonts.glyph_count();
    version = fonts.atlas().version;
    lay("WAVE 10");
    EXPECT_EQ(fonts.glyph_count(), glyphs);
    EXPECT_EQ(fonts.atlas().version, version);
}

TEST_F(Fonts, ScaleRasterisesAtTheShownSizeButKeepsTheSizeInUnits) {
    float w1 = lay("SNIPER").width;
    // At two pixels per unit the 24-unit glyphs are rasterised at 48 pixels. The width may differ
    // slightly from the first layout, hence the tolerance of 2.
    float w2 = lay("SNIPER", {0, 0, 1000, 100}, 2).width;
    EXPECT_TRUE(fonts.has_glyph(font, 'S', 48));
    EXPECT_NEAR(w1, w2, 2.0f);
}

TEST_F(Fonts, WrapsAtSpacesAndAligns) {
    style.wrap = true;
    // The right edge is at 10 + 120 = 130 and the centre at x 70. The rect is tall enough that
    // only its width forces line breaks.
    const Rect r{10, 20, 120, 300};
    TextLayout l = lay("one two three four five", r);
    EXPECT_GT(l.lines, 2);
    for (const auto& q : l.quads) {
        EXPECT_LE(q.box.xmax(), r.xmax() + 1) << "a glyph past the right edge";
        EXPECT_GE(q.box.x, r.x - 1);
    }
    EXPECT_EQ(lay("a\nb", r).lines, 2);

    // Wrapping is switched off again because `style` carries over between calls, and the alignment
    // checks want a single line.
    style.wrap = false;
    style.align = HAlign::Right;
    TextLayout right = lay("12", r);
    float xmax = 0;
    for (const auto& q : right.quads)
        xmax = std::max(xmax, q.box.xmax());
    EXPECT_NEAR(xmax, r.xmax(), 3);

    style.align = HAlign::Center;
    style.vertical_align = VAlign::Bottom;
    TextLayout mid = lay("I", r);
    ASSERT_EQ(mid.quads.size(), 1u);
    EXPECT_NEAR(mid.quads[0].box.center().x, r.center().x, 2);
    EXPECT_LT(mid.quads[0].box.y, r.y + 15);  // near the bottom edge
    EXPECT_GE(mid.quads[0].box.y, r.y - 1);
}

TEST_F(Fonts, ArabicPresentationFormsAndBrokenBytesHaveGlyphs) {
    // Four letters give three quads: the lam and the alef after it join into one ligature, U+FEFC
    // in the form that connects to the letter before.
    TextLayout l = lay(shape_arabic("\u0633\u0644\u0627\u0645"));
    EXPECT_EQ(l.quads.size(), 3u);
    EXPECT_TRUE(fonts.has_glyph(font, 0xFEFC, 24));
    EXPECT_EQ(lay("\xFF\xFE").quads.size(), 2u);  // two replacement characters
}

TEST_F(Fonts, AGrowingAtlasKeepsThePlacedGlyphs) {
    TextLayout small = lay("A");
    std::uint32_t gen = fonts.generation();
    std::string all;
    // All 94 visible ASCII characters; at size 120 they need more room than an atlas 256 high
    // offers.
    for (char c = '!'; c <= '~'; ++c)
        all += c;
    style.font_size = 120;
    lay(all);
    EXPECT_GT(fonts.atlas().height, 256);
    // An unchanged generation goes with unchanged glyph positions, so quads laid out before the
    // growth still point at the right pixels.
    EXPECT_EQ(fonts.generation(), gen);
    style.font_size = 24;
    TextLayout again = lay("A");
    EXPECT_EQ(again.quads[0].atlas_x, small.quads[0].atlas_x);
    EXPECT_EQ(again.quads[0].atlas_y, small.quads[0].atlas_y);
}

TEST_F(Fonts, AMissingFontIsLoggedAndDrawsNothing) {
    Log::clear();
    int id = fonts.font_id("NoSuchFont");
    EXPECT_EQ(id, -1);
    EXPECT_EQ(fonts.font_id("../../etc/passwd"), -1);
    EXPECT_TRUE(Log::contains("font \"NoSuchFont\" not found"));
    // An id of -1 may be laid out with: it gives no quads.
    style.font = id;
    EXPECT_TRUE(lay("x").quads.empty());
}

class Labels : public UiTest {};

TEST_F(Labels, LayOutAgainOnlyWhenSomethingChanged) {
    GameObject& c = canvas();
    Text& t = *widget(c, "Kills", {640, 400}, {300, 60}).add_component<Text>();
    t.set_text("12");
    frames(5);
    EXPECT_EQ(t.layout_count(), 1);
    const std::size_t glyph_vertices = overlay_canvas().vertices().size();
    // Two glyphs of four vertices each. They share the atlas texture, so one batch holds them
    // both.
    EXPECT_EQ(glyph_vertices, 8u);
    ASSERT_EQ(overlay_canvas().batches().size(), 1u);
    EXPECT_EQ(overlay_canvas().batches()[0].texture, &ui.fonts().atlas());

    t.set_text("12");
    frames(2);
    EXPECT_EQ(t.layout_count(), 1);
    t.set_text("13");
    frames(2);
    EXPECT_EQ(t.layout_count(), 2);
    t.color = Color::red();  // colour alone needs no layout
    frames(1);
    EXPECT_EQ(t.layout_count(), 2);
    EXPECT_EQ(overlay_canvas().vertices()[0].r, 1.0f);
    EXPECT_EQ(overlay_canvas().vertices()[0].g, 0.0f);
    // The count is a running total, so the new screen size adds exactly one layout and the new
    // font size below adds one more.
    Screen::width = 2560;
    Screen::height = 1600;
    frames(1);
    EXPECT_EQ(t.layout_count(), 3);
    t.set_font_size(40);
    frames(1);
    EXPECT_EQ(t.layout_count(), 4);
}

}  // namespace
}  // namespace uitest
