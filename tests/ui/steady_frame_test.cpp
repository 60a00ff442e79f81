// Steady frames of a busy screen allocate nothing: fingers on a button and a slider,
// labels, filled bars, a gliding list and the dev panel.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "ui_fixture.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

// A counting global allocator for this test binary. (GCC cannot see that the pairing of
// malloc with free below is the replaced operators' own.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    ::operator delete(p);
}

namespace uitest {
namespace {

class panel_user : public Component {
  public:
    void update() override {
        UiSystem::current()->dev_panel().button("Win level");
        UiSystem::current()->dev_panel().button("Add coins");
    }
};

class SteadyFrames : public UiTest {};

TEST_F(SteadyFrames, AllocateNothing) {
    GameObject& c = canvas();
    Button& fire = button(c, "Fire", {1100, 200}, {160, 160});
    int shots = 0;
    fire.on_click.add_listener([&](const Value&) { ++shots; });
    GameObject& s = widget(c, "Zoom", {640, 100}, {400, 40});
    s.add_component<Image>();
    s.add_component<Slider>();
    Image& health = image(c, "Health", {200, 700}, {300, 30});
    health.image_type = ImageType::Filled;
    health.fill_method = FillMethod::Radial360;
    health.fill_amount = 0.6f;
    Text& label = *widget(c, "Kills", {640, 700}, {300, 60}).add_component<Text>();
    label.set_text("KILLS 12 \u0645\u0631\u062D\u0628\u0627");
    GameObject& view = widget(c, "List", {640, 400}, {300, 200});
    view.add_component<Image>();
    view.add_component<RectMask>();
    auto* scroll = view.add_component<ScrollView>();
    GameObject& content = widget(view, "Content", {0, 0}, {300, 2000}, {0.5f, 1});
    content.get_component<RectTransform>()->pivot = {0.5f, 1};
    scroll->content = &content;
    for (int i = 0; i < 10; ++i) {
        GameObject& row = widget(content, "Row", {0, -100.0f * i - 50}, {280, 90}, {0.5f, 1});
        row.add_component<Image>();
        row.add_component<Text>()->set_text("Level");
    }
    world.create("Dev").add_component<panel_user>();

    script().drag({640, 350}, {640, 450}, 5, 3);  // a flick to set the list gliding
    script().press({1100, 200}, 0, 10);           // holds the fire button
    script().drag({450, 100}, {830, 100}, 40, 1, 10);
    frames(25);  // warm up: fonts, atlas, buffers
    ASSERT_TRUE(fire.held());
    ASSERT_GT(scroll->velocity().length(), 0);

    g_allocations = 0;
    g_counting = true;
    static int* volatile sink;
    sink = new int(1);  // the counter itself works
    delete sink;
    ASSERT_EQ(g_allocations.load(), 1);
    g_allocations = 0;
    frames(20);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_TRUE(fire.held());
    EXPECT_GT(overlay_canvas().vertices().size(), 100u);
}

}  // namespace
}  // namespace uitest
