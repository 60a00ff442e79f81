// Touches reaching the widgets: taps, bound calls, which touches the UI keeps from the game,
// topmost first, drags that take a press over, triggers, text entry, the dev panel.

#include <gtest/gtest.h>

#include "platform/render/canvas.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_view.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

// Start hangs 100 units below the centre of a panel stretched over the canvas, so at 1280x800 it
// covers x 540 to 740 and y 260 to 340. Its binding refers to object 3, which comes later in the
// text, so references can point forward. Hidden is bound to ping, which lets a test notice a touch
// that wrongly reaches it.
constexpr const char* kMenuScene = R"({"objects": [
  {"id": 1, "name": "Canvas", "components": [{"type": "UiCanvas"}], "children": [
    {"id": 2, "name": "Panel", "components": [{"type": "RectTransform", "anchor_min": [0, 0],
                                              "anchor_max": [1, 1], "size": [0, 0]}],
     "children": [
      {"id": 4, "name": "Start", "components": [
        {"type": "RectTransform", "anchored_position": [0, -100], "size": [200, 80]},
        {"type": "Image", "color": "#336699"},
        {"type": "Button", "on_click": {"target": {"ref": 3}, "component": "call_recorder",
                                        "method": "start_the_game", "arg": 3}}],
       "children": [{"name": "Label", "components": [
          {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
          {"type": "Text", "text": "PLAY", "align": "center", "vertical_align": "middle"}]}]},
      {"id": 5, "name": "Hidden", "active": false, "components": [
        {"type": "RectTransform", "size": [100, 100]}, {"type": "Image"},
        {"type": "Button", "on_click": [{"target": {"ref": 3}, "method": "ping"}]}]}]}]},
  {"id": 3, "name": "Game", "components": [{"type": "call_recorder"}]}
]})";

class Widgets : public UiTest {
  protected:
    // Returns void because ASSERT_TRUE leaves the enclosing function with a plain return. The
    // recorder belongs to the loaded scene and is only looked up here.
    void load_menu() {
        world.scenes().add_scene_source("menu", kMenuScene);
        ASSERT_TRUE(world.scenes().load_now("menu")) << Log::last(1).front();
        recorder = world.find("Game")->get_component<call_recorder>();
    }
    call_recorder* recorder = nullptr;
};

// Separates press from release to show that holding alone sends nothing, then repeats with a tap
// to show that the button is ready again after a click.
TEST_F(Widgets, ATapOnAButtonCallsItsBoundMethodOnceWithItsArgument) {
    load_menu();
    Vec2 centre{640, 300};  // the middle of the screen, 100 units down
    script().press(centre);
    frames(10);                      // held a while
    EXPECT_EQ(recorder->starts, 0);  // a click comes with the release
    script().release(centre);
    frames(5);
    EXPECT_EQ(recorder->starts, 1);
    EXPECT_EQ(recorder->last_level, 3);

    script().tap({640, 300});
    frames(3);
    EXPECT_EQ(recorder->starts, 2);
}

// A run with no screen paints nothing, and every tap still lands where the button is: the
// layout that routes touches is made fresh from the widgets each frame, not left over from
// painting.
TEST_F(Widgets, WithPaintingOffTapsStillLandAndNothingIsPainted) {
    load_menu();
    ui.set_painting(false);
    frames(2);
    EXPECT_TRUE(overlay_canvas().vertices().empty());
    EXPECT_EQ(ui.drawn_graphic_count(), 0u);
    script().tap({640, 300});
    frames(3);
    EXPECT_EQ(recorder->starts, 1);
    // Moved while nothing paints: the next tap finds it at its new place.
    world.find("Canvas/Panel/Start")->get_component<RectTransform>()->anchored_position = {300,
                                                                                           -100};
    frames(1);
    script().tap({640, 300});
    frames(3);
    EXPECT_EQ(recorder->starts, 1);
    script().tap({940, 300});
    frames(3);
    EXPECT_EQ(recorder->starts, 2);
    EXPECT_TRUE(overlay_canvas().vertices().empty());

    ui.set_painting(true);
    frames(1);
    EXPECT_FALSE(overlay_canvas().vertices().empty());
}

