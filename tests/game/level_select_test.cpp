// The level selection panel: which level and mission buttons show as open for a stored
// "levels_unlocked", where the list slides when the panel opens, and the list easing back
// from past its ends. The scene is a small copy of the menu's panel: a canvas, the panel with
// the locks and the slide, a 1000x600 list with its centre mark, and 30 buttons five to a row.

#include <string>

#include "game/menus/level_selection_locking.h"
#include "game/menus/level_selection_scroll.h"
#include "platform/input/input_system.h"
#include "platform/input/scripted_input.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "tests/game/game_fixture.h"

namespace gametest {
namespace {

constexpr int kPanel = 500, kMark = 502, kContent = 504;
constexpr float kRow = 175;  // the rows' spacing in layout units

json rect(json anchor, json pos, json size, json pivot = {0.5, 0.5}) {
    return {{"type", "RectTransform"}, {"anchor_min", anchor},     {"anchor_max", anchor},
            {"pivot", pivot},          {"anchored_position", pos}, {"size", size}};
}

int unlocked_look(int level) {
    return 1000 + level * 2;
}
int locked_look(int level) {
    return 1001 + level * 2;
}

json level_select_scene() {
    json buttons = json::array(), open = json::array({nullptr}), shut = json::array({nullptr});
    json bttn = json::array();
    for (int i = 1; i <= 30; ++i) {
        const int row = (i - 1) / 5, col = (i - 1) % 5;
        buttons.push_back(
            {{"id", 600 + i},
             {"name", "Level" + std::to_string(i)},
             {"components", {rect({0.5, 1}, {-380 + 190 * col, -kRow * row}, {150, 150})}},
             {"children",
              {{{"id", unlocked_look(i)}, {"name", "Unlocked"}},
               {{"id", locked_look(i)}, {"name", "Locked"}}}}});
        open.push_back(ref(unlocked_look(i)));
        shut.push_back(ref(locked_look(i)));
        bttn.push_back(ref(600 + i));
    }
    auto mission = [](int id, const char* name) {
        return json{
            {"id", id},
            {"name", name},
            {"children",
             {{{"id", id + 1}, {"name", "Unlocked"}}, {{"id", id + 2}, {"name", "Locked"}}}}};
    };
    json list = {
        {"id", 501},
        {"name", "List"},
        {"components",
         {rect({0.5, 0.5}, {0, 0}, {1000, 600}),
          {{"type", "ScrollRectSnap_vertical"},
           {"panel", ref(kContent)},
           {"bttn", bttn},
           {"center", ref(kMark)}}}},
        {"children",
         {{{"id", kMark}, {"name", "Mark"}, {"components", {rect({0.5, 1}, {0, -100}, {10, 10})}}},
          {{"id", 503},
           {"name", "Track"},
           {"components", {rect({0.5, 1}, {0, -100}, {1000, 0})}},
           {"children",
            {{{"id", kContent},
              {"name", "Content"},
              {"components", {rect({0.5, 0.5}, {0, 0}, {1000, 6 * kRow}, {0.5, 1})}},
              {"children", buttons}}}}}}}};
    json panel = {
        {"id", kPanel},
        {"name", "LevelSelection"},
        {"active", false},
        {"components",
         {{{"type", "RectTransform"},
           {"anchor_min", {0, 0}},
           {"anchor_max", {1, 1}},
           {"size", {0, 0}}},
          {{"type", "mission_sel_locking"},
           {"mission_unlocked", {ref(511), ref(514)}},
           {"mission_locked", {ref(512), ref(515)}}},
          {{"type", "level_selection_locking"}, {"unlocked_levels", open}, {"locked_levels", shut}},
          {{"type", "LevelSelectionScroll"},
           {"Scroll_Type", 1},
           {"Com1", ref(kMark)},
           {"panel", ref(kContent)}}}},
        {"children", {mission(510, "Mission1"), mission(513, "Mission2"), list}}};
    return json::array(
        {{{"name", "Canvas"}, {"components", {{{"type", "UiCanvas"}}}}, {"children", {panel}}}});
}

class LevelSelectTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        game::level_selection_locking::menu_mission_no = &mission_no;
        add_scene("menu", level_select_scene());
        load("menu");
    }
    void TearDown() override {
        game::level_selection_locking::menu_mission_no = nullptr;
        GameTest::TearDown();
    }

