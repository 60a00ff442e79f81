// Files the game is handed from outside, or finds damaged in its content folder: a folder
// where the file should be, a device that never ends, a broken level. Each is refused in one
// clear line and the game goes on without it (or, for a command-line file, does not start).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

struct GameRun {
    int status = -1;
    std::string out, err;
};

// Runs the game from folder `cwd` with the content of `content`.
GameRun run_game(const std::string& args, const fs::path& cwd) {
    const fs::path err_file = cwd / "stderr.txt";
    const std::string cmd = "cd '" + cwd.string() + "' && env -u SNIPER_CONTENT " +
                            std::string(SNIPER_BINARY) + " " + args + " 2>'" + err_file.string() +
                            "'";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream e(err_file);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    return r;
}

// A content folder of links to the shipped one, with `path` (inside it) made a folder, a
// link to /dev/zero or a file of `text`.
enum class Put { folder, dev_zero, text };
fs::path content_with(const fs::path& root, const std::string& path, Put put,
                      const std::string& text = "") {
    const fs::path shipped = fs::path(SNIPER_SOURCE_DIR) / "content";
    const fs::path c = root / "content";
    fs::remove_all(c);
    fs::create_directories(c);
    // Links one level down in the folder that holds `path`, so it can be replaced alone.
    const std::string top = path.substr(0, path.find('/'));
    for (const auto& e : fs::directory_iterator(shipped)) {
        const std::string name = e.path().filename().string();
        if (name != top || top == path) {
            if (name != path) fs::create_symlink(e.path(), c / name);
            continue;
        }
        fs::create_directories(c / name);
        for (const auto& f : fs::directory_iterator(e.path()))
            fs::create_symlink(f.path(), c / name / f.path().filename());
    }
    const fs::path target = c / path;
    fs::remove(target);
    fs::create_directories(target.parent_path());
    if (put == Put::folder) fs::create_directories(target);
    if (put == Put::dev_zero) fs::create_symlink("/dev/zero", target);
    if (put == Put::text) std::ofstream(target, std::ios::binary) << text;
    return c;
}

class OutsideFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("sniper_outside_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "elsewhere");
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

// Each outside reader, given a folder and /dev/zero: the game runs to its last frame with
// one line naming the file, and plays on without it.
TEST_F(OutsideFiles, AFolderOrAnEndlessFileWhereAFileShouldBeIsRefusedAndTheGameGoesOn) {
    struct Case {
        const char* path;  // inside the content folder
        Put put;
        const char* args;
        const char* expect;  // on stderr
    };
    const Case cases[] = {
        {"settings/AdSettingsData.json", Put::folder, "",
         "AdSettingsData.json: is a folder, not a file); no network will be asked"},
        {"settings/AdSettingsData.json", Put::dev_zero, "",
         "AdSettingsData.json: larger than 1 MB, the most a settings file may be"},
        {"promotion.json", Put::folder, "",
         "promotion.json: is a folder, not a file; no promotion servers"},
        {"promotion.json", Put::dev_zero, "",
         "promotion.json: larger than 1 MB, the most a settings file may be; no promotion"},
        {"ui_words.json", Put::folder, "--scene main_menu",
         "ui_words.json: is a folder, not a file"},
        {"templates/level_16_env.json", Put::text, "--level 16", "level 16 cannot be played: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(static_cast<int>(c.put)));
        const fs::path content = content_with(root, c.path, c.put, "{ damaged");
        const GameRun r =
            run_game("--headless --offline --frames 30 --prefs :memory: --dump --content '" +
                         content.string() + "' " + c.args,
                     root / "elsewhere");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
        EXPECT_FALSE(nlohmann::json::parse(r.out, nullptr, false).is_discarded()) << r.out;
    }
}

// A script from the command line that is no script: the game does not start, and says why.
TEST_F(OutsideFiles, AScriptThatIsAFolderOrEndlessIsRefusedBeforeTheRun) {
    struct Case {
        std::string file;
        std::string line;
    };
    const Case cases[] = {
        {root.string(), "sniper: --script: " + root.string() + ": is a folder, not a file"},
        {"/dev/zero", "sniper: --script: /dev/zero: larger than 4 MB, the most a script may be"},
        {(root / "none.json").string(), "sniper: --script: " + (root / "none.json").string() +
                                            ": cannot open (No such file or directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const GameRun r = run_game(
            "--headless --frames 2 --prefs :memory: --dump --script " + c.file, root / "elsewhere");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.line + " (see --help)\n");
        EXPECT_EQ(r.out, "");
    }
}

// With a level file damaged, every other level plays, directly or in the campaign, started
// from a folder that is not the game's.
TEST_F(OutsideFiles, ADamagedLevelFileCostsOnlyThatLevel) {
    const fs::path content = content_with(root, "templates/level_3_env.json", Put::text,
                                          R"({"name": "Env", "components": [{"type": "nope"}]})");
    const std::string common =
        "--headless --offline --prefs :memory: --dump --content '" + content.string() + "' ";
    GameRun r = run_game(common + "--level 1 --bot", root / "elsewhere");
    EXPECT_EQ(r.status, 0);
    auto j = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << r.err;
    EXPECT_EQ(j["level"], 1);
    EXPECT_EQ(j["outcome"], "won") << r.err;
    EXPECT_EQ(r.err.find("cannot be played"), std::string::npos) << r.err;

    r = run_game(common + "--bot --levels 3 --frames 200000", root / "elsewhere");
    EXPECT_EQ(r.status, 0);
    j = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << r.err;
    EXPECT_EQ(j["campaign"]["won"], 2) << r.err;
    EXPECT_EQ(j["campaign"]["gave_up_on"], 3);
    EXPECT_NE(r.err.find("level 3 cannot be played: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("unknown component \"nope\""), std::string::npos) << r.err;
}

}  // namespace
