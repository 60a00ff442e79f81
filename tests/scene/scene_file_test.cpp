// Scene and template files: hierarchy, fields, references, refusals, loading in the
// background.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/scene/log.h"
#include "platform/scene/scene_manager.h"
#include "test_components.h"

namespace coretest {
namespace {

// One frame of 1/60 s. Direct loads finish inside load_now and need no step; background loads
// advance one stage per frame, so their tests count steps of this length.
constexpr float kStep = 1.0f / 60.0f;

// Sets up a world whose content comes from memory: the template "crate" and the scene "level",
// which uses it. Many tests load "level" first, so that a later refusal can be checked against a
// scene that is already running. The log is static and outlives the fixture, so it is cleared here
// and its echo is put back in TearDown.
class SceneFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        register_test_types();
        events().clear();
        Log::clear();
        // Many of these tests cause errors on purpose; with the echo off they go to the log, where
        // the tests read them, and not to stderr.
        Log::set_echo(false);
        // With no such folder, a name that was not added as a source cannot be found on disk by
        // accident.
        world.scenes().set_content_dir("/nonexistent");
        // The id 2 belongs to this template: the reference leads to the Lid of the same copy,
        // whatever ids the scene around it uses.
        world.scenes().add_template_source("crate", R"({
            "name": "Crate", "tag": "crate",
            "components": [{"type": "fields_holder", "count": 1, "target": {"ref": 2}}],
            "children": [{"id": 2, "name": "Lid", "position": [0, 1, 0]}]
        })");
        // The player's fields refer to id 3 before the file has defined it, further down under
        // "children", so references can be bound only after the objects exist. Crate2 lists a
        // component type that its template already has and gives just the field it changes.
        world.scenes().add_scene_source("level", R"({
            "objects": [
              {"id": 1, "name": "Player", "tag": "Player", "layer": 8, "position": [1, 2, 3],
               "rotation": [0, 90, 0],
               "components": [{"type": "fields_holder", "count": 5, "speed": 2.5, "flag": true,
                               "label": "hi", "point": [1, 2, 3], "tint": "#ff000080",
                               "target": {"ref": 3}, "prefab": "crate", "numbers": [4, 5],
                               "points": [{"ref": 1}, {"ref": 3}, null]}],
               "children": [{"id": 3, "name": "Gun", "active": false}]},
              {"template": "crate", "name": "Crate2", "position": [0, 0, 9],
               "components": [{"type": "fields_holder", "count": 7}]}
            ]})");
    }
    void TearDown() override { Log::set_echo(true); }
    World world;
};

TEST_F(SceneFiles, LoadsHierarchyFieldsReferencesAndTemplateOverrides) {
    ASSERT_TRUE(world.scenes().load_now("level"));
    GameObject* player = world.find_with_tag("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->layer(), 8);
    EXPECT_EQ(player->transform().position(), Vec3(1, 2, 3));
    auto* f = player->get_component<fields_holder>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->count, 5);
    EXPECT_FLOAT_EQ(f->speed, 2.5f);
    EXPECT_TRUE(f->flag);
    EXPECT_EQ(f->label, "hi");
    // The last two hex digits of the tint are alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(f->tint.a, 0.5f, 0.01f);
    GameObject* gun = player->find_child("Gun");
    ASSERT_NE(gun, nullptr);
    EXPECT_FALSE(gun->active_self());
    EXPECT_EQ(f->target.get(), gun);
    EXPECT_EQ(f->numbers, (std::vector<int>{4, 5}));
    // The null entry keeps its place in the list as an empty reference, so the size is three and
    // not two. The size is asserted because the items are read by index below.
    ASSERT_EQ(f->points.size(), 3u);
    EXPECT_EQ(f->points[0].get(), player);
    EXPECT_FALSE(f->points[2].alive());
    ASSERT_FALSE(f->prefab.empty());

    // The template instance: its own field values over the template's, its inner reference
    // bound to its own child.
    GameObject* crate = world.find("Crate2");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->tag_name(), "crate");
    auto* cf = crate->get_component<fields_holder>();
    // The scene's 7 replaces the template's 1, while target, which the scene does not mention,
    // keeps the template's reference.
    EXPECT_EQ(cf->count, 7);
    EXPECT_EQ(cf->target.get(), crate->find_child("Lid"));
    // A listed type that the template already has is merged into the existing component, not added
    // as a second one.
    EXPECT_EQ(crate->components().size(), 1u);

    // Instantiating the template from the reference.
    GameObject* made = world.scenes().instantiate(f->prefab, {5, 0, 0}, Quat::identity());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "Crate");
    EXPECT_EQ(made->transform().position(), Vec3(5, 0, 0));
    // The count is back to the template's 1: the override to 7 touched Crate2 alone and did not
    // change the template.
    EXPECT_EQ(made->get_component<fields_holder>()->count, 1);
}

