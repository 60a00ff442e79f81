#pragma once
// The main loop and command line. The game hands in its hooks; the engine knows nothing
// of the game itself.

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine {

class World;

struct AppOptions {
    bool headless = false;
    long long frames = -1;  // -1: until quit (headless: a default demo length)
    std::string scene;      // first scene; the game's own when empty
    std::uint32_t seed = 1;
    bool seed_given = false;
    std::string prefs;  // preference file; the user's data folder when empty
    bool dump = false;
    std::string screenshot;  // PNG written after the last frame (needs a window)
    std::string content_dir;
    bool verbose = false;  // informational log lines on stderr too
    bool offline = false;  // the network reads as unreachable: no request is sent
    // --window WxH: the window's size as asked (0: as large as fits the screen, at most
    // 1280x800); a headless run lays its widgets out for a screen of that size.
    int window_width = 0;
    int window_height = 0;
    // A window that steps a fixed 1/60 s a frame, whatever the clock: a windowed run that
    // plays the same on a busy machine as on a quiet one (a bot's trials).
    bool fixed_step = false;
};

struct OptionHelp {
    std::string usage;  // "--level N"
    std::string text;
};

struct GameHooks {
    std::string first_scene = "demo";
    std::function<void()> register_types;
    // Takes a game option at args[i]; returns how many arguments it used (0: not ours,
    // -1: ours but malformed).
    std::function<int(const std::vector<std::string>& args, std::size_t i)> parse_option;
    // Why parse_option last answered -1, for the one error line (empty: "bad value for").
    std::function<std::string()> option_error;
    std::vector<OptionHelp> options;
    // May change the options once they are parsed (e.g. a longer headless run for the bot).
    std::function<void(AppOptions&)> adjust_options;
    std::function<void(World&, const AppOptions&)> on_start;  // after the first scene loads
    std::function<void(World&)> on_frame;                     // after each frame
    std::function<void(World&)> on_exit;  // after the last frame, before the dump
    std::function<void(World&, nlohmann::json&)> add_dump;
};

// Parses the engine's options. False with `error` set on a bad command line.
bool parse_options(const std::vector<std::string>& args, const GameHooks& hooks, AppOptions& out,
                   bool& show_help, std::string& error);
std::string help_text(const GameHooks& hooks);
// The JSON summary printed by --dump.
void build_dump(World& world, const GameHooks& hooks, nlohmann::json& out);

// Runs the game; returns the process exit code.
int run_app(int argc, char** argv, const GameHooks& hooks);

constexpr long long kDefaultHeadlessFrames = 600;
constexpr float kHeadlessStep = 1.0f / 60.0f;

}  // namespace engine
