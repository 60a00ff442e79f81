/*
 * Runs a world, its input system and its UI in fixed steps, without a window or a real finger. A
 * test builds widgets through the helpers or loads a scene, queues touches on the script, and then
 * steps frames; queued touches reach the widgets only as frames run. Bound events end in a
 * recorder component, whose fields the test reads afterwards. Screen, input and log state outlive
 * a single test, so setup puts them back to known values first.
 */
#pragma once
// A world with input and widgets at 1280x800, helpers to build widget trees in code, and
// a component that records the calls the widgets make.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input_system.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace uitest {

using namespace engine;

constexpr float kStep = 1.0f / 60.0f;

// Takes what buttons, sliders and triggers send.
class call_recorder : public Component {
  public:
    int starts = 0;
    int last_level = 0;
    int pings = 0;
    std::vector<float> values;
    std::vector<int> fingers;
    std::string text;
    // Bindings look methods up by these strings, so a method left out here cannot be bound from a
    // scene or through bind().
    static void reflect(Reflect<call_recorder>& r) {
        r.on<&call_recorder::start_the_game>("start_the_game");
        r.on<&call_recorder::ping>("ping");
        r.on<&call_recorder::on_slider_change>("on_slider_change");
        r.on<&call_recorder::finger_down>("finger_down");
        r.on<&call_recorder::got_text>("got_text");
    }
    void start_the_game(int level) {
        ++starts;
        last_level = level;
    }
    void ping() { ++pings; }
    void on_slider_change(float v) { values.push_back(v); }
    void finger_down(int finger) { fingers.push_back(finger); }
    void got_text(const std::string& s) { text = s; }
};

class UiTest : public ::testing::Test {
  protected:
    // The type registrations come before any scene is loaded, since scene text names component
    // types by string. The content directory points nowhere, so tests supply their scenes as text.
    void SetUp() override {
        Screen::width = 1280;
        Screen::height = 800;
        Input::instance().reset();
        register_ui_types();
        register_types<call_recorder>();
        Log::clear();
        Log::set_echo(false);
        world.scenes().set_content_dir("/nonexistent");
    }
    void TearDown() override { Log::set_echo(true); }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.step(kStep);
    }
    ScriptedInput& script() { return input_system.script(); }

    GameObject& canvas(const char* name = "Canvas", int sort_order = 0) {
        GameObject& c = world.create(name);
        c.add_component<UiCanvas>()->sort_order = sort_order;
        return c;
    }
    // A widget at `pos` (reference units from the anchor), centred on its pivot.
    GameObject& widget(GameObject& parent, const char* name, Vec2 pos, Vec2 size,
                       Vec2 anchor = {0, 0}) {
        GameObject& o = world.create(name, &parent);
        auto* rt = o.add_component<RectTransform>();
        rt->anchor_min = rt->anchor_max = anchor;
        rt->anchored_position = pos;
        rt->size = size;
        return o;
    }
    Image& image(GameObject& parent, const char* name, Vec2 pos, Vec2 size) {
        return *widget(parent, name, pos, size).add_component<Image>();
    }
    // The Image gives the button an area that touches can hit.
    Button& button(GameObject& parent, const char* name, Vec2 pos, Vec2 size) {
        GameObject& o = widget(parent, name, pos, size);
        o.add_component<Image>();
        return *o.add_component<Button>();
    }
    // Sets no fixed argument, so the method receives the event's own value, such as a slider's
    // value or a finger's number.
    static void bind(UiEvent& e, GameObject& target, const char* method) {
        UiCall c;
        c.target = &target;
        c.method = NameId(method);
        e.calls.push_back(c);
    }

    // Declared first because the two systems below take the world in their constructors; members
    // are built in this order and destroyed in reverse.
    World world;
    InputSystem input_system{world};
    UiSystem ui{world};
};

}  // namespace uitest