TEST_F(Widgets, NoClickWhenTheFingerLeavesTheButtonOrComesOntoIt) {
    load_menu();
    // A drag of 4 moves takes 6 frames: the press, the moves and the release. Eight frames
    // therefore finish it before the same finger starts the next one.
    script().drag({640, 300}, {640, 600}, 4);  // starts on the button, ends off it
    frames(8);
    script().drag({640, 600}, {640, 300}, 4);  // starts off it, ends on it
    frames(8);
    EXPECT_EQ(recorder->starts, 0);
}

TEST_F(Widgets, ScriptedTapByObjectPathAtTwoScreenSizes) {
    load_menu();
    // The path is resolved to the widget's place on the current screen, so the same call works
    // after the size changes. It returns false, and queues no touch that reaches a button, when
    // the object is inactive or has no canvas above it.
    ASSERT_TRUE(script().tap_object("Canvas/Panel/Start"));
    frames(3);
    EXPECT_EQ(recorder->starts, 1);

    Screen::width = 1920;
    Screen::height = 1080;
    ASSERT_TRUE(script().tap_object("Canvas/Panel/Start"));
    frames(3);
    EXPECT_EQ(recorder->starts, 2);

    EXPECT_FALSE(script().tap_object("Canvas/Panel/Hidden"));  // inactive
    EXPECT_FALSE(script().tap_object("Game"));                 // not on a canvas
    frames(3);
    EXPECT_EQ(recorder->pings, 0);
}