TEST_F(SceneFiles, AwakeRunsAfterTheWholeFileIsWired) {
    world.scenes().add_scene_source("wired", R"({"objects": [
        {"name": "A", "components": [{"type": "recorder", "label": "a"}]},
        {"name": "B", "components": [{"type": "recorder", "label": "b"}]}]})");
    ASSERT_TRUE(world.scenes().load_now("wired"));
    // Labels were set from the file before any hook ran.
    std::vector<std::string> want = {"a:awake", "a:enable", "b:awake", "b:enable"};
    EXPECT_EQ(events(), want);
}

TEST_F(SceneFiles, BadFilesAreRefusedWithOneLineNamingFileObjectAndField) {
    ASSERT_TRUE(world.scenes().load_now("level"));
    struct Case {
        const char* json;
        const char* expect;  // in the one error line
    };
    // The faults go from broken syntax through unknown types and fields to wrong values and
    // references. Each text is a part of the expected line, not the whole. The misspelt "cuont" is
    // deliberate: an unknown field is refused and not passed over, and the path "A/B" leads
    // through the parents to the faulty object.
    const Case cases[] = {
        {R"({"objects": [ {"name": "A",, } ]})", "scenes/bad.json: not JSON"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B",
             "components": [{"type": "no_such_thing"}]}]}]})",
         "scenes/bad.json: object \"A/B\": field \"no_such_thing\": unknown component"},
        {R"({"objects": [{"name": "A", "components": [{"type": "fields_holder", "cuont": 1}]}]})",
         "object \"A\": field \"fields_holder.cuont\": unknown field"},
        {R"({"objects": [{"name": "A", "components": [{"type": "fields_holder", "count": "x"}]}]})",
         "object \"A\": field \"fields_holder.count\": expected a whole number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "fields_holder",
             "target": {"ref": 99}}]}]})",
         "object \"A\": field \"fields_holder.target\": dangling reference to id 99"},
        {R"({"objects": [{"name": "A", "components": [{"type": "fields_holder",
             "prefab": "nope"}]}]})",
         "field \"fields_holder.prefab\": unknown template \"nope\""},
        {R"({"objects": [{"name": "A", "position": [1, 2]}]})",
         "object \"A\": field \"position\": expected an array of 3 numbers"},
        {R"({"objects": [{"name": "A", "id": 1}, {"name": "B", "id": 1}]})", "id 1 used twice"},
    };
    for (const Case& c : cases) {
        Log::clear();
        // Adding a source under the same name again replaces the earlier one, so each round loads
        // its own JSON.
        world.scenes().add_scene_source("bad", c.json);
        EXPECT_FALSE(world.scenes().load_now("bad")) << c.json;
        // Asking for ten lines and getting one shows that a refusal logs a single line. ASSERT
        // ends the test on another count, before lines[0] is read.
        auto lines = Log::last(10);
        ASSERT_EQ(lines.size(), 1u) << c.json;
        EXPECT_NE(lines[0].find(c.expect), std::string::npos) << lines[0];
        // Nothing of the bad file was made and the current scene goes on.
        EXPECT_EQ(world.scenes().active_scene(), "level");
        EXPECT_NE(world.find_with_tag("Player"), nullptr);
    }
    // After all the refusals the running scene must still be able to step.
    world.step(kStep);
}

