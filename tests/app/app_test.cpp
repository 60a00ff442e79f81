// The command line and the headless run as a user starts them.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/app/app.h"
#include "platform/app/engine_systems.h"
#include "platform/net/http.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/world.h"

namespace {

using engine::AppOptions;
using engine::GameHooks;

// Runs the game; its stdout, or with `stderr_only` its stderr. `status` gets the exit code.
std::string run(const std::string& args, int* status = nullptr, bool stderr_only = false) {
    // The order of the redirections matters: 2>&1 first sends stderr to the pipe, then stdout
    // alone goes to /dev/null. The other way round both would be lost. The line is read by a
    // shell, so quotes inside args are shell quotes, and '' passes an empty argument.
    std::string cmd = std::string(SNIPER_BINARY) + " " + args +
                      (stderr_only ? " 2>&1 >/dev/null" : " 2>/dev/null");
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    std::size_t n;
    // Reads to the end before pclose, so a long dump cannot leave the game blocked on a full pipe.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int st = pclose(p);
    // Anything but a normal exit becomes -1, which no test can mistake for exit code 0.
    if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

TEST(CommandLine, ParsesTheEngineOptionsAndRefusesBadOnes) {
    GameHooks hooks;
    AppOptions o;
    bool help = false;
    std::string err;
    // The first element stands for the program name, as in argv, and is not parsed as an option.
    ASSERT_TRUE(
        engine::parse_options({"sniper", "--headless", "--frames", "120", "--seed", "9", "--scene",
                               "demo", "--prefs", "/tmp/p.db", "--dump", "--offline"},
                              hooks, o, help, err));
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.seed, 9u);
    EXPECT_EQ(o.scene, "demo");
    EXPECT_EQ(o.prefs, "/tmp/p.db");
    EXPECT_TRUE(o.dump);
    EXPECT_TRUE(o.offline);
    // Covers a missing value, a non-number, a negative count, an unknown option, a seed above
    // 4294967295 (the largest 32-bit value) and an empty name.
    const std::vector<std::vector<std::string>> bad = {
        {"sniper", "--frames"}, {"sniper", "--frames", "x"},         {"sniper", "--frames", "-3"},
        {"sniper", "--bogus"},  {"sniper", "--seed", "99999999999"}, {"sniper", "--prefs", ""},
    };
    for (const auto& args : bad) {
        AppOptions b;
        EXPECT_FALSE(engine::parse_options(args, hooks, b, help, err)) << args.back();
        EXPECT_FALSE(err.empty());
    }
}

TEST(CommandLine, GameOptionsGoThroughTheHook) {
    GameHooks hooks;
    int level = 0;
    // The hook returns how many arguments it used: 0 when the option is not its own, -1 when it is
    // but is malformed, 2 for the option and its value. For "--level 4" at index 1, parsing goes
    // on at index 3, which is why --headless is still seen.
    hooks.parse_option = [&](const std::vector<std::string>& a, std::size_t i) {
        if (a[i] != "--level") return 0;
        if (i + 1 >= a.size()) return -1;
        level = std::stoi(a[i + 1]);
        return 2;
    };
    AppOptions o;
    bool help = false;
    std::string err;
    EXPECT_TRUE(
        engine::parse_options({"sniper", "--level", "4", "--headless"}, hooks, o, help, err));
    EXPECT_EQ(level, 4);
    EXPECT_TRUE(o.headless);
    // With no value after --level the hook returns -1, and that must fail the whole parse.
    EXPECT_FALSE(engine::parse_options({"sniper", "--level"}, hooks, o, help, err));
}

TEST(HeadlessRun, DumpsOneJsonObjectAfterTheFrames) {
    std::string prefs = testing::TempDir() + "app_test_prefs.db";
    // A store left by an earlier test run would show up in the dump, so the first run starts
    // without one.
    std::remove(prefs.c_str());
    int status = 0;
    std::string out = run("--headless --frames 120 --dump --scene demo --prefs " + prefs, &status);
    ASSERT_EQ(status, 0) << out;
    // Stdout must hold the JSON object and nothing else, or this parse gives a discarded value.
    auto j = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << out;
    EXPECT_EQ(j["frame"], 120);
    EXPECT_EQ(j["scene"], "demo");
    // Time is simulated, not measured: 120 frames of 1/60 s make 2 s. Measured time would also
    // break the comparison of the two runs below.
    EXPECT_NEAR(j["time"].get<double>(), 2.0, 1e-3);
    EXPECT_EQ(j["time_scale"], 1.0);
    EXPECT_TRUE(j["prefs"].is_object());
    EXPECT_GT(j["objects"].get<int>(), 0);
    ASSERT_TRUE(j["log"].is_array());
    EXPECT_LE(j["log"].size(), 200u);
    // The same seed gives the same run.
    std::string again = run("--headless --frames 120 --dump --scene demo --prefs " + prefs);
    EXPECT_EQ(out, again);
}

TEST(HeadlessRun, AMissingFirstSceneEndsWithAnErrorNotACrash) {
    int status = 0;
    std::string out =
        run("--headless --frames 5 --dump --scene no_such_scene --prefs :memory:", &status);
    EXPECT_NE(status, 0);
    // The run fails, yet the dump is still written, so a caller can read the reason from its log.
    auto j = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << out;
    EXPECT_NE(j["log"].dump().find("no_such_scene"), std::string::npos);
}

TEST(HeadlessRun, ABadValueGivesOneLineAndNoRun) {
    struct Case {
        const char* args;
        const char* line;
    };
    const Case cases[] = {
        {"--frames x", "sniper: --frames wants a count (see --help)\n"},
        {"--frames -3", "sniper: --frames wants a count (see --help)\n"},
        {"--seed 99999999999", "sniper: --seed wants a number (see --help)\n"},
        {"--bogus", "sniper: unknown option --bogus (see --help)\n"},
        {"--frames", "sniper: --frames needs a value (see --help)\n"},
        // An empty name must not fall back to the player's own store.
        {"--prefs ''", "sniper: --prefs wants a value, not an empty one (see --help)\n"},
        {"--content ''", "sniper: --content wants a value, not an empty one (see --help)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string args = std::string("--headless --dump ") + c.args;
        int status = 0;
        // The whole of stderr is compared, newline included, so one extra line of output fails the
        // case. Exit code 2 marks a refused command line.
        EXPECT_EQ(run(args, &status, true), c.line);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(run(args), "");  // no run, so no dump
    }
}

// A level the game does not have is played as level 1, as before, and the run says so in
// one line on stderr; a level it has says nothing.
TEST(HeadlessRun, ALevelThatIsNotMadePlaysLevelOneAndSaysSoOnce) {
    struct Case {
        const char* level;
        int played;
    };
    const Case cases[] = {{"0", 1}, {"31", 1}, {"1000", 1}, {"1", 1}, {"30", 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const std::string args =
            std::string("--headless --frames 2 --prefs :memory: --level ") + c.level;
        int status = 0;
        const std::string err = run(args, &status, true);
        EXPECT_EQ(status, 0);
        std::size_t lines = 0;
        for (std::size_t at = 0; (at = err.find("--level", at)) != std::string::npos; ++at)
            ++lines;
        EXPECT_EQ(lines, c.played == std::atoi(c.level) ? 0u : 1u) << err;
        auto j = nlohmann::json::parse(run(args + " --dump"), nullptr, false);
        ASSERT_FALSE(j.is_discarded());
        EXPECT_EQ(j["level"], c.played);
    }
}

// --levels K is the campaign bot's: without --bot it would do nothing, so it is refused.
TEST(HeadlessRun, LevelsWithoutTheBotIsRefused) {
    int status = 0;
    EXPECT_EQ(run("--headless --dump --levels 3", &status, true),
              "sniper: --levels: needs --bot (the campaign bot plays the levels) (see --help)\n");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(run("--headless --dump --levels 3"), "");  // no run, so no dump
    for (const char* args : {"--levels 2 --bot idle", "--bot idle --levels 2"}) {
        SCOPED_TRACE(args);
        run(std::string("--headless --frames 2 --prefs :memory: ") + args, &status);
        EXPECT_EQ(status, 0);
    }
}

TEST(HeadlessRun, BytesThatAreNotUtf8StillGiveValidJson) {
    const std::string prefs = testing::TempDir() + "app_test_not_utf8.db";
    std::remove(prefs.c_str());
    {
        // The inner block destroys this object before the game is started on the same file.
        engine::Prefs p(prefs);
        // A hex escape runs on through every hex digit after it. Here "o" ends it; a letter from a
        // to f in that place would be swallowed into the byte.
        p.set_string("callsign", "gh\xff\xfeost");
        p.set_int("key\xff", 3);
    }
    const std::string bad = "\xEF\xBF\xBD\xEF\xBF\xBD";  // each byte is one U+FFFD
    struct Case {
        const char* scene;
        std::string logged;  // a log line that must come through, its bytes replaced
    };
    // A scene that loads ends the run normally; one that does not ends it early, with its name
    // in the log. Both dump.
    const Case cases[] = {{"demo", ""}, {"'no_such_\xff\xfe_scene'", "no_such_" + bad + "_scene"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        std::string out =
            run("--headless --frames 3 --dump --prefs " + prefs + " --scene " + c.scene);
        // The parser rejects invalid UTF-8, so a raw byte left anywhere in the dump would be
        // caught here.
        auto j = nlohmann::json::parse(out, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << out;
        EXPECT_EQ(j["prefs"]["callsign"], "gh" + bad + "ost");
        EXPECT_EQ(j["prefs"]["key\xEF\xBF\xBD"], 3);
        EXPECT_NE(j["log"].dump().find(c.logged), std::string::npos);
    }
    std::remove(prefs.c_str());
}

TEST(HeadlessRun, HelpListsTheOptions) {
    int status = 0;
    std::string out = run("--help", &status);
    EXPECT_EQ(status, 0);
    for (const char* opt : {"--headless", "--frames", "--scene", "--seed", "--prefs", "--dump"}) {
        EXPECT_NE(out.find(opt), std::string::npos) << opt;
    }
}

#if defined(SNIPER_CMAKE) && defined(SNIPER_BUILD_DIR)
// The game as `cmake --install` lays it out, started through PATH from another folder with no
// hint of the source tree: it plays from its own ../share/sniper with the meshes the build baked,
// and the desktop finds its entry and icon.
TEST(InstalledGame, PlaysALevelFromItsOwnTreeWithTheShippedNavigation) {
    namespace fs = std::filesystem;
    const fs::path prefix =
        fs::path(testing::TempDir()) / ("sniper_install_test_" + std::to_string(getpid()));
    fs::remove_all(prefix);
    const std::string install = std::string(SNIPER_CMAKE) + " --install " + SNIPER_BUILD_DIR +
                                " --prefix " + prefix.string() + " >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    const fs::path share = prefix / "share";
    EXPECT_TRUE(fs::is_regular_file(share / "applications" / "sniper.desktop"));
    EXPECT_TRUE(fs::is_regular_file(share / "icons/hicolor/256x256/apps/sniper.png"));
    EXPECT_TRUE(fs::is_regular_file(share / "sniper/nav/level_1_env.navpack"));

    // Named by its path under an emulator (a cross build's), which looks in no PATH.
    const std::string sniper = std::string(SNIPER_EMULATOR).empty()
                                   ? std::string("sniper")
                                   : SNIPER_EMULATOR + (prefix / "bin" / "sniper").string();
    const std::string cmd = "cd / && env -u SNIPER_CONTENT PATH=" + (prefix / "bin").string() +
                            ":/usr/bin:/bin " + sniper +
                            " --headless --level 2 --press-start --frames 30"
                            " --prefs :memory: --dump 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    EXPECT_EQ(pclose(p), 0);
    const auto j = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << out;
    EXPECT_EQ(j["scene"], "assult_scene");
    EXPECT_EQ(j["level"], 2);
    const std::string log = j["log"].dump();
    EXPECT_NE(log.find("content from " + (share / "sniper").string()), std::string::npos) << log;
    EXPECT_NE(log.find("loaded from the shipped pack"), std::string::npos) << log;
    EXPECT_EQ(log.find("baked in"), std::string::npos) << log;
    fs::remove_all(prefix);
}
#endif

}  // namespace

namespace {

// Replies reach their callbacks through the frame, with no poll of the caller's own.
TEST(FrameLoop, PollsTheNetworkEveryFrame) {
    // Http is shared by the whole process, so the test has to switch it back online at its end for
    // the tests that follow.
    auto& http = engine::net::Http::instance();
    engine::World world;
    world.make_current();
    engine::EngineSystems systems(world, true);
    http.set_online(false);  // answered at the next poll without a server
    int calls = 0;
    engine::net::Request req;
    req.url = "https://127.0.0.1:9/";
    http.get(req, [&](const engine::net::Reply& r) {
        EXPECT_EQ(r.status, engine::net::Reply::Status::Offline);
        ++calls;
    });
    // get() must not call back from inside itself; the reply waits for the next step.
    EXPECT_EQ(calls, 0);
    world.step(1.0f / 60);
    EXPECT_EQ(calls, 1);
    // A second step shows that a reply already handed over is not delivered again.
    world.step(1.0f / 60);
    EXPECT_EQ(calls, 1);
    http.set_online(true);
}

}  // namespace
