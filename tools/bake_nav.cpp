// Bakes, at build time, the navigation mesh of every level the level scene lists, so that the
// game ships them as content and a first start of a level bakes nothing.
//
//   sniper_navbake --content DIR --out DIR [--stamp FILE]
//
// Each level is started as the game starts it: the level scene is loaded with the level's
// number (its start-up bakes the ground), the first frame runs, and the mesh is baked again as
// the start button does, once for every site the level's watch towers may start from. Every
// mesh those bakes make goes into "<out>/<environment>.navpack" under the key the game looks
// it up by. Packs of the last build are read first, so an unchanged level is not baked again.
// The levels are shared among --jobs worker processes (4 by default). Exits 1 when a level does
// not load or has no mesh.

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "game/core/game_data.h"
#include "game/core/game_manager.h"
#include "game/core/game_starter.h"
#include "game/core/singleton.h"
#include "game/enemies/wave_manager.h"
#include "game/game.h"
#include "platform/app/engine_systems.h"
#include "platform/nav/nav_cache.h"
#include "platform/nav/nav_pack.h"
#include "platform/nav/navigation_world.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLevelScene = "assult_scene";
constexpr float kStep = 1.0f / 60.0f;

struct Pack {
    std::vector<engine::NavMeshPack::Entry> meshes;
};

// The meshes seen while levels start, by pack name.
std::map<std::string, Pack>& packs() {
    static std::map<std::string, Pack> p;
    return p;
}

void keep_mesh(const engine::NavigationWorld& nav, std::uint64_t key,
               const std::vector<unsigned char>& data) {
    if (nav.shipped.empty()) return;
    auto& meshes = packs()[nav.shipped].meshes;
    for (const auto& m : meshes)
        if (m.key == key) return;
    meshes.push_back({key, data});
}

// A level started in a world of its own, up to the first frame.
struct Start {
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::EngineSystems> systems;
};

bool start_level(Start& s, const std::string& content, int level) {
    s.systems.reset();
    s.world = std::make_unique<engine::World>();
    s.world->make_current();
    s.world->random().seed(1);
    s.world->scenes().set_content_dir(content);
    s.systems = std::make_unique<engine::EngineSystems>(*s.world, true);
    game::GameManager::level_no = level;
    game::GameManager::reset_level_counters();
    // The player data of the last world went with it.
    game::Singleton<game::game_data>::set_mInstance(nullptr);
    return s.world->scenes().load_now(kLevelScene);
}

game::Wave_manager* towers_of(engine::World& w) {
    for (game::Wave_manager* wm : w.find_objects_of_type<game::Wave_manager>())
        if (!wm->tower.empty() && !wm->tower_pos.empty()) return wm;
    return nullptr;
}

std::string last_lines() {
    std::string out;
    for (const std::string& l : engine::Log::last(6))
        out += "  " + l + "\n";
    return out;
}

// Starts the level once for each first tower site (once when it has no towers).
bool bake_level(const std::string& content, int level) {
    Start s;
    if (!start_level(s, content, level)) {
        std::fprintf(stderr, "sniper_navbake: level %d: the level scene did not load\n%s", level,
                     last_lines().c_str());
        return false;
    }
    game::Wave_manager* wm = towers_of(*s.world);
    const int variants = wm ? static_cast<int>(wm->tower_pos.size()) : 1;
    for (int first = 0; first < variants; ++first) {
        if (first > 0 && !start_level(s, content, level)) return false;
        if (wm) {
            wm = towers_of(*s.world);
            // Its start would draw a site at random; this run takes each in turn.
            wm->set_enabled(false);
            wm->place_towers(first);
        }
        s.world->step(kStep);
        // What the start button does before time runs.
        if (!engine::nav::bake(*s.world)) {
            std::fprintf(stderr, "sniper_navbake: level %d has no navigation mesh\n%s", level,
                         last_lines().c_str());
            return false;
        }
    }
    return true;
}