// Objects nested `levels` deep through "children", innermost first written last.
std::string nested_objects(int levels) {
    // For two levels this gives {"name": "N", "children": [{"name": "N", "children": []}]}: the
    // innermost object has an empty list. Zero levels give an empty string.
    std::string s;
    for (int i = 0; i < levels; ++i)
        s += R"({"name": "N", "children": [)";
    for (int i = 0; i < levels; ++i)
        s += "]}";
    return s;
}

// Damaged bytes, each read as a scene and as a template: refused with one short line naming
// the file and the fault, the running scene kept, nothing made.
TEST_F(SceneFiles, DamagedBytesAreRefusedAsSceneAndAsTemplate) {
    ASSERT_TRUE(world.scenes().load_now("level"));
    // About a million characters (1 << 20 is 1,048,576), to show that the log line does not grow
    // with the input.
    const std::string long_text(1 << 20, 'x');
    struct Case {
        std::string object;  // one OBJECT: wrapped in {"objects": [...]} for the scene
        // Part of the one log line. It must fit both the scene and the template reading, so it
        // leaves out the file's path, which is checked separately.
        const char* expect;
    };
    // The numbers sit just past what a type can hold. 1e400 is too large for a double, so the
    // parser refuses it; 1e39 and 1e308 fit a double but not a float (about 3.4e38), so the field
    // refuses them. 4294967296 is 2^32 and would turn into layer 0 if cut to 32 bits, and
    // -4294967295 into layer 1, both valid, so the range must be checked on the full value.
    // 18446744073709551615 is 2^64 - 1, which a signed 64-bit cast would turn into -1.
    const Case cases[] = {
        {R"({"name": "A", "position": [1e400, 0, 0]})", "not JSON"},
        {R"({"name": "A", "components": [{"type": "fields_holder", "speed": -1e400}]})",
         "not JSON: line 1, column "},
        {R"({"name": "A", "components": [{"type": "fields_holder", "speed": -1e400}]})",
         "a number too large ('-1e400')"},
        {nested_objects(10000), "nested deeper than"},
        {nested_objects(kMaxObjectDepth + 10), "objects nested deeper than 100 levels"},
        {R"({"name": "A", "layer": 4294967296})",
         "object \"A\": field \"layer\": expected a layer from 0 to 31"},
        {R"({"name": "A", "layer": -4294967295})", "expected a layer from 0 to 31"},
        {R"({"name": "A", "id": 18446744073709551615})",
         "object \"A\": field \"id\": expected a whole number from"},
        {R"({"name": "A", "components": [{"type": "fields_holder", "count": 4294967297}]})",
         "field \"fields_holder.count\": expected a whole number from -2147483648 to"},
        {R"({"name": "A", "components": [{"type": "fields_holder", "speed": 1e39}]})",
         "field \"fields_holder.speed\": number out of range"},
        {R"({"name": "A", "scale": [1, 1e308, 1]})",
         "field \"scale\": item 1: number out of range"},
        {R"({"name": "A", "components": [{"type": "fields_holder", "tint": [1, 1, 1, 1e39]}]})",
         "fields_holder.tint\": item 3: number out of range"},
        {R"({"name": "A", "components": [{"type": "fields_holder", "numbers": [1, 99999999999]}]})",
         "fields_holder.numbers\": item 1: expected a whole number from"},
        {R"({"name": "A", "components": [{"type": "fields_holder",
            "target": {"ref": 18446744073709551615}}]})",
         "expected an object reference"},
        // Overlong values are quoted cut: an unknown type, a key, a name, raw bytes.
        {R"({"name": "A", "components": [{"type": ")" + long_text + R"("}]})",
         "unknown component \"xxxx"},
        {R"({"name": "A", ")" + long_text + R"(": 1})", "unknown key"},
        {R"({"name": ")" + long_text + R"(", "layer": 99})", "expected a layer from 0 to 31"},
        {R"({"name": "A", "tag": )" + long_text + "}", "not JSON"},
    };
    for (const Case& c : cases) {
        // The same object is read by two routes: bare as a template, and wrapped in an "objects"
        // list as a scene. Both must give the same fault.
        for (bool as_template : {false, true}) {
            // The trace quotes just the first 80 characters, since some inputs are a megabyte
            // long.
            SCOPED_TRACE(std::string(as_template ? "template: " : "scene: ") +
                         c.object.substr(0, 80));
            Log::clear();
            if (as_template) {
                world.scenes().add_template_source("damaged", c.object);
                EXPECT_EQ(world.scenes().instantiate("damaged", {}, Quat::identity()), nullptr);
            } else {
                world.scenes().add_scene_source("damaged", R"({"objects": [)" + c.object + "]}");
                EXPECT_FALSE(world.scenes().load_now("damaged"));
            }
            auto lines = Log::last(10);
            ASSERT_EQ(lines.size(), 1u);
            // The source is in memory, yet the line names it by the path that a file of that kind
            // would have.
            EXPECT_NE(lines[0].find(as_template ? "templates/damaged.json" : "scenes/damaged.json"),
                      std::string::npos)
                << lines[0].substr(0, 300);
            EXPECT_NE(lines[0].find(c.expect), std::string::npos) << lines[0].substr(0, 300);
            // Holds for the megabyte inputs too, so long values must be cut before they are
            // quoted.
            EXPECT_LT(lines[0].size(), 1000u);
            EXPECT_EQ(world.scenes().active_scene(), "level");
            // The nested cases name their objects "N" and the others "A", so these two lookups
            // cover what a half-built load would leave behind.
            EXPECT_EQ(world.find("N"), nullptr);
            EXPECT_EQ(world.find("A"), nullptr);
        }
    }
    // The limits are well above real content: a hundred levels still load.
    world.scenes().add_scene_source("deep",
                                    R"({"objects": [)" + nested_objects(kMaxObjectDepth) + "]}");
    EXPECT_TRUE(world.scenes().load_now("deep")) << ::testing::PrintToString(Log::last(1));
}