    engine::GameObject& panel() { return *world->find("Canvas")->find_child("LevelSelection"); }
    engine::GameObject& object(const std::string& path) { return *panel().find_child(path); }
    void open(int levels_unlocked) {
        prefs().set_int("levels_unlocked", levels_unlocked);
        panel().set_active(true);
    }
    engine::Vec2& list_position() {
        return object("List/Track/Content")
            .get_component<engine::RectTransform>()
            ->anchored_position;
    }
    game::ScrollRectSnap_vertical& snap() {
        return *object("List").get_component<game::ScrollRectSnap_vertical>();
    }
    bool shown(const std::string& path) { return object(path).active_self(); }

    int mission_no = 0;
};

TEST_F(LevelSelectTest, LevelButtonsOpenUpToTheStoredLevelOfTheShownMission) {
    struct Case {
        int unlocked, mission, open;
    };
    // Within the player's mission the count open is the remainder; an earlier mission is
    // open throughout, a later one closed.
    for (const Case c : {Case{1, 0, 1},
                         {2, 0, 2},
                         {29, 0, 29},
                         {30, 0, 30},
                         {45, 0, 30},
                         {30, 1, 0},
                         {31, 1, 1},
                         {59, 1, 29},
                         {5, 1, 0}}) {
        SCOPED_TRACE("levels_unlocked " + std::to_string(c.unlocked) + " on mission " +
                     std::to_string(c.mission));
        mission_no = c.mission;
        open(c.unlocked);
        for (int i = 1; i <= 30; ++i) {
            const std::string button = "List/Track/Content/Level" + std::to_string(i);
            EXPECT_EQ(shown(button + "/Unlocked"), i <= c.open) << "level " << i;
            EXPECT_NE(shown(button + "/Unlocked"), shown(button + "/Locked")) << "level " << i;
        }
        panel().set_active(false);
    }
}

TEST_F(LevelSelectTest, TheSecondMissionOpensAtThirtyLevels) {
    for (const auto& [unlocked, second_open] :
         {std::pair{1, false}, {29, false}, {30, true}, {31, true}, {90, true}}) {
        SCOPED_TRACE("levels_unlocked " + std::to_string(unlocked));
        open(unlocked);
        EXPECT_TRUE(shown("Mission1/Unlocked"));
        EXPECT_FALSE(shown("Mission1/Locked"));
        EXPECT_EQ(shown("Mission2/Unlocked"), second_open);
        EXPECT_EQ(shown("Mission2/Locked"), !second_open);
        panel().set_active(false);
    }
}

