// Where widgets land on screen: anchors, pivots, the canvas scaler at two screen sizes,
// rotation and scale, and what the draw pass writes into the overlay canvas.

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <filesystem>

#include "platform/render/canvas.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

// Builds small widget trees in code or from scene text and compares the pixels they land on with
// numbers worked out by hand. The scaler, name and sprite library tests call their subject
// directly, while the Layout tests share the fixture's world, ui and overlay canvas. Rects can be
// read as soon as a widget or the Screen size changes, but vertices and batches hold only what the
// last frame painted, so those checks run frames() first. Rects measure y up from the bottom of
// the screen, whereas overlay vertices measure it down from the top.
void expect_rect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.w, w, 1e-3f);
    EXPECT_NEAR(r.h, h, 1e-3f);
}

// The two ratios blend as a geometric mean, not an average. For 1920x1080 the width gives 1920 /
// 1280 = 1.5 and the height 1080 / 800 = 1.35, so halfway is sqrt(1.5 * 1.35), about 1.423, where
// a plain average would give 1.425.
TEST(CanvasScaler, MatchesWidthAndHeightHalfway) {
    const Vec2 ref{1280, 800};
    EXPECT_FLOAT_EQ(canvas_scale_factor(1280, 800, ref, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(canvas_scale_factor(2560, 1600, ref, 0.5f), 2.0f);
    EXPECT_NEAR(canvas_scale_factor(1920, 1080, ref, 0.5f), std::sqrt(1.5f * 1.35f), 1e-5f);
    EXPECT_NEAR(canvas_scale_factor(1920, 1080, ref, 0.0f), 1.5f, 1e-5f);   // width only
    EXPECT_NEAR(canvas_scale_factor(1920, 1080, ref, 1.0f), 1.35f, 1e-5f);  // height only
    // A zero width must not yield a scale of 0, because sizes in canvas units come from dividing
    // by the scale.
    EXPECT_FLOAT_EQ(canvas_scale_factor(0, 800, ref, 0.5f), 1.0f);          // no window yet
}

// By the screen's shape (a canvas's default) the whole reference canvas fits the screen.
TEST(CanvasScaler, ByShapeKeepsTheReferenceCanvasInside) {
    const Vec2 ref{1280, 800};
    struct Case {
        int w, h;
        float scale;
    };
    // Each expected scale is the smaller of w / 1280 and h / 800. For 1600x1200 that is min(1.25,
    // 1.5) = 1.25, and for 800x800 it is min(0.625, 1) = 0.625.
    const Case cases[] = {
        {1280, 800, 1.0f},   {2560, 1600, 2.0f}, {1920, 1080, 1.35f}, {2560, 1080, 1.35f},
        {1600, 1200, 1.25f}, {1024, 576, 0.72f}, {1366, 768, 0.96f},  {800, 800, 0.625f},
    };
    for (const Case& c : cases) {
        const float s = canvas_scale_factor(c.w, c.h, ref, kMatchByShape);
        EXPECT_NEAR(s, c.scale, 1e-5f) << c.w << "x" << c.h;
        // Screen pixels divided by the scale give the canvas size in its own units, which may
        // exceed the reference on one axis but not fall short on either: 800x800 gives 1280 by
        // 1280. The slack absorbs float rounding.
        EXPECT_GE(static_cast<float>(c.w) / s, ref.x - 1e-2f) << c.w << "x" << c.h;
        EXPECT_GE(static_cast<float>(c.h) / s, ref.y - 1e-2f) << c.w << "x" << c.h;
    }
}

class Layout : public UiTest {};

TEST_F(Layout, CornerAnchoredAndStretchedRectsFollowTheScreen) {
    GameObject& c = canvas();
    // Anchor and pivot both end up at the top-right corner, so the offset of -10 puts the button's
    // own corner at (1270, 790) and its lower left at (1170, 740).
    GameObject& pause = widget(c, "Pause", {-10, -10}, {100, 50}, {1, 1});
    pause.get_component<RectTransform>()->pivot = {1, 1};
    GameObject& bar = widget(c, "Bar", {0, 0}, {-20, -20});
    auto* bar_rt = bar.get_component<RectTransform>();
    // With the anchors spread apart, size is added to the span between them: 1280 - 20 = 1260 wide
    // and 800 - 20 = 780 high, which leaves 10 on every side.
    bar_rt->anchor_min = {0, 0};
    bar_rt->anchor_max = {1, 1};
    GameObject& bottom = widget(c, "Bottom", {0, 30}, {200, 40}, {0.5f, 0});
    // A child centred in the top-right button.
    GameObject& icon = widget(pause, "Icon", {0, 0}, {20, 20}, {0.5f, 0.5f});

    auto* prt = pause.get_component<RectTransform>();
    expect_rect(prt->screen_rect(), 1170, 740, 100, 50);
    expect_rect(bar_rt->screen_rect(), 10, 10, 1260, 780);
    expect_rect(bottom.get_component<RectTransform>()->screen_rect(), 540, 10, 200, 40);
    expect_rect(icon.get_component<RectTransform>()->screen_rect(), 1210, 755, 20, 20);

    // No frame runs between this change and the checks, so screen_rect() has to work from the
    // current Screen size and not from a layout kept from before.
    Screen::width = 2560;
    Screen::height = 1600;  // twice as many pixels: everything doubles
    expect_rect(prt->screen_rect(), 2340, 1480, 200, 100);
    expect_rect(bar_rt->screen_rect(), 20, 20, 2520, 1560);
    expect_rect(icon.get_component<RectTransform>()->screen_rect(), 2420, 1510, 40, 40);

    Screen::width = 1920;
    Screen::height = 1080;  // a wider screen: the height decides, the corner stays in the corner
    const float s = 1.35f;
    Rect r = prt->screen_rect();
    EXPECT_NEAR(r.xmax(), 1920 - 10 * s, 1e-2f);
    EXPECT_NEAR(r.ymax(), 1080 - 10 * s, 1e-2f);
    EXPECT_NEAR(r.w, 100 * s, 1e-2f);
    expect_rect(bar_rt->screen_rect(), 10 * s, 10 * s, 1920 - 20 * s, 1080 - 20 * s);
    Rect b = bottom.get_component<RectTransform>()->screen_rect();
    EXPECT_NEAR(b.center().x, 960, 1e-2f);
    // The bottom edge sits 30 - 40 / 2 = 10 units up, which is 13.5 pixels at this scale.
    EXPECT_NEAR(b.y, 10 * s, 1e-2f);
}

TEST_F(Layout, TransformRotationAndScaleTurnAroundThePivot) {
    GameObject& c = canvas();
    GameObject& knob = widget(c, "Knob", {640, 400}, {100, 20});
    knob.transform().set_local_euler_angles({0, 0, 90});
    // A turned widget reports the upright box around it: the 100 by 20 knob becomes 20 by 100,
    // still centred on (640, 400).
    expect_rect(knob.get_component<RectTransform>()->screen_rect(), 630, 350, 20, 100);
    GameObject& tip = widget(knob, "Tip", {40, 0}, {10, 10}, {0.5f, 0.5f});
    // 40 units along the knob's own x, which now points up the screen.
    Rect t = tip.get_component<RectTransform>()->screen_rect();
    EXPECT_NEAR(t.center().x, 640, 1e-3f);
    EXPECT_NEAR(t.center().y, 440, 1e-3f);

    // The turn is undone first so that the scale is checked alone: 100 * 2 = 200 wide and 20 * 0.5
    // = 10 high around the same centre.
    knob.transform().set_local_euler_angles({0, 0, 0});
    knob.transform().set_local_scale({2, 0.5f, 1});
    expect_rect(knob.get_component<RectTransform>()->screen_rect(), 540, 395, 200, 10);
}

TEST_F(Layout, DrawingFillsTheOverlayInOrderWithATopLeftOrigin) {
    GameObject& back = canvas("Back", 0);
    GameObject& front = canvas("Front", 1);
    // Made before the widgets of the back canvas but expected last in the vertices, so sort_order
    // decides and not the order of creation.
    Image& top = image(front, "Top", {100, 700}, {20, 10});  // near the screen's top
    top.color = Color::red();
    Image& bottom = image(back, "Bottom", {100, 100}, {20, 10});
    bottom.color = {0, 1, 0, 1};
    Image& child = image(bottom.game_object(), "Child", {0, 0}, {4, 4});
    child.color = {0, 0, 1, 1};
    Image& hidden = image(back, "Hidden", {500, 500}, {50, 50});
    hidden.game_object().set_active(false);
    frames(1);

    const auto& v = overlay_canvas().vertices();
    ASSERT_EQ(v.size(), 12u);  // three quads: the hidden one is not drawn
    // Back canvas first, the parent under its child, then the front canvas.
    EXPECT_EQ(v[0].g, 1.0f);
    // Each quad takes four vertices, so 0, 4 and 8 are the first corners of the three quads, and
    // v[10] is the corner opposite v[8].
    EXPECT_EQ(v[4].b, 1.0f);
    EXPECT_EQ(v[8].r, 1.0f);
    // The top quad's first vertex is its top-left corner: 90 px from the left and
    // 800 - 705 = 95 px from the top.
    EXPECT_FLOAT_EQ(v[8].x, 90);
    EXPECT_FLOAT_EQ(v[8].y, 95);
    EXPECT_FLOAT_EQ(v[10].x, 110);
    EXPECT_FLOAT_EQ(v[10].y, 105);
    ASSERT_EQ(overlay_canvas().batches().size(), 1u);  // untextured: one batch
    EXPECT_EQ(overlay_canvas().batches()[0].texture, nullptr);
    EXPECT_EQ(ui.drawn_graphic_count(), 3u);

    // Each frame starts over.
    frames(1);
    // If the overlay were not cleared between frames, this would be 24.
    EXPECT_EQ(overlay_canvas().vertices().size(), 12u);
}

TEST_F(Layout, AMaskClipsWhatItsChildrenDraw) {
    GameObject& c = canvas();
    GameObject& view = widget(c, "View", {200, 200}, {100, 100});  // 150..250 both ways
    view.add_component<RectMask>();
    // Centred at (200, 200) on screen, it spans x 100 to 300 and is cut to 150 to 250. The cut
    // edges lie at 50 / 200 = 0.25 and 150 / 200 = 0.75 of its width, which gives the u values
    // below.
    image(view, "Wide", {50, 50}, {200, 20});  // sticks out 50 on each side
    image(view, "Outside", {50, 300}, {20, 20});
    frames(1);
    const auto& v = overlay_canvas().vertices();
    // Only the cut image is left: the view has no graphic of its own, and "Outside" covers y 440
    // to 460, wholly beyond the mask.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].x, 150);
    EXPECT_FLOAT_EQ(v[2].x, 250);
    EXPECT_FLOAT_EQ(v[0].u, 0.25f);  // texture coordinates follow the cut
    EXPECT_FLOAT_EQ(v[2].u, 0.75f);
}

TEST_F(Layout, SceneFileFieldsReadAndWriteBack) {
    // Enum fields are given both ways here, by word ("align": "right") and by number
    // ("vertical_align": 2, which must read as Bottom).
    world.scenes().add_scene_source("hud", R"({"objects": [
      {"name": "Hud", "components": [{"type": "UiCanvas", "sort_order": 3, "match": 1}],
       "children": [{"name": "Health", "components": [
         {"type": "RectTransform", "anchor_min": [0, 1], "anchor_max": [0, 1], "pivot": [0, 1],
          "anchored_position": [20, -20], "size": [300, 30]},
         {"type": "Image", "sprite": "hud/health_blue", "color": "#ffffff80", "image_type": "filled",
          "fill_method": "horizontal", "fill_amount": 0.8, "fill_origin": 0,
          "raycast_target": false}]},
        {"name": "Kills", "components": [{"type": "RectTransform"},
         {"type": "Text", "text": "12", "font_size": 30, "align": "right", "vertical_align": 2,
          "wrap": false}]}]}]})");
    ASSERT_TRUE(world.scenes().load_now("hud")) << Log::last(1).front();
    auto* canvas_c = world.find("Hud")->get_component<UiCanvas>();
    EXPECT_EQ(canvas_c->sort_order, 3);
    auto* img = world.find("Hud/Health")->get_component<Image>();
    EXPECT_EQ(img->sprite(), "hud/health_blue");
    EXPECT_EQ(img->image_type, ImageType::Filled);
    EXPECT_EQ(img->fill_method, FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(img->fill_amount, 0.8f);
    EXPECT_FALSE(img->raycast_target);
    auto* text = world.find("Hud/Kills")->get_component<Text>();
    EXPECT_EQ(text->align(), HAlign::Right);
    EXPECT_EQ(text->vertical_align(), VAlign::Bottom);
    EXPECT_FALSE(text->wrap());

    json out;
    // Writing goes through the field's own type description and must give the word back, not the
    // number.
    img->type().field("fill_method")->write(*img, out);
    EXPECT_EQ(out, "horizontal");

    // A missing picture is logged once and the bar draws in its plain colour.
    frames(2);
    EXPECT_EQ(Log::count("sprite \"hud/health_blue\""), 1u);
    EXPECT_FALSE(overlay_canvas().vertices().empty());

    world.scenes().add_scene_source("bad", R"({"objects": [{"name": "C", "components": [
        {"type": "Text", "align": "middle"}]}]})");
    // An unknown enum word fails the whole load, and the log has to name the component and field
    // and list the accepted words.
    EXPECT_FALSE(world.scenes().load_now("bad"));
    EXPECT_TRUE(Log::contains("Text.align"));
    EXPECT_TRUE(Log::contains("\"left\" \"center\" \"right\""));
}

