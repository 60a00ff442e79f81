#include "platform/app/app.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/app/engine_systems.h"
#include "platform/app/sdl_events.h"
#include "platform/app/window_frontend.h"
#include "platform/files/file_reader.h"
#include "platform/input/input.h"
#include "platform/nav/nav_pack.h"
#include "platform/net/http.h"
#include "platform/prefs/prefs.h"
#include "platform/render/frame_grab.h"
#include "platform/render/image_io.h"
#include "platform/render/render_types.h"
#include "platform/render/renderer.h"
#include "platform/scene/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

#ifndef SNIPER_CONTENT_DIR
// Used when the build does not define the folder; a relative path like this is resolved against
// the current directory.
#define SNIPER_CONTENT_DIR "content"
#endif

namespace engine {
namespace {

// Accepts a whole decimal number and leaves out untouched on failure. Trailing text such as "12x"
// stops strtoll before the terminator, and a value too large for long long sets errno, which is
// why errno is cleared first.
bool to_number(const std::string& s, long long& out) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || errno != 0) return false;
    out = v;
    return true;
}

// "1024x576": both at least 1 and at most 16384.
bool to_size(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    long long a = 0, b = 0;
    if (x == std::string::npos || !to_number(s.substr(0, x), a) || !to_number(s.substr(x + 1), b))
        return false;
    if (a < 1 || b < 1 || a > 16384 || b > 16384) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// The folder of the running binary; argv[0] alone names the current folder when the game is
// started through PATH.
std::filesystem::path executable_dir(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without a readable /proc link the path comes from argv[0]. The error_code overloads report
    // failure through ec instead of throwing.
    if (ec || exe.empty()) exe = fs::weakly_canonical(fs::path(argv0 ? argv0 : ""), ec);
    return exe.parent_path();
}

// The store in the game's data folder (SDL's pref path); the same place worked out by hand
// where SDL cannot make that folder.
std::string default_prefs_path() {
    const std::string dir = data_folder();
    return dir.empty() ? Prefs::default_path() : dir + "prefs.db";
}

std::string find_content_dir(const AppOptions& opts, const char* argv0) {
    namespace fs = std::filesystem;
    // An explicit option wins over the environment variable, and both are taken as given, without
    // checking that the folder exists. Only the guessed places below are probed.
    if (!opts.content_dir.empty()) return opts.content_dir;
    if (const char* env = std::getenv("SNIPER_CONTENT"); env && *env) return env;
    std::error_code ec;
    // Beside the binary, in the installed tree (bin/../share/sniper), then the source tree it
    // was built from.
    const fs::path exe = executable_dir(argv0);
    for (const fs::path& p :
         {exe / "content", exe.parent_path() / "content", exe.parent_path() / "share" / "sniper",
          fs::path(SNIPER_CONTENT_DIR), fs::path("content")}) {
        // A candidate counts only if it holds a "scenes" folder, so an unrelated directory called
        // "content" is passed over.
        if (fs::is_directory(p / "scenes", ec)) return p.string();
    }
    return "content";
}

// The navigation packs baked at build time: installed inside the content folder, beside the
// binary in a build tree.
std::string find_nav_pack_dir(const std::string& content_dir, const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const fs::path& p : {fs::path(content_dir) / "nav", executable_dir(argv0) / "nav"}) {
        if (fs::is_directory(p, ec)) return p.string();
    }
    // Empty means no packs were found; run_app passes it on and logs "none shipped".
    return {};
}

}  // namespace

std::string help_text(const GameHooks& hooks) {
    std::string s =
        "usage: sniper [options]\n"
        "  --headless        no window and no sound device; fixed 1/60 s steps\n"
        "  --frames N        stop after N frames (headless default: 600)\n"
        "  --scene NAME      start in scene NAME instead of the first scene\n"
        "  --seed S          seed of the random source (default 1)\n"
        "  --prefs FILE      preference store file (default: the user's data folder)\n"
        "  --dump            at exit print a JSON summary to stdout\n"
        "  --screenshot FILE write a PNG of the last frame (with a window)\n"
        "  --window WxH      the window's size (default: as large as fits the screen, at\n"
        "                    most 1280x800); headless, the screen size the widgets fit\n"
        "  --content DIR     content folder\n"
        "  --verbose         informational log lines on stderr too\n"
        "  --offline         play as if the device had no network (no request is sent)\n"
        "  --fixed-step      a window steps a fixed 1/60 s a frame too, however long it takes\n"
        "  --help            this text\n";
    for (const auto& o : hooks.options) {
        std::string u = "  " + o.usage;
        if (u.size() < 20) u.resize(20, ' ');
        s += u + o.text + "\n";
    }
    return s;
}