// `n` components of `type` as a scene file's list.
std::string components_of(const char* type, std::size_t n) {
    // The separator goes before each item but the first, so there is no trailing comma, which JSON
    // forbids. With n = 2 the result is [{"type": "recorder"}, {"type": "recorder"}] for
    // recorders, and with n = 0 it is [].
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += std::string(i ? ", " : "") + "{\"type\": \"" + type + "\"}";
    return "[" + s + "]";
}

// An object may carry far more components than the game's own, but not thousands: past the
// limit the file is refused before anything is made. Over a template, a listed type the
// root already has sets its fields and does not count again.
TEST_F(SceneFiles, AnObjectWithTooManyComponentsIsRefused) {
    ASSERT_TRUE(world.scenes().load_now("level"));
    const std::size_t limit = kMaxComponentsPerObject;
    // Brings one component of its own, which counts towards the limit of an object built on it.
    world.scenes().add_template_source("one", R"({"name": "One",
        "components": [{"type": "fields_holder"}]})");
    struct Case {
        std::string object;
        bool loads;
    };
    // Without a template, the limit loads and one more does not, on a root or on a child. Over
    // "one", the template's own component takes a place: limit - 1 recorders make exactly the
    // limit and load, while limit recorders make one too many. In the last case 3 * limit entries
    // all fall on the fields_holder that is already there, so the object still has one component.
    // Repeated recorders, by contrast, count one by one.
    const Case cases[] = {
        {R"({"name": "A", "components": )" + components_of("recorder", limit) + "}", true},
        {R"({"name": "A", "components": )" + components_of("recorder", limit + 1) + "}", false},
        {R"({"name": "A", "components": )" + components_of("recorder", 100000) + "}", false},
        {R"({"name": "A", "children": [{"name": "B", "components": )" +
             components_of("recorder", limit + 1) + "}]}",
         false},
        {R"({"template": "one", "name": "A", "components": )" +
             components_of("recorder", limit - 1) + "}",
         true},
        {R"({"template": "one", "name": "A", "components": )" + components_of("recorder", limit) +
             "}",
         false},
        {R"({"template": "one", "name": "A", "components": )" +
             components_of("fields_holder", 3 * limit) + "}",
         true},
    };
    for (const Case& c : cases) {
        Log::clear();
        // The same name is used again for each case, so the new source takes the place of the
        // last.
        world.scenes().add_scene_source("many", R"({"objects": [)" + c.object + "]}");
        EXPECT_EQ(world.scenes().load_now("many"), c.loads) << c.object.substr(0, 80);
        if (c.loads) {
            ASSERT_NE(world.find("A"), nullptr);
            // A case that loads makes "many" the active scene. Going back to "level" removes its
            // "A" and restores the state that the checks for the next refused case rely on.
            EXPECT_TRUE(world.scenes().load_now("level"));
            continue;
        }
        auto lines = Log::last(10);
        ASSERT_EQ(lines.size(), 1u);
        // The limit is written into the expected text from the constant, so changing the constant
        // does not break this check.
        EXPECT_NE(lines[0].find("field \"components\": more than " + std::to_string(limit) +
                                " components on one object"),
                  std::string::npos)
            << lines[0];
        EXPECT_EQ(world.scenes().active_scene(), "level");
        EXPECT_EQ(world.find("A"), nullptr);
    }
}