// The environment (so the pack name) of every level the level scene's start-up can build,
// by level number; entry 0 is not a level.
std::vector<std::string> level_packs(const std::string& content) {
    Start s;
    if (!start_level(s, content, 1)) return {};
    const auto* starter = s.world->find_object_of_type<game::game_starter>();
    std::vector<std::string> names;
    if (starter) {
        for (const engine::TemplateName& env : starter->env_array)
            names.push_back(env ? env.name : std::string());
    }
    return names;
}

// One worker's share of the levels (every `jobs`-th from `first`), each written as it is done.
bool bake_levels(const std::string& content, const std::string& out, int first, int jobs,
                 int levels) {
    engine::NavMeshCache::set_directory(out + "/.bake-cache/" + std::to_string(first));
    engine::NavigationWorld::set_mesh_observer(keep_mesh);
    for (int level = first; level <= levels; level += jobs) {
        packs().clear();
        if (!bake_level(content, level)) return false;
        for (const auto& [name, pack] : packs()) {
            std::string error;
            if (!engine::NavMeshPack::write(engine::NavMeshPack::path_for(out, name), pack.meshes,
                                            error)) {
                std::fprintf(stderr, "sniper_navbake: %s\n", error.c_str());
                return false;
            }
        }
    }
    return true;
}

// The cores this process may run on (a CI runner or taskset may give fewer than the machine's).
int usable_cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

int main(int argc, char** argv) {
    std::string content, out, stamp;
    int jobs = std::min(4, usable_cores());
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--content")
            content = argv[i + 1];
        else if (a == "--out")
            out = argv[i + 1];
        else if (a == "--stamp")
            stamp = argv[i + 1];
        else if (a == "--jobs")
            jobs = std::clamp(std::atoi(argv[i + 1]), 1, 64);
    }
    if (content.empty() || out.empty()) {
        std::fprintf(stderr,
                     "usage: sniper_navbake --content DIR --out DIR [--stamp FILE] [--jobs N]\n");
        return 2;
    }
    const auto t0 = std::chrono::steady_clock::now();
    std::error_code ec;
    fs::create_directories(out, ec);
    engine::Log::set_echo(false);
    engine::Prefs::set_instance(std::make_unique<engine::Prefs>(":memory:"));
    game::make_hooks().register_types();
    // The last build's packs: a level that did not change loads its meshes from there.
    engine::NavMeshPack::set_directory(out);
    engine::NavMeshCache::set_directory("");

    const std::vector<std::string> names = level_packs(content);
    const int levels = static_cast<int>(names.size()) - 1;
    if (levels < 1) {
        std::fprintf(stderr, "sniper_navbake: no levels in %s\n%s", content.c_str(),
                     last_lines().c_str());
        return 1;
    }
    // A bake is a second or so of one core: the levels are shared among worker processes.
    jobs = std::min(jobs, levels);
    std::vector<pid_t> workers;
    for (int w = 1; w <= jobs; ++w) {
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) _exit(bake_levels(content, out, w, jobs, levels) ? 0 : 1);
        if (pid < 0) {
            std::fprintf(stderr, "sniper_navbake: cannot start a worker\n");
            return 1;
        }
        workers.push_back(pid);
    }
    bool ok = true;
    for (pid_t pid : workers) {
        int status = 0;
        ok &= waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    fs::remove_all(out + "/.bake-cache", ec);
    if (!ok) return 1;

    // A level that is gone leaves no pack behind.
    for (const auto& e : fs::directory_iterator(out, ec)) {
        const std::string stem = e.path().stem().string();
        if (e.path().extension() == ".navpack" &&
            std::find(names.begin() + 1, names.end(), stem) == names.end()) {
            fs::remove(e.path(), ec);
        }
    }
    if (!stamp.empty()) std::ofstream(stamp) << levels << " levels\n";
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("sniper_navbake: the navigation of %d levels in %.0f ms (%d workers)\n", levels, ms,
                jobs);
    return 0;
}