bool parse_options(const std::vector<std::string>& args, const GameHooks& hooks, AppOptions& out,
                   bool& show_help, std::string& error) {
    show_help = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            // An empty name would quietly mean the default (for --prefs the player's own store).
            if (v.empty()) return error = a + " wants a value, not an empty one", false;
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--help" || a == "-h") {
            show_help = true;
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--dump") {
            out.dump = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--offline") {
            out.offline = true;
        } else if (a == "--fixed-step") {
            out.fixed_step = true;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            if (!to_number(v, n) || n < 0) return error = "--frames wants a count", false;
            out.frames = n;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!to_number(v, n) || n < 0 || n > 0xffffffffLL) {
                return error = "--seed wants a number", false;
            }
            out.seed = static_cast<std::uint32_t>(n);
            out.seed_given = true;
        } else if (a == "--scene") {
            if (!value(out.scene)) return false;
        } else if (a == "--prefs") {
            if (!value(out.prefs)) return false;
        } else if (a == "--screenshot") {
            if (!value(out.screenshot)) return false;
        } else if (a == "--content") {
            if (!value(out.content_dir)) return false;
        } else if (a == "--window") {
            if (!value(v)) return false;
            if (!to_size(v, out.window_width, out.window_height)) {
                return error = "--window wants a size such as 1280x720", false;
            }
        } else {
            int used = hooks.parse_option ? hooks.parse_option(args, i) : 0;
            if (used < 0) {
                const std::string why = hooks.option_error ? hooks.option_error() : "";
                return error = why.empty() ? "bad value for " + a : a + ": " + why, false;
            }
            if (used == 0) return error = "unknown option " + a, false;
            i += static_cast<std::size_t>(used) - 1;
        }
    }
    return true;
}

void build_dump(World& world, const GameHooks& hooks, nlohmann::json& out) {
    out = nlohmann::json::object();
    out["scene"] = world.scenes().active_scene();
    out["frame"] = world.time().frame_count;
    out["time"] = world.time().time;
    out["time_scale"] = world.time().time_scale;
    nlohmann::json prefs = nlohmann::json::object();
    for (const auto& entry : Prefs::instance().all()) {
        // Not a structured binding: clang before 16 cannot capture one (the fuzz build).
        std::visit([&](const auto& v) { prefs[entry.first] = v; }, entry.second);
    }
    out["prefs"] = std::move(prefs);
    out["objects"] = world.object_count();
    out["log"] = Log::last(200);
    // Runs last, so the game can add to the engine's fields or replace them.
    if (hooks.add_dump) hooks.add_dump(world, out);
}

