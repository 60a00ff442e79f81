// Clips: sampling, reading clip files, and the library's references, sources and errors.

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "anim_fixture.h"

namespace animtest {
namespace {

using json = nlohmann::json;

TEST(ClipSampling, KeysInterpolateAndHoldOutsideTheirRange) {
    Clip c("c", 2);
    // Added out of order on purpose.
    c.position_key("Arm", 2, {2, 0, 0}).position_key("Arm", 0, {0, 0, 0});
    // The middle key goes in last, so the samples below only come out right if the track orders
    // its keys by time. At 0.5 the arm is halfway from (0, 0, 0) to (0, 4, 0); at 1.5 it is
    // halfway from (0, 4, 0) to (2, 0, 0), which is (1, 2, 0).
    c.position_key("Arm", 1, {0, 4, 0});
    c.rotation_key("Arm", 0.5f, Vec3{0, 0, 0}).rotation_key("Arm", 1.5f, Vec3{0, 90, 0});
    const ClipTrack& t = c.tracks.at(0);
    // Position and rotation keys for the same path must share one track.
    ASSERT_EQ(c.tracks.size(), 1u);
    struct Case {
        float time;
        Vec3 pos;
        float yaw;
    };
    // Rotation keys run only from 0.5 to 1.5, so time 1 is halfway between yaw 0 and 90 and gives
    // 45, while -1 and 3 lie outside both key ranges and hold the end values.
    const Case cases[] = {{-1, {0, 0, 0}, 0},
                          {0.5f, {0, 2, 0}, 0},
                          {1, {0, 4, 0}, 45},
                          {1.5f, {1, 2, 0}, 90},
                          {3, {2, 0, 0}, 90}};
    for (const Case& k : cases) {
        Vec3 p = t.position.sample(k.time);
        EXPECT_NEAR(distance(p, k.pos), 0.0f, 1e-5f) << "t " << k.time;
        EXPECT_NEAR(yaw_of(t.rotation.sample(k.time)), k.yaw, 0.05f) << "t " << k.time;
    }
}

TEST(ClipSampling, RotationsTakeTheShortWayRoundSoRotorsSpin) {
    Clip rotor("rotor", 1, WrapMode::Loop);
    // Steps of 90 degrees leave no doubt which way is shorter. With only the keys 0 and 360, both
    // ends would be the same orientation and the rotor would stand still.
    for (int i = 0; i <= 4; ++i)
        rotor.rotation_key("", i * 0.25f, Vec3{0, i * 90.0f, 0});
    const RotationKeys& k = rotor.tracks.at(0).rotation;
    for (float t : {0.1f, 0.3f, 0.6f, 0.9f}) {
        // Comparing orientations avoids trouble with equal angles written differently. At 0.6 the
        // sample is 0.4 of the way from 180 to 270, so 216 degrees, the same as 0.6 * 360.
        EXPECT_NEAR(angle_between(k.sample(t), Quat::euler(0, t * 360, 0)), 0.0f, 0.05f) << t;
    }
    // With true the time wraps, 2.25 becoming 0.25 in a clip of length 1. With false it stops at
    // the end, even though the clip's own mode is Loop.
    EXPECT_NEAR(rotor.local_time(2.25f, true), 0.25f, 1e-5f);
    EXPECT_NEAR(rotor.local_time(2.25f, false), 1.0f, 1e-6f);
}

TEST(ClipFiles, ReadsAClipWithDefaults) {
    // Each key row is a time followed by three values. The text gives no name, no length and no
    // path for the second track, so those must come from the defaults checked below.
    json j = json::parse(R"({"wrap": "hold", "tracks": [
        {"path": "Arm/Hand", "position": [[0, 1, 2, 3], [0.8, 1, 2, 4]],
         "rotation": [[0, 0, 90, 0]]},
        {"rotation": [[0.2, 10, 0, 0]]}]})");
    Clip c;
    std::string error;
    ASSERT_TRUE(parse_clip(j, "Reload", c, error)) << error;
    EXPECT_EQ(c.name, "Reload");
    EXPECT_FLOAT_EQ(c.length, 0.8f);  // the last key
    EXPECT_EQ(c.wrap, WrapMode::Clamp);
    ASSERT_EQ(c.tracks.size(), 2u);
    EXPECT_EQ(c.tracks[0].path, "Arm/Hand");
    EXPECT_EQ(c.tracks[1].path, "");
    EXPECT_NEAR(yaw_of(c.tracks[0].rotation.sample(0)), 90.0f, 1e-3f);
}