TEST_F(LevelSelectTest, ShortLookListsAreLoggedAndTheButtonsThereAreLeft) {
    auto* locks = panel().get_component<game::level_selection_locking>();
    locks->unlocked_levels.resize(3);
    locks->locked_levels.clear();
    open(2);
    EXPECT_TRUE(shown("List/Track/Content/Level1/Unlocked"));
    EXPECT_TRUE(shown("List/Track/Content/Level2/Unlocked"));
    EXPECT_TRUE(shown("List/Track/Content/Level9/Locked"));  // untouched
    bool logged = false;
    for (const std::string& line : engine::Log::last(5))
        logged |= line.find("wants 31") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(LevelSelectTest, OpeningSlidesTheHighestUnlockedLevelToTheMark) {
    struct Case {
        int unlocked;
        float rows;  // how far down its row is
    };
    // Past the first mission the slide goes to level 1's button.
    for (const Case c : {Case{1, 0}, {5, 0}, {6, 1}, {12, 2}, {29, 5}, {30, 5}, {31, 0}}) {
        SCOPED_TRACE("levels_unlocked " + std::to_string(c.unlocked));
        open(c.unlocked);
        frames(1);  // the slide waits a frame
        EXPECT_EQ(list_position().y, 0);
        frames(10);
        EXPECT_NEAR(list_position().y, c.rows * kRow * 10 / 20, 1e-3);
        frames(10);
        EXPECT_NEAR(list_position().y, c.rows * kRow, 1e-3);
        const auto* slide = panel().get_component<game::LevelSelectionScroll>();
        frames(1);
        EXPECT_FALSE(slide->start);
        EXPECT_NEAR(list_position().y, c.rows * kRow, 1e-3);  // and stays
        // Closing the panel puts the list back for the next opening.
        panel().set_active(false);
        EXPECT_EQ(list_position().y, 0);
    }
}

TEST_F(LevelSelectTest, ADragStopsTheSlideAndAPanelClosedAtOnceKeepsItsList) {
    open(29);
    frames(6);
    // The list's drag start goes to the slide on the panel and to the snap on the list.
    panel().send_message(engine::NameId("StartDrag"));
    object("List").send_message(engine::NameId("StartDrag"));
    const float held = list_position().y;
    EXPECT_GT(held, 0);
    list_position().y = held + 40;  // the finger moves it
    frames(5);
    EXPECT_EQ(list_position().y, held + 40);

    panel().set_active(false);
    list_position().y = 300;
    open(29);
    panel().set_active(false);  // before the slide's first frame
    EXPECT_EQ(list_position().y, 300);
}

TEST_F(LevelSelectTest, AListLetGoPastEitherEndEasesBack) {
    open(1);
    frames(25);  // the slide (to level 1) is over
    struct Case {
        float from, after_one_frame;
    };
    // The first row rests at 0, the last at five rows down (875); each frame closes 15 x
    // 1/60 of the gap.
    const float last = 5 * kRow;
    for (const Case c : {Case{-200, -150},
                         {-1, -0.75f},
                         {last + 100, last + 75},
                         {0, 0},
                         {400, 400},
                         {last, last}}) {
        SCOPED_TRACE(c.from);
        list_position().y = c.from;
        frames(1);
        EXPECT_NEAR(list_position().y, c.after_one_frame, 1e-3);
    }
    list_position().y = -200;
    frames(60);
    EXPECT_NEAR(list_position().y, 0, 1e-3);

    // Held by the finger it stays where it is dragged.
    object("List").send_message(engine::NameId("StartDrag"));
    list_position().y = -300;
    frames(10);
    EXPECT_EQ(list_position().y, -300);
    object("List").send_message(engine::NameId("EndDrag"));
    frames(1);
    EXPECT_NEAR(list_position().y, -225, 1e-3);
}

TEST_F(LevelSelectTest, TheSnapMeasuresEachButtonFromTheMark) {
    open(1);
    frames(25);
    list_position().y = 2 * kRow;  // row 3 (levels 11-15) at the mark
    frames(1);
    const auto& s = snap();
    EXPECT_EQ(s.bttnLength, 30);
    EXPECT_EQ(s.bttnDistance, 0);  // levels 1 and 2 share a row
    EXPECT_NEAR(s.distance[10], 0, 1e-3);
    EXPECT_NEAR(s.distReposition[0], -2 * kRow, 1e-3);  // level 1 is two rows above
    EXPECT_EQ(s.minButtonNum, 14);                      // the last of the nearest
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// ---- the shipped level list, dragged by the mouse ----

struct ListWindow {
    int w, h;
};

// The visible part of `obj`: its rectangle cut by every mask above it.
engine::Rect visible_rect(const engine::GameObject& obj) {
    engine::Rect r = obj.get_component<engine::RectTransform>()->screen_rect();
    for (const engine::GameObject* a = obj.parent(); a != nullptr; a = a->parent()) {
        const auto* mask = a->get_component<engine::RectMask>();
        const auto* rt = a->get_component<engine::RectTransform>();
        if (mask && mask->enabled() && rt) r = engine::Rect::intersect(r, rt->screen_rect());
    }
    return r;
}

float overlap(const engine::Rect& a, const engine::Rect& b) {
    const engine::Rect i = engine::Rect::intersect(a, b);
    return i.w * i.h;
}

class ShippedLevelList : public ShippedScenesTest {
  protected:
    void TearDown() override {
        engine::Screen::width = 1280;
        engine::Screen::height = 800;
        ShippedScenesTest::TearDown();
    }
};

// Dragged up, the list's tiles pass under its top edge and show only inside the list: none
// shows through the mission tabs, the title or the buttons above it, at every window shape
// from 4:3 to 21:9, while the finger drags and after it lets go.
TEST_F(ShippedLevelList, TilesScrolledUpShowOnlyInsideTheList) {
    const ListWindow sizes[] = {{1280, 800}, {1280, 720}, {1024, 768}, {1600, 1200}, {2560, 1080}};
    const std::string panel = "MenuCanvas/LevelSelection/";
    for (const ListWindow& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        engine::Screen::width = size.w;
        engine::Screen::height = size.h;
        prefs().set_int("levels_unlocked", 1);
        load("main_menu");
        frames(2);
        ASSERT_TRUE(systems->input().script().tap_object("MenuCanvas/MainPanel/PlayButton"));
        frames(30);  // opened, and the slide to level 1 done
        engine::GameObject* list = world->find(panel + "LevelList");
        ASSERT_NE(list, nullptr);
        const engine::Rect view = list->get_component<engine::RectTransform>()->screen_rect();
        std::vector<engine::Rect> above;  // what the list must not cover
        for (const char* name : {"Mission1", "Mission2", "Title", "BackButton", "RiflesButton"}) {
            engine::GameObject* o = world->find(panel + name);
            ASSERT_NE(o, nullptr) << name;
            above.push_back(o->get_component<engine::RectTransform>()->screen_rect());
            EXPECT_LE(overlap(above.back(), view), 0.0f) << name << " lies over the list";
        }

        auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            int cut = 0;
            list->visit([&](const engine::GameObject& o) {
                if (&o == list || !o.active_in_hierarchy() || !o.get_component<engine::Graphic>())
                    return true;
                const engine::Rect whole = o.get_component<engine::RectTransform>()->screen_rect();
                const engine::Rect shown = visible_rect(o);
                if (whole.ymax() > view.ymax() + 1) ++cut;
                if (shown.w <= 0 || shown.h <= 0) return true;  // all of it cut away
                EXPECT_LE(shown.ymax(), view.ymax() + 0.5f) << o.path();
                for (const engine::Rect& a : above)
                    EXPECT_LE(overlap(shown, a), 0.0f) << o.path();
                return true;
            });
            EXPECT_GT(cut, 0) << "no tile was scrolled under the list's top edge";
            // Taps follow the drawing: over a tab, a tap reaches no tile.
            for (const engine::Rect& a : above) {
                engine::GameObject* hit = systems->ui().widget_at(a.center());
                EXPECT_TRUE(hit == nullptr || !hit->is_child_of(*list)) << hit->path();
            }
        };
        const engine::Vec2 from{view.center().x, view.y + view.h * 0.2f};
        const engine::Vec2 to{view.center().x, view.ymax() - view.h * 0.1f};
        engine::ScriptedInput& s = systems->input().script();
        constexpr int kMoves = 12;
        s.press(from);
        for (int i = 1; i <= kMoves; ++i)
            s.move(from + (to - from) * (static_cast<float>(i) / kMoves), 0, i);
        frames(kMoves + 1);
        check("while dragging");
        s.release(to);
        frames(2);
        check("let go");
    }
}

}  // namespace
}  // namespace gametest