namespace {

void print_dump(World& world, const GameHooks& hooks) {
    nlohmann::json d;
    build_dump(world, hooks, d);
    // Log lines, scene names and stored strings come from outside and need not be UTF-8; a
    // byte that is not becomes U+FFFD rather than an exception.
    std::puts(d.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

}  // namespace

int run_app(int argc, char** argv, const GameHooks& hooks) {
    std::vector<std::string> args(argv, argv + argc);
    AppOptions opts;
    bool show_help = false;
    std::string error;
    if (!parse_options(args, hooks, opts, show_help, error)) {
        std::fprintf(stderr, "sniper: %s (see --help)\n", error.c_str());
        return 2;
    }
    Log::set_verbose(opts.verbose);
    if (show_help) {
        std::fputs(help_text(hooks).c_str(), stdout);
        return 0;
    }
    // With a display the game opens its window; without one (or with no usable OpenGL)
    // it runs headless. A screenshot may render offscreen with no display at all.
    std::unique_ptr<WindowFrontend> window;
    if (!opts.headless) {
        WindowFrontend::Options wo;
        wo.allow_offscreen = !opts.screenshot.empty();
        wo.vsync = opts.screenshot.empty();
        if (opts.window_width > 0) {
            wo.width = opts.window_width;
            wo.height = opts.window_height;
            wo.exact_size = true;
        }
        std::string why;
        window = WindowFrontend::open(wo, why);
        if (!window) {
            Log::info("no window (" + why + "): running headless");
            opts.headless = true;
        }
    }
    if (opts.headless && !opts.screenshot.empty()) {
        Log::warning("--screenshot needs a window: no picture is written in a headless run");
    }
    if (hooks.adjust_options) hooks.adjust_options(opts);
    if (opts.offline) net::Http::instance().set_online(false);
    if (opts.headless && opts.frames < 0) opts.frames = kDefaultHeadlessFrames;
    if (opts.headless && opts.window_width > 0) {
        Screen::width = opts.window_width;
        Screen::height = opts.window_height;
    }

    Prefs::set_instance(
        std::make_unique<Prefs>(opts.prefs.empty() ? default_prefs_path() : opts.prefs));
    register_render_types();
    if (hooks.register_types) hooks.register_types();

    auto world = std::make_unique<World>();
    world->make_current();
    world->random().seed(opts.seed);
    world->scenes().set_content_dir(find_content_dir(opts, argv[0]));
    TextureLibrary::instance().set_content_dir(world->scenes().content_dir());
    NavMeshPack::set_directory(find_nav_pack_dir(world->scenes().content_dir(), argv[0]));
    Log::info("content from " + world->scenes().content_dir() + "; navigation meshes from " +
              (NavMeshPack::directory().empty() ? std::string("none shipped")
                                                : NavMeshPack::directory()));
    // Input, widgets, physics and audio, before the first scene so its objects find them.
    auto systems = std::make_unique<EngineSystems>(*world, opts.headless);
    // The renderer joins last, so it draws after every other system's end_frame.
    NullRenderer null_renderer;
    std::unique_ptr<RenderSystem> null_system;
    if (window) {
        window->attach(*world);
    } else {
        null_system = std::make_unique<RenderSystem>(*world, null_renderer);
    }
    auto finish = [&] {
        world->clear();  // every object goes while the systems it uses still exist
        systems.reset();
        null_system.reset();
        if (window) window->detach();
        world.reset();
        window.reset();
    };
    std::string first = opts.scene.empty() ? hooks.first_scene : opts.scene;
    if (!world->scenes().load_now(first)) {
        Log::error("cannot start: the first scene \"" + first + "\" did not load");
        if (opts.dump) print_dump(*world, hooks);
        finish();
        return 1;
    }
    if (hooks.on_start) hooks.on_start(*world, opts);

    // Headless runs and screenshots step a fixed 1/60 s; a window follows the clock.
    const bool fixed_step = !window || !opts.screenshot.empty() || opts.fixed_step;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto next_slot = last;
    auto last_present = last;
    const int refresh = window ? window->refresh_rate() : 60;
    int fast_frames = 0;
    bool no_vsync = false;  // vsync does not hold the frames back
    int status = 0;
    for (long long f = 0; opts.frames < 0 || f < opts.frames; ++f) {
        float dt = kHeadlessStep;
        if (window) {
            if (!window->pump_events()) world->quit();
            const auto now = Clock::now();
            if (!fixed_step) {
                // A stall (a dragged window, a breakpoint) is not a jump in game time.
                dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, 0.1f);
            }
            last = now;
        }
        world->step(dt);
        // A save a full disk refused is tried again once it has room.
        Prefs::instance().save_pending();
        if (hooks.on_frame) hooks.on_frame(*world);
        const bool last_frame = world->quit_requested() || f + 1 == opts.frames;
        if (window) {
            if (last_frame && !opts.screenshot.empty()) {
                std::string err;
                if (window->save_screenshot(opts.screenshot, err)) {
                    Log::info("screenshot written to " + opts.screenshot);
                } else {
                    Log::error("screenshot failed: " + err);
                    status = 1;
                }
            }
            // A picture of the frame for whoever asked (the eyes bot), as the player sees it.
            FrameGrab& grab = FrameGrab::instance();
            if (grab.wanted())
                grab.take_from_gl(Screen::width, Screen::height, world->time().unscaled_time,
                                  world->time().frame_count);
            // Behind another app a phone has no surface to show the frame on.
            if (!app_life::in_background()) window->present();
            // Without a working vsync (a virtual display, a driver that ignores it) frames
            // come as fast as they are drawn: once they keep coming faster than the display
            // shows them, they are paced at its rate, as a phone's screen paces them.
            if (!fixed_step && !no_vsync) {
                const auto now = Clock::now();
                const double took = std::chrono::duration<double>(now - last_present).count();
                last_present = now;
                fast_frames = took < 0.8 / refresh ? fast_frames + 1 : 0;
                if (fast_frames >= 30) no_vsync = true;
            }
            // A frame-rate cap spaces the frames evenly: each waits for its own slot.
            const int rate = Screen::target_frame_rate > 0 ? Screen::target_frame_rate
                             : no_vsync                    ? refresh
                                                           : 0;
            if (!fixed_step && rate > 0) {
                const auto period = std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(1.0 / rate));
                const auto now = Clock::now();
                next_slot = next_slot + period < now ? now + period : next_slot + period;
                std::this_thread::sleep_until(next_slot);
            }
        }
        if (world->quit_requested()) break;
    }

    if (hooks.on_exit) hooks.on_exit(*world);
    if (opts.dump) print_dump(*world, hooks);
    finish();
    return status;
}

}  // namespace engine