TEST_F(Widgets, BadBindingsAreRefusedWithTheFieldNamed) {
    struct Case {
        const char* on_click;
        const char* message;
    };
    // Each case breaks one thing in an otherwise valid binding: the method, the component type, a
    // missing target, a reference to no object, a misspelt key, and an argument of the wrong
    // shape.
    const Case cases[] = {
        {R"({"target": {"ref": 3}, "component": "call_recorder", "method": "no_such"})",
         "has no method \"no_such\""},
        {R"({"target": {"ref": 3}, "component": "NoType", "method": "ping"})",
         "unknown component \"NoType\""},
        {R"({"method": "ping"})", "without a \"target\""},
        {R"({"target": {"ref": 99}, "method": "ping"})", "dangling reference"},
        {R"({"target": {"ref": 3}, "method": "ping", "args": 1})", "unknown key \"args\""},
        {R"({"target": {"ref": 3}, "method": "ping", "arg": [1, 2]})", "numbers"},
    };
    for (const Case& c : cases) {
        std::string scene = std::string(R"({"objects": [
          {"id": 1, "name": "Canvas", "components": [{"type": "UiCanvas"}], "children": [
            {"name": "B", "components": [{"type": "Button", "on_click": )") +
                            c.on_click + R"(}]}]},
          {"id": 3, "name": "Game", "components": [{"type": "call_recorder"}]}]})";
        world.scenes().add_scene_source("bad", scene);
        // Cleared for each case, so a message left by an earlier one cannot satisfy the checks
        // below.
        Log::clear();
        EXPECT_FALSE(world.scenes().load_now("bad")) << c.on_click;
        EXPECT_TRUE(Log::contains("Button.on_click")) << c.on_click;
        EXPECT_TRUE(Log::contains(c.message)) << c.on_click;
    }
}

// Ownership is settled where a touch begins. This one begins on empty screen, so it stays with the
// game even when it ends over the button, which covers x 1020 to 1180.
TEST_F(Widgets, ADragOnTheLeftHalfAwayFromWidgetsStaysWithTheGame) {
    GameObject& c = canvas();
    button(c, "Fire", {1100, 200}, {160, 160});
    // The drag passes over the fire button on its way.
    script().drag({200, 200}, {1100, 200}, 6, 0);
    bool ever_owned = false, over_at_end = false;
    for (int i = 0; i < 9; ++i) {
        frames(1);
        ever_owned = ever_owned || ui.touch_owned_by_ui(0);
        // The ninth frame comes after the release and finds no touch, so `over_at_end` keeps the
        // answer from the last frame in which the finger existed.
        if (const Touch* t = Input::instance().find_touch(0)) {
            if (t->position.x < 640) {
                EXPECT_FALSE(ui.is_pointer_over_widget(0));
            }
            over_at_end = ui.is_pointer_over_widget(0);
        }
    }
    EXPECT_FALSE(ever_owned);
    EXPECT_TRUE(over_at_end);  // over the button now, though the button never got it
}

// Being over a widget, being held and being pressed are three separate things. The button covers x
// 220 to 380, so after the moves the finger is no longer over it and held() is false, while
// pressed() and the UI's ownership last until the release.
TEST_F(Widgets, ATouchThatBeginsOnAButtonBelongsToTheUiUntilItEnds) {
    GameObject& c = canvas();
    Button& fire = button(c, "Fire", {300, 200}, {160, 160});
    script().drag({300, 200}, {900, 600}, 5, 2);
    frames(1);
    EXPECT_TRUE(ui.touch_owned_by_ui(2));
    EXPECT_TRUE(fire.held());
    frames(5);  // moved far off the button, still down
    EXPECT_TRUE(ui.touch_owned_by_ui(2));
    EXPECT_FALSE(ui.is_pointer_over_widget(2));
    EXPECT_FALSE(fire.held());
    EXPECT_TRUE(fire.pressed());
    frames(1);  // the release frame: still the UI's, so the game ignores the lift too
    EXPECT_EQ(Input::instance().find_touch(2)->phase, TouchPhase::Ended);
    EXPECT_TRUE(ui.touch_owned_by_ui(2));
    frames(1);
    EXPECT_FALSE(ui.touch_owned_by_ui(2));
    EXPECT_FALSE(fire.pressed());
}

TEST_F(Widgets, InactiveObjectsAndNonTargetGraphicsTakeNoTouches) {
    GameObject& c = canvas();
    Button& hidden = button(c, "Hidden", {200, 200}, {100, 100});
    hidden.game_object().set_active(false);
    Image& glass = image(c, "Glass", {600, 200}, {100, 100});
    glass.raycast_target = false;
    Text& label = *widget(c, "Label", {1000, 200}, {200, 100}).add_component<Text>();
    label.set_text("KILLS 12");  // labels take no touches unless asked to
    // The first frame delivers the press, when ownership would be taken; the second lets the
    // release through so that finger 0 is free for the next position.
    for (float x : {200.0f, 600.0f, 1000.0f}) {
        script().tap({x, 200}, 0);
        frames(1);
        EXPECT_FALSE(ui.touch_owned_by_ui(0)) << x;
        frames(1);
    }
    // Made a target again so that the disabled component is the only reason left for the touch to
    // pass through.
    glass.raycast_target = true;
    glass.set_enabled(false);
    script().tap({600, 200}, 0);
    frames(1);
    EXPECT_FALSE(ui.touch_owned_by_ui(0));
}

// A higher sort order wins over creation order between canvases; among siblings the later one
// wins. Both rules must match the drawing order, or a finger would press something other than what
// is seen.
TEST_F(Widgets, TheTopmostWidgetTakesTheTouchAcrossCanvasesAndSiblings) {
    call_recorder& rec = *world.create("Game").add_component<call_recorder>();
    // Made first but sorted in front.
    GameObject& front = canvas("Front", 5);
    GameObject& back = canvas("Back", 0);
    bind(button(back, "Under", {400, 400}, {200, 200}).on_click, rec.game_object(), "ping");
    int over_clicks = 0;
    button(front, "Over", {400, 400}, {100, 100}).on_click.add_listener([&](const Value&) {
        ++over_clicks;
    });
    // Two siblings in one place: the later one draws on top and takes it.
    Button& first = button(back, "First", {900, 400}, {100, 100});
    Button& second = button(back, "Second", {900, 400}, {100, 100});
    int first_clicks = 0, second_clicks = 0;
    first.on_click.add_listener([&](const Value&) { ++first_clicks; });
    second.on_click.add_listener([&](const Value&) { ++second_clicks; });

    script().tap({400, 400});
    // Under covers x 300 to 500 and Over only 350 to 450, so 480 hits the back button alone. The
    // last argument delays the tap by that many frames, which keeps the three taps of finger 0
    // from overlapping.
    script().tap({480, 400}, 0, 2);  // only the back button is there
    script().tap({900, 400}, 0, 4);
    frames(7);
    EXPECT_EQ(over_clicks, 1);
    EXPECT_EQ(rec.pings, 1);
    EXPECT_EQ(first_clicks, 0);
    EXPECT_EQ(second_clicks, 1);
}

// The icon is hit first, being on top, and the press then climbs to the nearest parent that
// handles it. An EventTrigger with no calls must not stop that climb.
TEST_F(Widgets, APressOnAChildGraphicReachesTheButtonAbove) {
    GameObject& c = canvas();
    Button& b = button(c, "Big", {640, 400}, {300, 300});
    GameObject& icon = widget(b.game_object(), "Icon", {0, 0}, {50, 50}, {0.5f, 0.5f});
    icon.add_component<Image>();
    icon.add_component<EventTrigger>();  // with no calls it takes nothing
    int clicks = 0;
    b.on_click.add_listener([&](const Value&) { ++clicks; });
    script().tap({640, 400});
    frames(3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Widgets, EventTriggerSendsNamedMessagesWithTheFinger) {
    call_recorder& rec = *world.create("Game").add_component<call_recorder>();
    GameObject& c = canvas();
    GameObject& knob = widget(c, "Zoom", {1100, 300}, {200, 200});
    knob.add_component<Image>();
    auto* trig = knob.add_component<EventTrigger>();
    // No fixed argument is bound, so finger_down gets the number of the finger, 4 here. The method
    // ping takes no parameter and can be bound to the same kind of event.
    bind(trig->pointer_down, rec.game_object(), "finger_down");
    bind(trig->pointer_up, rec.game_object(), "ping");
    script().press({1100, 300}, 4);
    frames(2);
    EXPECT_EQ(rec.fingers, std::vector<int>{4});
    EXPECT_EQ(rec.pings, 0);
    // The knob covers y 200 to 400, so y 100 is off it. The up message goes to the object that
    // took the press, not to whatever lies under the finger at the end.
    script().release({1150, 100}, 4);  // released away from it: up comes all the same
    frames(2);
    EXPECT_EQ(rec.pings, 1);
}

// The viewport covers y 200 to 600 and the content is 1200 high, which leaves 1200 - 400 = 800
// units of travel. Position 1 shows the top and 0 the bottom.
TEST_F(Widgets, DraggingAListTakesThePressFromTheButtonUnderTheFinger) {
    GameObject& c = canvas();
    GameObject& view = widget(c, "Levels", {640, 400}, {400, 400});
    view.add_component<Image>();
    view.add_component<RectMask>();
    auto* scroll = view.add_component<ScrollView>();
    GameObject& content = widget(view, "Content", {0, 0}, {400, 1200}, {0.5f, 1});
    // With anchor and pivot both at the top centre, the content hangs down from the viewport's top
    // edge, so its top starts at y 600.
    content.get_component<RectTransform>()->pivot = {0.5f, 1};
    scroll->content = &content;
    // Without inertia the list stops where the finger leaves it, so positions can be compared with
    // exact numbers.
    scroll->inertia = false;
    // Level 1's button at the top of the list.
    Button& level1 = button(content, "Level1", {0, -100}, {300, 100});
    // The button() helper anchors at the lower left. Moving the anchors to the top centre puts the
    // button's centre 100 below the content's top, at (640, 500), where the drag and the tap land.
    level1.game_object().get_component<RectTransform>()->anchor_min = {0.5f, 1};
    level1.game_object().get_component<RectTransform>()->anchor_max = {0.5f, 1};
    int clicks = 0;
    level1.on_click.add_listener([&](const Value&) { ++clicks; });
    std::vector<float> positions;
    scroll->on_value_changed.add_listener(
        [&](const Value& v) { positions.push_back(v.as_vector().y); });

    frames(1);
    EXPECT_FLOAT_EQ(scroll->normalized_position().y, 1.0f);  // showing the top
    script().drag({640, 500}, {640, 700}, 4);                // push the list up by 200
    frames(7);
    // Once the drag turns into scrolling, the list takes the press over and the button loses it,
    // so the release is not a click.
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(level1.pressed());
    EXPECT_NEAR(scroll->normalized_position().y, 1.0f - 200.0f / 800.0f, 1e-3f);
    ASSERT_FALSE(positions.empty());
    EXPECT_NEAR(positions.back(), 0.75f, 1e-3f);

    script().drag({640, 300}, {640, 2000}, 4);  // far past the end: clamped at the bottom
    frames(7);
    EXPECT_NEAR(scroll->normalized_position().y, 0.0f, 1e-4f);
    Rect cont = content.get_component<RectTransform>()->screen_rect();
    EXPECT_NEAR(cont.y, 200, 1e-3f);  // the content's bottom on the viewport's bottom

    scroll->set_normalized_position({0, 1});
    frames(1);
    // The button now shows again and a plain tap on it works.
    script().tap({640, 500});
    frames(3);
    EXPECT_EQ(clicks, 1);
    // Scrolled just above the masked viewport (its centre at y 650, the viewport's top at
    // 600), it is neither drawn there nor takes touches there.
    scroll->set_normalized_position({0, 0.8125f});
    EXPECT_NEAR(level1.game_object().get_component<RectTransform>()->screen_rect().center().y, 650,
                1e-3f);
    script().tap({640, 650});
    frames(1);
    EXPECT_FALSE(ui.touch_owned_by_ui(0));
    frames(2);
    EXPECT_EQ(clicks, 1);
}

// Inertia is left at its default here. Moving up the list lowers the normalized position while the
// content's velocity is positive, which is why the checks compare in opposite directions.
TEST_F(Widgets, ScrollViewGlidesAfterAFlickAndSlowsDown) {
    GameObject& c = canvas();
    GameObject& view = widget(c, "View", {640, 400}, {400, 400});
    view.add_component<Image>();
    auto* scroll = view.add_component<ScrollView>();
    GameObject& content = widget(view, "Content", {0, 0}, {400, 4000}, {0.5f, 1});
    content.get_component<RectTransform>()->pivot = {0.5f, 1};
    scroll->content = &content;
    script().drag({640, 300}, {640, 420}, 3);
    frames(5);
    float after_drag = scroll->normalized_position().y;
    float speed = scroll->velocity().y;
    EXPECT_GT(speed, 0);
    frames(10);
    EXPECT_LT(scroll->normalized_position().y, after_drag);  // kept going up the list
    EXPECT_LT(scroll->velocity().y, speed);
    // The glide does not follow the scaled game time, so a list in a pause menu keeps moving.
    world.time().time_scale = 0;  // a paused game: the list still glides
    float paused_at = scroll->normalized_position().y;
    frames(5);
    EXPECT_LT(scroll->normalized_position().y, paused_at);
}

TEST_F(Widgets, InputFieldTakesTypedTextBackspaceAndEnter) {
    call_recorder& rec = *world.create("Game").add_component<call_recorder>();
    GameObject& c = canvas();
    GameObject& box = widget(c, "Name", {640, 400}, {400, 60});
    box.add_component<Image>();
    auto* field = box.add_component<InputField>();
    GameObject& shown = widget(box, "Text", {0, 0}, {380, 50}, {0.5f, 0.5f});
    Text* text = shown.add_component<Text>();
    field->text_component = &shown;
    // The limit counts letters, not bytes: "ab" and the two-byte Arabic letter make three, so only
    // the "x" of "xyz" is accepted.
    field->character_limit = 4;
    bind(field->on_end_edit, rec.game_object(), "got_text");

    script().tap({640, 400});
    frames(3);
    ASSERT_TRUE(field->focused());
    EXPECT_TRUE(ui.text_input_active());
    Input::instance().text_input("ab\xD8\xB3");
    frames(1);
    EXPECT_EQ(field->text(), "ab\xD8\xB3");
    // While focused, the label shows a bar after the text as a cursor. It is only in the label and
    // never in the field's own text, and it goes when the edit ends.
    EXPECT_EQ(text->text(), "ab\xD8\xB3|");
    Input::instance().text_input("xyz");  // only one more fits
    frames(1);
    EXPECT_EQ(field->text(), "ab\xD8\xB3x");
    // The first backspace removes the "x" and the second removes both bytes of the Arabic letter,
    // as cutting one byte would leave broken UTF-8.
    for (int i = 0; i < 2; ++i) {
        Input::instance().key_down(Key::Backspace);
        Input::instance().key_up(Key::Backspace);
        frames(1);
    }
    EXPECT_EQ(field->text(), "ab");  // the two-byte letter went whole
    // Enter ends the edit: focus goes, and on_end_edit sends the final text to the recorder.
    Input::instance().key_down(Key::Enter);
    frames(1);
    Input::instance().key_up(Key::Enter);
    EXPECT_FALSE(field->focused());
    EXPECT_EQ(rec.text, "ab");
    EXPECT_EQ(text->text(), "ab");

    script().tap({640, 400});
    frames(3);
    ASSERT_TRUE(field->focused());
    script().tap({100, 100});  // a touch elsewhere ends the edit
    frames(2);
    EXPECT_FALSE(field->focused());
}

// Asks for two development buttons every frame, as a debug menu would.
class dev_buttons : public Component {
  public:
    int coins = 0, skips = 0;
    // The panel is told its buttons anew each frame, and rows follow the order of the calls: "Add
    // coins" is row 0, "Skip level" row 1. A call returns true when its row has been tapped, so
    // each tap has to be reported once for the counts to hold.
    void update() override {
        DevPanel& p = UiSystem::current()->dev_panel();
        if (p.button("Add coins")) ++coins;
        if (p.button("Skip level")) ++skips;
    }
};

TEST_F(Widgets, DevPanelButtonsReportTapsAndKeepTheirTouches) {
    auto* dev = world.create("Dev").add_component<dev_buttons>();
    // One frame has to run before the rows exist and their rects can be asked for.
    frames(1);
    ASSERT_EQ(ui.dev_panel().row_count(), 2);
    Rect skip = ui.dev_panel().row_rect(1);
    EXPECT_GT(skip.y, 600);  // the column hangs from the top-left corner
    EXPECT_LT(skip.x, 100);
    // Two row backgrounds of four vertices make 8, so anything above that shows that more than the
    // backgrounds was drawn.
    EXPECT_GT(overlay_canvas().vertices().size(), 8u);  // backgrounds and labels drawn

    script().tap(skip.center(), 1);
    frames(1);
    EXPECT_TRUE(ui.touch_owned_by_ui(1));
    frames(2);
    EXPECT_EQ(dev->skips, 1);
    EXPECT_EQ(dev->coins, 0);

    // Begins on one row and ends on the other, and must count for neither. The drag of 2 moves is
    // over after 4 of the 5 frames.
    script().drag(ui.dev_panel().row_rect(0).center(), skip.center(), 2, 1);  // not a tap
    frames(5);
    EXPECT_EQ(dev->coins, 0);
    EXPECT_EQ(dev->skips, 1);

    // The component goes on asking for its buttons while the panel is hidden, yet no rows are
    // made. The saved rect is tapped to show that the old place no longer reacts.
    ui.dev_panel().visible = false;
    frames(1);
    script().tap(skip.center(), 1);
    frames(3);
    EXPECT_EQ(dev->skips, 1);
    EXPECT_EQ(ui.dev_panel().row_count(), 0);
}

}  // namespace
}  // namespace uitest