TEST_F(SceneFiles, SceneNamesCannotLeaveTheContentFolder) {
    // The name is turned down as a name: the log must say "bad scene name", not that a file is
    // missing.
    EXPECT_FALSE(world.scenes().load_now("../../etc/passwd"));
    EXPECT_TRUE(Log::contains("bad scene name"));
}

TEST_F(SceneFiles, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    ASSERT_TRUE(world.scenes().load_now("level"));
    world.scenes().add_scene_source("menu", R"({"objects": [{"name": "Menu", "tag": "menu"}]})");
    auto op = world.scenes().load_scene_async("menu");
    // Set before the first step. Left at its default, the load would finish and switch scenes on
    // the fourth frame.
    op->allow_scene_activation = false;
    float last = 0;
    // Twenty frames are far more than the three it takes to reach 0.9, so staying there shows that
    // the load is held and not just slow. Within the loop, progress may stand still but not fall
    // back.
    for (int i = 0; i < 20; ++i) {
        world.step(kStep);
        EXPECT_GE(op->progress(), last);
        EXPECT_LE(op->progress(), 0.9f);
        last = op->progress();
    }
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->is_done());
    EXPECT_EQ(world.scenes().active_scene(), "level");
    EXPECT_NE(world.find_with_tag("Player"), nullptr);  // the old scene plays on

    op->allow_scene_activation = true;
    // One frame is enough from here, since the stages before activation are already done.
    world.step(kStep);
    EXPECT_TRUE(op->is_done());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(world.scenes().active_scene(), "menu");
    EXPECT_EQ(world.find_with_tag("Player"), nullptr);
    EXPECT_NE(world.find_with_tag("menu"), nullptr);
}