TEST(ClipFiles, RefusesBrokenClipsNamingTheFault) {
    struct Case {
        const char* text;
        const char* fault;
    };
    // Each fault is a fragment of the expected message. A clip with no length and no tracks has no
    // last key to take a length from, so it is refused like an explicit 0.
    const Case cases[] = {
        {R"([1, 2])", "JSON object"},
        {R"({"length": 0})", "above 0"},
        {R"({"tracks": []})", "above 0"},
        {R"({"length": 1, "wrap": "bounce"})", "\"wrap\" must be"},
        {R"({"length": 1, "tracks": {}})", "expected a list"},
        {R"({"tracks": [{"path": "A", "position": [[0, 1, 2]]}]})", "track 0: position key 0"},
        {R"({"tracks": [{"rotation": [[1, 0, 0, 0], [0.5, 0, 0, 0]]}]})", "ascending"},
        {R"({"tracks": [{"rotation": [[-1, 0, 0, 0]]}]})", "not negative"},
        {R"({"tracks": [{"path": 3}]})", "\"path\""},
        {R"({"tracks": [{"scale": [[0, 1, 1, 1]]}]})", "unknown field \"scale\""},
        {R"({"length": 1, "loop": true})", "unknown field \"loop\""},
        {R"({"name": "", "length": 1})", "\"name\""},
    };
    for (const Case& k : cases) {
        // A fresh error string for each case keeps an earlier message from satisfying a later
        // search.
        Clip c;
        std::string error;
        EXPECT_FALSE(parse_clip(json::parse(k.text), "x", c, error)) << k.text;
        EXPECT_NE(error.find(k.fault), std::string::npos) << k.text << " gave: " << error;
    }
}

class AnimLibrary : public AnimTest {};

TEST_F(AnimLibrary, FindsClipsByFileAndByFileAndName) {
    ClipLibrary& lib = ClipLibrary::instance();
    lib.add_source("single", R"({"length": 0.5, "tracks": []})");
    lib.add_source("set", R"({"clips": [{"name": "A", "length": 1}, {"name": "B", "length": 2}]})");
    auto single = lib.clip("single");
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->name, "single");
    EXPECT_EQ(lib.clip("single"), single);  // kept, not read again
    ASSERT_NE(lib.clip("set:B"), nullptr);
    EXPECT_FLOAT_EQ(lib.clip("set:B")->length, 2.0f);
    EXPECT_EQ(lib.clip("set"), nullptr);  // two clips, none called "set"
    EXPECT_EQ(lib.clip("set:C"), nullptr);
    // The repeated lookup is for the count below: the same missing clip is logged once, however
    // often it is asked for.
    EXPECT_EQ(lib.clip("set:C"), nullptr);
    EXPECT_EQ(Log::count("\"C\" not found"), 1u);

    // Adding the clip must override the failed lookups above, so a remembered miss may not stick.
    lib.add_clip("set:C", Clip("C", 3));
    ASSERT_NE(lib.clip("set:C"), nullptr);
    EXPECT_EQ(ClipLibrary::clip_part("set:C"), "C");
    EXPECT_EQ(ClipLibrary::file_part("set:C"), "set");
}

TEST_F(AnimLibrary, ReadsContentFilesAndRefusesPathsOutOfTheFolder) {
    ClipLibrary& lib = ClipLibrary::instance();
    auto shoot = lib.clip("test_rifle:Shoot");
    ASSERT_NE(shoot, nullptr);
    EXPECT_EQ(shoot->wrap, WrapMode::Once);
    // A controller file's own clips are clips like any other.
    ASSERT_NE(lib.clip("test_soldier:walk"), nullptr);
    EXPECT_NE(lib.controller("test_soldier"), nullptr);

    // Separators are refused even where the path would not climb, as in "a/b". Each name is asked
    // for once, hence four log lines.
    for (const char* bad : {"../scenes/main_menu", "a/b", "..", "x\\y"}) {
        EXPECT_EQ(lib.clip(bad), nullptr) << bad;
    }
    EXPECT_EQ(Log::count("bad animation file name"), 4u);
    EXPECT_EQ(lib.controller("no_such_controller"), nullptr);
    EXPECT_EQ(lib.controller("no_such_controller"), nullptr);
    EXPECT_EQ(Log::count("no_such_controller"), 1u);
}

TEST_F(AnimLibrary, EveryContentAnimationFileReadsCleanly) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(content_dir()) / "animations";
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        ++files;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        // Cleared for each file, so the log check at the end of the loop speaks of this file
        // alone.
        Log::clear();
        std::ifstream in(entry.path());
        json doc = json::parse(in, nullptr, false);
        ASSERT_FALSE(doc.is_discarded());
        if (is_controller_doc(doc)) {
            auto ctrl = ClipLibrary::instance().controller(name);
            ASSERT_NE(ctrl, nullptr);
            for (const AnimStateDef& st : ctrl->states) {
                // A state may have no clip reference, but one that has a reference must have it
                // resolved.
                EXPECT_TRUE(st.clip_ref.empty() || st.clip) << st.name.str();
            }
        } else if (doc.contains("clips")) {
            for (const json& c : doc["clips"]) {
                EXPECT_NE(ClipLibrary::instance().clip(name + ":" + c.value("name", "")), nullptr);
            }
        } else {
            EXPECT_NE(ClipLibrary::instance().clip(name), nullptr);
        }
        EXPECT_TRUE(Log::last(1).empty()) << last_line();
    }
    // An empty folder would otherwise pass, as the loop would have checked nothing.
    EXPECT_GE(files, 2);
}

}  // namespace
}  // namespace animtest