TEST_F(Layout, SpritesLoadFromThePicturesFolderAndButtonsTintThem) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / "ui_sprites" / "pictures" / "hud";
    fs::create_directories(dir);
    const std::uint8_t px[2 * 2 * 4] = {255, 0, 0,   255, 0, 255, 0, 255,
                                        0,   0, 255, 255, 9, 9,   9, 128};
    // The last argument is the row stride in bytes: 2 pixels of 4 bytes each.
    ASSERT_TRUE(stbi_write_png((dir / "fire.png").c_str(), 2, 2, 4, px, 8));
    // The content directory is the parent of "pictures", so the sprite name "hud/fire" resolves to
    // pictures/hud/fire.png beneath it.
    world.scenes().set_content_dir((dir.parent_path().parent_path()).string());

    GameObject& c = canvas();
    Button& fire = button(c, "Fire", {1100, 200}, {160, 160});
    fire.game_object().get_component<Image>()->set_sprite("hud/fire");
    frames(1);
    const Texture* tex = fire.game_object().get_component<Image>()->texture();
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width, 2);
    // Byte 15 is the alpha of the fourth pixel (3 * 4 + 3), so this shows that partial alpha
    // survives loading.
    EXPECT_EQ(tex->rgba[15], 128);
    ASSERT_EQ(overlay_canvas().batches().size(), 1u);
    EXPECT_EQ(overlay_canvas().batches()[0].texture, tex);
    EXPECT_FLOAT_EQ(overlay_canvas().vertices()[0].r, 1.0f);  // normal colour

    script().press({1100, 200});
    frames(1);
    EXPECT_FLOAT_EQ(overlay_canvas().vertices()[0].r, fire.pressed_color.r);
    // The finger is still down here, so the disabled colour has to win over the pressed one.
    fire.interactable = false;
    frames(1);
    EXPECT_FLOAT_EQ(overlay_canvas().vertices()[0].a, fire.disabled_color.a);
}