// The background load reads and parses on a worker thread, but its stages still come on
// fixed frames; the template files it read ahead are the ones the scene gets, an in-memory
// source still wins over a file, and a broken template file is refused as a direct load
// refuses it.
TEST_F(SceneFiles, BackgroundLoadReadsFilesAheadAndKeepsItsFrames) {
    // The process id in the folder name keeps test runs at the same time from writing into each
    // other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("scene_ahead_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "templates");
    auto write = [&](const std::string& rel, const std::string& text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before a load reads it.
        std::ofstream(dir / rel) << text;
    };
    // "barrel" is on disk only and brings in "lamp" through its child, so reading ahead has to
    // follow templates inside templates. "crate" is both on disk and in memory, with different
    // tags to tell which one was used.
    write("scenes/field.json", R"({"objects": [{"template": "barrel"}, {"template": "crate"}]})");
    write("scenes/bad.json", R"({"objects": [{"template": "broken"}]})");
    write("templates/barrel.json",
          R"({"name": "Barrel", "tag": "barrel", "children": [{"template": "lamp"}]})");
    write("templates/lamp.json", R"({"name": "Lamp", "tag": "lamp"})");
    write("templates/crate.json", R"({"name": "DiskCrate", "tag": "disk_crate"})");
    write("templates/broken.json", "{ nope");
    // Replaces the missing folder that the fixture set, so the files written above can now be
    // found.
    world.scenes().set_content_dir(dir.string());

    auto op = world.scenes().load_scene_async("field");
    // One value per frame: three stages up to 0.9, then the switch to the new scene. A quick or
    // slow worker must not change these steps.
    const float expected[] = {0.3f, 0.6f, 0.9f, 1.0f};
    for (float p : expected) {
        world.step(kStep);
        EXPECT_FLOAT_EQ(op->progress(), p);
    }
    EXPECT_TRUE(op->is_done());
    EXPECT_FALSE(op->failed());
    EXPECT_NE(world.find_with_tag("barrel"), nullptr);
    EXPECT_NE(world.find_with_tag("lamp"), nullptr);
    EXPECT_NE(world.find_with_tag("crate"), nullptr);  // the in-memory source
    EXPECT_EQ(world.find_with_tag("disk_crate"), nullptr);

    EXPECT_FALSE(world.scenes().load_now("bad"));
    // Copied out before the log is cleared, to be compared with what the background load writes.
    const std::string direct = Log::last(1).front();
    Log::clear();
    auto bad = world.scenes().load_scene_async("bad");
    for (int i = 0; i < 4; ++i)
        world.step(kStep);
    EXPECT_TRUE(bad->failed());
    // The whole line is compared, so reading on the worker must not change the wording of a
    // refusal.
    EXPECT_EQ(Log::last(1).front(), direct);
    EXPECT_EQ(world.scenes().active_scene(), "field");
    // Reached even after a failed check, because EXPECT lets the test go on. An ASSERT added above
    // would return early and leave the folder behind.
    std::filesystem::remove_all(dir);
}

TEST_F(SceneFiles, BackgroundLoadOfABadFileFailsAndKeepsTheScene) {
    ASSERT_TRUE(world.scenes().load_now("level"));
    world.scenes().add_scene_source("broken", "{ nope");
    auto op = world.scenes().load_scene_async("broken");
    for (int i = 0; i < 5; ++i)
        world.step(kStep);
    // A failed load counts as done too, so code that waits for is_done does not wait for ever;
    // failed() tells the two endings apart.
    EXPECT_TRUE(op->is_done());
    EXPECT_TRUE(op->failed());
    EXPECT_EQ(world.scenes().active_scene(), "level");
    EXPECT_TRUE(Log::contains("scene \"broken\" refused"));
}

TEST_F(SceneFiles, ReloadMakesTheSceneAnewAndPersistentObjectsSurvive) {
    ASSERT_TRUE(world.scenes().load_now("level"));
    GameObject& keeper = world.create("ads");
    world.dont_destroy_on_load(keeper);
    // Kept as a reference and not as a pointer, since the object is gone after the reload and a
    // pointer could not be asked whether it is alive.
    ObjectRef old_player = world.find_with_tag("Player");
    ObjectRef k = &keeper;
    world.scenes().reload_scene();
    world.step(kStep);
    EXPECT_FALSE(old_player.alive());
    // Found by the same tag while the old reference is dead, so this is a new object and not the
    // old one kept.
    EXPECT_NE(world.find_with_tag("Player"), nullptr);
    EXPECT_TRUE(k.alive());
}

