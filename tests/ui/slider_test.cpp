// Sliders dragged by a finger: values along the track, change events while dragging, the
// grab point on the handle, whole numbers, vertical sliders and bound calls.

#include "platform/ui/slider.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace uitest {
namespace {

class Sliders : public UiTest {
  protected:
    // A 400-unit track centred at (640, 400): x from 440 to 840.
    Slider& make_slider() {
        rec = world.create("Game").add_component<call_recorder>();
        GameObject& c = canvas();
        GameObject& s = widget(c, "Sensitivity", {640, 400}, {400, 40});
        s.add_component<Image>();
        auto* slider = s.add_component<Slider>();
        fill = &widget(s, "Fill", {0, 0}, {0, 0});
        fill->add_component<Image>();
        auto* frt = fill->get_component<RectTransform>();
        frt->anchor_max = {0, 1};
        GameObject& area = widget(s, "HandleArea", {0, 0}, {0, 0});
        auto* art = area.get_component<RectTransform>();
        art->anchor_max = {1, 1};
        handle = &widget(area, "Handle", {0, 0}, {20, 40});
        handle->add_component<Image>();
        slider->fill_rect = fill;
        slider->handle_rect = handle;
        bind(slider->on_value_changed, rec->game_object(), "on_slider_change");
        return *slider;
    }
    call_recorder* rec = nullptr;
    GameObject* fill = nullptr;
    GameObject* handle = nullptr;
};

TEST_F(Sliders, DraggingSendsChangesWithTheValueAndMovesFillAndHandle) {
    Slider& s = make_slider();
    frames(1);
    script().drag({540, 400}, {740, 400}, 4);  // from a quarter to three quarters
    frames(1);
    EXPECT_NEAR(s.value(), 0.25f, 1e-4f);  // the press jumps there
    frames(6);
    ASSERT_EQ(rec->values.size(), 5u);  // the press and each of the four moves
    for (std::size_t i = 1; i < rec->values.size(); ++i)
        EXPECT_GT(rec->values[i], rec->values[i - 1]);
    EXPECT_NEAR(rec->values.back(), 0.75f, 1e-4f);
    EXPECT_NEAR(fill->get_component<RectTransform>()->anchor_max.x, 0.75f, 1e-4f);
    EXPECT_NEAR(handle->get_component<RectTransform>()->screen_rect().center().x, 740, 1e-2f);
    EXPECT_TRUE(ui.touch_owned_by_ui(0) == false);  // the drag is over

    script().drag({740, 400}, {1200, 100}, 3);  // past the end and off the slider
    frames(6);
    EXPECT_FLOAT_EQ(s.value(), 1.0f);
}

TEST_F(Sliders, PressingTheHandleKeepsTheGrabPoint) {
    Slider& s = make_slider();
    s.set_value(0.5f);
    rec->values.clear();
    frames(1);
    script().drag({650, 400}, {690, 400}, 2);  // 10 right of the handle's centre, then +40
    frames(1);
    EXPECT_FLOAT_EQ(s.value(), 0.5f);
    EXPECT_TRUE(rec->values.empty());
    frames(4);
    EXPECT_NEAR(s.value(), 0.6f, 1e-4f);
}

TEST_F(Sliders, RangesWholeNumbersAndQuietSets) {
    Slider& s = make_slider();
    s.min_value = 10;
    s.max_value = 20;
    s.whole_numbers = true;
    s.set_value(3);
    EXPECT_FLOAT_EQ(s.value(), 10);
    rec->values.clear();
    script().tap({440 + 400 * 0.33f, 400});
    frames(3);
    EXPECT_FLOAT_EQ(s.value(), 13);
    ASSERT_EQ(rec->values.size(), 1u);
    EXPECT_FLOAT_EQ(rec->values[0], 13);
    s.set_value_without_notify(17);
    s.set_value(17);  // no change: no event
    EXPECT_EQ(rec->values.size(), 1u);
    EXPECT_NEAR(s.normalized_value(), 0.7f, 1e-5f);
}

TEST_F(Sliders, VerticalAndReversedDirections) {
    Slider& s = make_slider();
    s.game_object().get_component<RectTransform>()->size = {40, 400};  // y from 200 to 600
    s.direction = SliderDirection::BottomToTop;
    script().tap({640, 300});
    frames(3);
    EXPECT_NEAR(s.value(), 0.25f, 1e-4f);
    s.direction = SliderDirection::TopToBottom;
    script().tap({640, 300});
    frames(3);
    EXPECT_NEAR(s.value(), 0.75f, 1e-4f);
    EXPECT_NEAR(fill->get_component<RectTransform>()->anchor_min.y, 0.25f, 1e-4f);
}

TEST_F(Sliders, SceneFileBindingsAndValueClamping) {
    world.scenes().add_scene_source("settings", R"({"objects": [
      {"name": "Canvas", "components": [{"type": "UiCanvas"}], "children": [
        {"name": "Zoom", "components": [
          {"type": "RectTransform", "size": [400, 40]}, {"type": "Image"},
          {"type": "Slider", "value": 5, "direction": "left_to_right",
           "on_value_changed": [{"target": {"ref": 3}, "method": "on_slider_change"},
                                {"target": {"ref": 3}, "method": "on_slider_change", "arg": 2.5}]}]}]},
      {"id": 3, "name": "Game", "components": [{"type": "call_recorder"}]}]})");
    ASSERT_TRUE(world.scenes().load_now("settings")) << Log::last(1).front();
    auto* s = world.find("Canvas/Zoom")->get_component<Slider>();
    auto* r = world.find("Game")->get_component<call_recorder>();
    EXPECT_FLOAT_EQ(s->value(), 1.0f);  // clamped to the range
    script().tap({640 - 100, 400});
    frames(3);
    EXPECT_EQ(r->values, (std::vector<float>{0.25f, 2.5f}));  // its value, then the fixed one
}

}  // namespace
}  // namespace uitest
