// The eyes bot in the game as it runs: in a hidden window (SDL's offscreen driver, stepped at
// the fixed 1/60 s of a screenshot run) it asks for pictures, sees the start panel in them
// and presses START with the mouse; without a window it has nothing to see and says so.
// SNIPER_SKIP_GL=1 skips the window run where no GL context can be made.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace {

std::string run_game(const std::string& env_and_args, int* status) {
    const std::string cmd = env_and_args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int st = pclose(p);
    *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

std::string temp_path(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("eyes_run_") + std::to_string(getpid()) + "_" + name))
        .string();
}

TEST(EyesRun, SeesTheStartPanelInItsPicturesAndPressesStart) {
    const char* skip = std::getenv("SNIPER_SKIP_GL");
    if (skip && std::string(skip) == "1") GTEST_SKIP() << "SNIPER_SKIP_GL=1";
    const std::string prefs = temp_path("prefs.db");
    const std::string shot = temp_path("last.png");
    int status = -1;
    // Six seconds of frames: the screenshot holds the app to its fixed step.
    // Under the sanitizers the GL driver's own allocations, still held at exit, are not the
    // game's leaks: the window run leaves leak checking to the tests that run in process.
    const std::string out = run_game("SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " +
                                         std::string(SNIPER_BINARY) +
                                         " --window 1280x720 --level 1 --bot eyes --seed 3"
                                         " --frames 360 --dump --prefs " +
                                         prefs + " --screenshot " + shot,
                                     &status);
    std::filesystem::remove(prefs);
    std::filesystem::remove(shot);
    ASSERT_EQ(status, 0);
    const auto d = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(d.is_discarded()) << out.substr(0, 400);
    EXPECT_EQ(d.value("bot", ""), "eyes");
    const auto& eyes = d.at("eyes");
    // At most ten pictures a second, and it looked all along.
    EXPECT_GE(eyes.at("pictures").get<int>(), 40);
    EXPECT_LE(eyes.at("pictures").get<int>(), 61);
    // START was pressed by the mouse where the bot saw it: the level runs.
    EXPECT_GE(eyes.at("taps").get<int>(), 1);
    EXPECT_GT(d.at("level_time").get<double>(), 1.0);
    EXPECT_TRUE(d.at("figures").contains("first_kill_s"));
}

TEST(EyesRun, WithoutAWindowItHasNothingToSeeAndTheRunEnds) {
    int status = -1;
    const std::string prefs = temp_path("headless.db");
    const std::string out = run_game(
        std::string(SNIPER_BINARY) + " --headless --level 1 --bot eyes --dump --prefs " + prefs,
        &status);
    std::filesystem::remove(prefs);
    ASSERT_EQ(status, 0);
    const auto d = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(d.is_discarded());
    EXPECT_LT(d.at("frame").get<long long>(), 10);
    EXPECT_EQ(d.at("eyes").at("pictures").get<int>(), 0);
    bool said = false;
    for (const auto& line : d.at("log"))
        said = said || line.get<std::string>().find("--bot eyes") != std::string::npos;
    EXPECT_TRUE(said);
}

}  // namespace