TEST(SpriteNames, OnlyPlainRelativeNamesReachTheDisk) {
    for (const char* ok : {"health", "hud/health_red", "Btn-1.v2", "a b"}) {
        EXPECT_TRUE(SpriteLibrary::valid_name(ok)) << ok;
    }
    // Each entry breaks one rule: a name needs at least one part, no part may be missing or be "."
    // or "..", and a leading slash, a backslash or a colon is refused. Dots and spaces within a
    // part are fine, as "Btn-1.v2" and "a b" show.
    for (const char* bad :
         {"", "../prefs", "/etc/passwd", "hud//x", "hud/./x", "a\\b", "x:y", "hud/"}) {
        EXPECT_FALSE(SpriteLibrary::valid_name(bad)) << bad;
    }
}

TEST(SpriteLibrary, PicturesMadeAtRunTimeReplaceInPlace) {
    Log::set_echo(false);
    SpriteLibrary lib;
    const Texture* t = lib.add_rgba("banner", 2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
    ASSERT_NE(t, nullptr);
    std::uint64_t v = t->version;
    EXPECT_EQ(lib.get("banner"), t);
    // Replacing keeps the address, so pointers handed out earlier stay good, and the raised
    // version is how a holder can tell that the pixels changed.
    EXPECT_EQ(lib.add_rgba("banner", 1, 1, {1, 2, 3, 4}), t);  // same object, new pixels
    EXPECT_GT(t->version, v);
    EXPECT_EQ(t->width, 1);
    // A 2x2 picture needs 2 * 2 * 4 = 16 bytes, so three bytes are refused with null, as are bytes
    // that do not decode as a picture.
    EXPECT_EQ(lib.add_rgba("bad", 2, 2, {1, 2, 3}), nullptr);
    const std::uint8_t garbage[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(lib.add_encoded("junk", garbage, sizeof garbage), nullptr);
    Log::set_echo(true);
}

}  // namespace
}  // namespace uitest
