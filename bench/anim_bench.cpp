// Frame cost of animation: N soldiers, each a 15-part rig driven by an animator (a small
// state machine whose parameters change every few frames, so blends run often) or by a
// clip player cross-fading between clips. Each iteration is one whole world frame, so the
// reported time is the per-frame cost; "us_per_rig" divides it by the rigs.
// The budget this feeds: a 50-soldier level's physics, navigation and animation together
// under 1 ms a frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/anim/anim.h"
#include "platform/scene/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

#if SNIPER_COUNT_ALLOCS
#include "bench/counting_alloc.h"
#endif

namespace {

using namespace engine;

// Benchmarks subtract two readings of this, so the constant 0 of the uncounted build comes out as
// 0 allocations and the callers need no conditional code of their own.
std::uint64_t allocations_now() {
#if SNIPER_COUNT_ALLOCS
    return benchalloc::allocations();
#else
    return 0;
#endif
}

// Per-frame cost and heap allocations per frame (0 when the counting allocator is absent).
void report(benchmark::State& state, int rigs, std::uint64_t allocs) {
    // The inverted rate is elapsed seconds / (iterations * rigs), so the stored value is in
    // seconds and the console adds the SI prefix: a 500 us frame with 50 rigs gives 0.00001, shown
    // as 10u. kIs1000 makes those prefixes step by 1000 and not 1024.
    state.counters["us_per_rig"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * rigs,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    // The floor of 1 keeps the division defined when no iteration ran.
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) /
        static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}

constexpr float kStep = 1.0f / 60.0f;
constexpr int kParts = 15;

// Part 7 is limb 1, depth 2, which gives "L1_0/L1_1/L1_2". Clip tracks and rig objects both take
// their paths from here, so the tracks keep matching the objects if the naming changes.
std::string part_path(int i) {
    // A chain of three limbs of five parts each: "L0/L0_1/L0_2/..."
    std::string path;
    int limb = i / 5, depth = i % 5;
    for (int d = 0; d <= depth; ++d) {
        if (d) path += "/";
        path += "L" + std::to_string(limb) + "_" + std::to_string(d);
    }
    return path;
}

// Builds the JSON of one looping clip with a track for each rig part, so playing it touches the
// whole rig.
std::string clip_json(const char* name, float length, float swing) {
    std::string s = std::string(R"({"name": ")") + name + R"(", "length": )" +
                    std::to_string(length) + R"(, "wrap": "loop", "tracks": [)";
    for (int i = 0; i < kParts; ++i) {
        if (i) s += ",";
        s += R"({"path": ")" + part_path(i) + R"(", "position": [)";
        // Five keys split the clip into quarters: length 2 puts them at 0, 0.5, 1, 1.5 and 2 s.
        // The second position component climbs by 0.01 a key, to 0.04.
        for (int k = 0; k <= 4; ++k) {
            if (k) s += ",";
            s +=
                "[" + std::to_string(length * k / 4) + ", 0, " + std::to_string(0.01f * k) + ", 0]";
        }
        s += R"(], "rotation": [)";
        // Even keys take -swing and odd keys +swing. The first and last keys are both even, so the
        // rotation meets itself where the clip loops.
        for (int k = 0; k <= 4; ++k) {
            if (k) s += ",";
            s += "[" + std::to_string(length * k / 4) + ", " +
                 std::to_string(swing * ((k % 2) ? 1 : -1)) + ", 0, 0]";
        }
        s += "]}";
    }
    return s + "]}";
}

// The library is one shared instance and this runs at the start of each benchmark call, so it is
// cleared before the same source names are added again.
void add_sources() {
    ClipLibrary& lib = ClipLibrary::instance();
    lib.clear();
    lib.add_source("bench_clips", "{\"clips\": [" + clip_json("idle", 2, 5) + "," +
                                      clip_json("walk", 1, 30) + "," + clip_json("fire", 0.5f, 10) +
                                      "]}");
    // The 0.15 threshold on mover_speed lies between the 0.1 and 0.2 that BM_Animators sets, so
    // walking needs the higher speed as well as "running". Leaving shooting_state has no
    // condition, only an exit time. Nothing here sets "dead".
    lib.add_source("bench_soldier", R"({
      "parameters": [{"name": "running", "type": "bool"}, {"name": "attack", "type": "bool"},
                     {"name": "mover_speed", "type": "float", "default": 0.1},
                     {"name": "dead", "type": "bool"}],
      "states": [{"name": "idle_state", "tag": "idle_tag", "clip": "bench_clips:idle"},
                 {"name": "walk_state", "tag": "walk_tag", "clip": "bench_clips:walk"},
                 {"name": "shooting_state", "tag": "firing_stand_tag",
                  "clip": "bench_clips:fire"},
                 {"name": "death_state", "clip": "bench_clips:idle", "loop": false}],
      "transitions": [
        {"from": "idle_state", "to": "walk_state", "duration": 0.25,
         "conditions": [{"param": "running", "is": true}, {"param": "mover_speed", "greater": 0.15}]},
        {"from": "walk_state", "to": "idle_state", "duration": 0.25,
         "conditions": [{"param": "running", "is": false}]},
        {"from": "idle_state", "to": "shooting_state", "duration": 0.1,
         "conditions": [{"param": "attack", "is": true}]},
        {"from": "shooting_state", "to": "idle_state", "exit_time": 1, "duration": 0.1}],
      "any_state_transitions": [{"to": "death_state", "duration": 0.2,
                                 "conditions": [{"param": "dead", "is": true}]}]})");
}

// Parts are created in index order because each looks up its parent by path, and that parent has
// the index just before it. Part 7 is named "L1_2" and goes under "L1_0/L1_1"; parts 0, 5 and 10
// have no slash in their path and hang from the root.
GameObject& make_rig(World& w, int index) {
    GameObject& root = w.create("soldier" + std::to_string(index));
    for (int i = 0; i < kParts; ++i) {
        std::string path = part_path(i);
        auto slash = path.rfind('/');
        GameObject* parent =
            slash == std::string::npos ? &root : root.find_child(path.substr(0, slash));
        w.create(path.substr(slash == std::string::npos ? 0 : slash + 1), parent);
    }
    return root;
}

void BM_Animators(benchmark::State& state) {
    Log::set_echo(false);
    const int count = static_cast<int>(state.range(0));
    World w;
    add_sources();
    std::vector<Animator*> anims;
    for (int i = 0; i < count; ++i) {
        auto* a = make_rig(w, i).add_component<Animator>();
        a->set_controller("bench_soldier");
        a->play("idle_state", 0.01f * i);  // out of step with each other
        anims.push_back(a);
    }
    // 120 steps are two seconds of game time.
    for (int i = 0; i < 120; ++i)
        w.step(kStep);  // past the first lookups and blends
    std::uint64_t frame = 0;
    // Read after the warm-up, so building the rigs and their first frames are not counted.
    const std::uint64_t allocs_before = allocations_now();
    for (auto _ : state) {
        // What the game does: a few soldiers change their parameters each frame.
        Animator* a = anims[frame % anims.size()];
        // One animator is changed per frame, in turn, and the quotient numbers the pass over all
        // of them. With 50 rigs, frames 0 to 49 switch each to running and frames 50 to 99 switch
        // each back.
        const bool run = (frame / anims.size()) % 2 == 0;
        a->set_bool("running", run);
        a->set_float("mover_speed", run ? 0.2f : 0.1f);
        // The value holds until this animator's next turn. Neither 50 nor 100 is a multiple of 7,
        // so the attack reaches every rig, on one turn in seven.
        a->set_bool("attack", frame % 7 == 0);
        w.step(kStep);
        ++frame;
    }
    // The difference is worked out as an argument, before report adds its counters, so their own
    // allocations stay out of it.
    report(state, count, allocations_now() - allocs_before);
    for (Animator* a : anims)
        benchmark::DoNotOptimize(a->current_state_info());
}
BENCHMARK(BM_Animators)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_ClipPlayers(benchmark::State& state) {
    Log::set_echo(false);
    const int count = static_cast<int>(state.range(0));
    World w;
    add_sources();
    std::vector<Animation*> players;
    for (int i = 0; i < count; ++i) {
        auto* a = make_rig(w, i).add_component<Animation>();
        // Clips are listed as "source:clip", while cross_fade below asks for them by the bare clip
        // name.
        a->clips = {"bench_clips:idle", "bench_clips:walk", "bench_clips:fire"};
        players.push_back(a);
    }
    for (int i = 0; i < 120; ++i)
        w.step(kStep);
    std::uint64_t frame = 0;
    const char* names[] = {"idle", "walk", "fire"};
    const std::uint64_t allocs_before = allocations_now();
    for (auto _ : state) {
        Animation* a = players[frame % players.size()];
        // Each pass over the players fades to the next name: with 50 players, frames 0 to 49 ask
        // for idle, 50 to 99 for walk, 100 to 149 for fire. A 0.3 s fade lasts 18 frames, so it
        // ends before the same player's next turn, and up to about 18 players blend at once.
        a->cross_fade(names[(frame / players.size()) % 3], 0.3f);
        w.step(kStep);
        ++frame;
    }
    report(state, count, allocations_now() - allocs_before);
}
BENCHMARK(BM_ClipPlayers)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
