// The first level's tutorial: the switched-off start, the three steps and the tutorial
// manager, on a small scene and in the shipped level scene.

#include <cstdlib>

#include "game/bot/shooting_bot.h"
#include "game/tutorial/tutorial.h"
#include "game_fixture.h"
#include "platform/input/input_system.h"

namespace gametest {
namespace {

using game::tutorial;

// Each test gets the static is_tut_running cleared on both sides, since the flag belongs to the
// class and would outlive the world. Most tests load the small scene through load_tutorial(), run
// one frame so that the tutorial's own start is done, and only then set up by hand the state they
// need.
class Tutorial : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        tutorial::is_tut_running = false;
    }
    void TearDown() override {
        tutorial::is_tut_running = false;
        GameTest::TearDown();
    }

    // A tutorial object with its three (hidden) step panels under a canvas.
    void load_tutorial() {
        // The refs 11 to 13 point at the children of the second root object, so those ids must
        // stay in step with the panels below.
        json tut = {{"id", 1},
                    {"name", "Tutorial"},
                    {"tag", "tutorial"},
                    {"components", json::array({{{"type", "tutorial"},
                                                 {"move_tut_panel", ref(11)},
                                                 {"zoom_btn_panel", ref(12)},
                                                 {"shoot_tut_panel", ref(13)}}})}};
        json panels = {
            {"name", "Panels"},
            {"children", json::array({{{"id", 11}, {"name", "Move"}, {"active", false}},
                                      {{"id", 12}, {"name", "Zoom"}, {"active", false}},
                                      {{"id", 13}, {"name", "Shoot"}, {"active", false}}})}};
        add_scene("tut", json::array({tut, panels}));
        load("tut");
    }
    // The default of -1 tells a key that was never written from a stored 0.
    int step() { return prefs().get_int("tut", -1); }
    bool shown(const char* panel) { return world->find(std::string("Panels/") + panel) != nullptr; }
    // Found through the tutorial's own fields: find() does not see hidden objects.
    tutorial* tut() { return world->find_object_of_type<tutorial>(true); }
    // Looked up again on each call, so it follows a reloaded scene and still works once the
    // tutorial has switched its own object off.
    engine::GameObject* tut_object() { return &tut()->game_object(); }
};

TEST_F(Tutorial, EveryStartSwitchesTheGuidedStartOff) {
    // A fresh install (no "tut" yet, or its first-run 0) as much as any later step.
    for (int before : {-1, 0, 1, 3, 5}) {
        SCOPED_TRACE(before);
        // -1 stands for no key at all and must come first: after any pass the store holds 100. The
        // later passes overwrite that, so with 3 the scene loads on a stored 3 and one frame later
        // reads 100.
        if (before >= 0) prefs().set_int("tut", before);
        load_tutorial();
        frames(1);
        EXPECT_EQ(step(), 100);
        EXPECT_FALSE(tutorial::is_tut_running);
        EXPECT_FALSE(shown("Move"));
        EXPECT_FALSE(shown("Zoom"));
        EXPECT_FALSE(shown("Shoot"));
    }
}

TEST_F(Tutorial, StepsSwapThePanelsAndWriteTheStep) {
    load_tutorial();
    frames(1);
    // Set after the first frame, because the start writes 100 and would leave the step panels
    // hidden.
    tut()->move_tut_panel.get()->set_active(true);  // as a first run would have left it
    tutorial::is_tut_running = true;

    struct Case {
        const char* message;
        int step;
        bool move, zoom, shoot;
    };
    // The rows build on each other, as nothing is reset between them. Zoom_tut leaves step 2 with
    // only Zoom shown, zoom_move_tut makes that 3 with only Shoot, and move_tut must then leave
    // both as they are.
    const Case cases[] = {
        {"Zoom_tut", 2, false, true, false},
        {"zoom_move_tut", 3, false, false, true},
        {"move_tut", 3, false, false, true},  // does nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        tut_object()->send_message(c.message);
        EXPECT_EQ(step(), c.step);
        EXPECT_EQ(shown("Move"), c.move);
        EXPECT_EQ(shown("Zoom"), c.zoom);
        EXPECT_EQ(shown("Shoot"), c.shoot);
        EXPECT_TRUE(tutorial::is_tut_running);
    }
}

TEST_F(Tutorial, CompletingAtAnyStepEndsTheTutorial) {
    for (int at : {0, 1, 2, 3, 4, 100}) {
        SCOPED_TRACE(at);
        // Reloaded for each step, since complete_tut leaves the tutorial's object inactive.
        load_tutorial();
        frames(1);
        // Written after the frame, or the start would replace it with 100 and each pass would test
        // the same step.
        prefs().set_int("tut", at);
        tut()->shoot_tut_panel.get()->set_active(true);
        tutorial::is_tut_running = true;
        tut_object()->send_message("complete_tut");
        EXPECT_EQ(step(), 5);
        EXPECT_FALSE(tutorial::is_tut_running);
        EXPECT_FALSE(shown("Shoot"));
        EXPECT_FALSE(tut_object()->active_self());
    }
}

TEST_F(Tutorial, ManagerNotesTheTaggedCameraWithoutAMainCamera) {
    engine::GameObject& cam = world->create("Eye");
    // The object carries nothing but the tag, so the manager has to find it by tag and not by a
    // camera component.
    cam.set_tag("MainCamera");
    engine::GameObject& o = world->create("TutManager");
    o.set_tag("tut_manager");
    auto* m = o.add_component<game::tut_manager>();
    m->should_show_help = true;
    game::GameManager::level_no = 2;
    o.send_message("custom_start");
    EXPECT_EQ(m->main_camera_obj.get(), &cam);
    o.send_message("stop_help");
    EXPECT_FALSE(m->should_show_help);
    EXPECT_FALSE(o.active_self());
}

TEST_F(Tutorial, LevelSceneCarriesTheTutorialAndItsManager) {
    use_shipped_content();
    // The tap below goes through this object's input script, so it is built before the scene loads
    // and lives until the test ends.
    engine::EngineSystems systems(*world, true);
    game::GameManager::level_no = 1;
    load("assult_scene");
    // This local hides the fixture's tut() for the rest of the test.
    auto* tut = world->find_object_of_type<tutorial>();
    ASSERT_NE(tut, nullptr);
    EXPECT_TRUE(tut->game_object().compare_tag("tutorial"));
    for (const engine::ObjectRef* panel :
         {&tut->move_tut_panel, &tut->zoom_btn_panel, &tut->shoot_tut_panel}) {
        ASSERT_NE(panel->get(), nullptr);
        EXPECT_EQ(panel->get()->parent()->name(), "TutorialPanel");
    }
    frames(1);
    ASSERT_TRUE(systems.input().script().tap_object(game::ShootingBot::kStartButton));
    frames(2);
    EXPECT_EQ(engine::Log::count("tut_manager not found"), 0u);
    EXPECT_NE(world->find_object_of_type<game::tut_manager>()->main_camera_obj.get(), nullptr);
    // Tapping the start button must not begin the guided steps: the value stays at the 100 written
    // by the start, and the move panel stays hidden.
    EXPECT_EQ(prefs().get_int("tut"), 100);
    EXPECT_FALSE(tut->move_tut_panel.get()->active_in_hierarchy());
    EXPECT_FALSE(engine::Log::contains("refused"));
}

}  // namespace
}  // namespace gametest