TEST_F(SceneFiles, TemplatesThatContainThemselvesAreRefused) {
    // The template's child is the template itself, so expanding it without a check would have no
    // end.
    world.scenes().add_template_source("loop",
                                       R"({"name": "L", "children": [{"template": "loop"}]})");
    std::string err;
    // The fault shows up when the template is looked up, before anything is instantiated: the
    // result is null and the reason is in err.
    EXPECT_EQ(world.scenes().find_template("loop", err), nullptr);
    EXPECT_NE(err.find("contains itself"), std::string::npos) << err;
}

}  // namespace
}  // namespace coretest

namespace coretest {
namespace {

// Builds more from its own awake, as a level's start-up does.
class builds_on_awake : public Component {
  public:
    // Filled from the scene file before awake runs, which is what lets awake use it.
    TemplateRef what;
    ObjectRef made;
    // Ties the "what" key in the file to the member; a key that no field claims would be refused
    // as unknown.
    static void reflect(Reflect<builds_on_awake>& r) { r.field("what", &builds_on_awake::what); }
    // Runs while the scene that holds this component is still waking its objects, so one build
    // happens inside another.
    void awake() override { made = world().scenes().instantiate(what, {0, 0, 0}, {}); }
};

TEST(SceneBuilds, AnAwakeThatInstantiatesGetsAFullyWiredCopy) {
    register_test_types();
    register_types<builds_on_awake>();
    events().clear();
    World world;
    world.scenes().add_template_source("piece", R"({"name": "Piece",
        "components": [{"type": "recorder", "label": "piece"}],
        "children": [{"name": "Part", "components": [{"type": "recorder", "label": "part"}]}]})");
    // Builder stands before After, so its awake makes the piece while After is still waiting for
    // its own.
    world.scenes().add_scene_source("s", R"({"objects": [
        {"name": "Builder", "components": [{"type": "builds_on_awake", "what": "piece"}]},
        {"name": "After", "components": [{"type": "recorder", "label": "after"}]}]})");
    ASSERT_TRUE(world.scenes().load_now("s"));
    auto* b = world.find("Builder")->get_component<builds_on_awake>();
    ASSERT_TRUE(b->made.alive());
    // The piece and its child wake during Builder's turn, parent first, and After follows. The
    // labels "piece" and "part" in place of the default show that the copy's fields were set
    // before its hooks ran. Builder logs nothing itself.
    std::vector<std::string> want = {"piece:awake", "piece:enable", "part:awake",
                                     "part:enable", "after:awake",  "after:enable"};
    EXPECT_EQ(events(), want);
}

}  // namespace
}  // namespace coretest

// The log keeps a line of any length cut to its limit; stderr shows warnings and errors, and
// informational lines only when verbose.
TEST(LogLines, LongLinesAreCutAndInformationStaysInTheLog) {
    engine::Log::clear();
    // The echo has to be on for anything to reach stderr. Verbose is expected to be off at this
    // point, as the first info line must stay out of the captured text.
    engine::Log::set_echo(true);
    testing::internal::CaptureStderr();
    engine::Log::info(std::string(100000, 'x'));
    engine::Log::warning("a warning");
    engine::Log::set_verbose(true);
    engine::Log::info("now shown");
    // Put back because the setting is static and would carry over into later tests.
    engine::Log::set_verbose(false);
    const std::string err = testing::internal::GetCapturedStderr();
    // The warning gets a prefix and the informational line gets none. The line of 100000
    // characters does not appear, though the log below still has it.
    EXPECT_EQ(err, "warning: a warning\nnow shown\n");
    // The lines come oldest first, so the long one is lines[0].
    const auto lines = engine::Log::last(3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_LE(lines[0].size(), engine::Log::kMaxLine);
    // Together with the check above, the kept length must lie from kMaxLine - 7 to kMaxLine, so
    // the line is cut near the limit and not dropped or cut far short.
    EXPECT_GT(lines[0].size(), engine::Log::kMaxLine - 8);
}
