// Engine core costs: message dispatch, tag lookups, template spawning and whole frames.
// Frame benchmarks count heap allocations per steady frame ("allocs_per_frame"); the goal
// there is zero. Goals: a send at most 50 ns; a tag lookup that does not grow with the
// number of untagged objects.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/counting_alloc.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace corebench {

using namespace engine;

constexpr float kFrame = 1.0f / 60;

// Reports allocations per iteration. Take `count` before touching state.counters: adding a
// counter allocates too.
void report_allocs(benchmark::State& state, const char* name, std::uint64_t count) {
    state.counters[name] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kAvgIterations);
}

// ---- components ------------------------------------------------------------------------

// Takes damage by message; its fields are set from the squad template.
class bench_health : public Component {
  public:
    int health = 100;
    float armour = 0;
    std::string label;
    static void reflect(Reflect<bench_health>& r) {
        r.field("health", &bench_health::health);
        r.field("armour", &bench_health::armour);
        r.field("label", &bench_health::label);
        r.on<&bench_health::take_damage>("take_damage");
    }
    void take_damage(int amount) { health -= amount; }
};

// Handles other messages than the one sent, as a soldier's other parts would.
class bench_sensor : public Component {
  public:
    int sightings = 0;
    static void reflect(Reflect<bench_sensor>& r) { r.on<&bench_sensor::spotted>("spotted"); }
    void spotted() { ++sightings; }
};

class bench_inventory : public Component {
  public:
    int items = 0;
    static void reflect(Reflect<bench_inventory>& r) { r.on<&bench_inventory::pick_up>("pick_up"); }
    void pick_up(const std::string&) { ++items; }
};

class bench_marker : public Component {};
class bench_light : public Component {};

// Moves its object a little every frame.
class bench_mover : public Component {
  public:
    float speed = 1;
    Vec3 heading{0, 0, 1};
    ObjectRef target;
    static void reflect(Reflect<bench_mover>& r) {
        r.field("speed", &bench_mover::speed);
        r.field("heading", &bench_mover::heading);
        r.field("target", &bench_mover::target);
    }
    void update() override {
        Transform& t = transform();
        t.set_local_position(t.local_position() + heading * (speed * world().time().delta_time));
    }
};

// A sequence that wakes every `period` game seconds, forever.
class bench_sentry : public Component {
  public:
    int rounds = 0;
    Task watch(double period) {
        for (;;) {
            co_await wait_seconds(period);
            ++rounds;
        }
    }
};

// Keeps one delayed call pending: either a repeating one or a one-shot that re-arms itself.
class bench_caller : public Component {
  public:
    int calls = 0;
    double period = 0.25;
    void repeat() {
        invoke_repeating([this] { ++calls; }, period, period);
    }
    void arm() {
        invoke(
            [this] {
                ++calls;
                arm();
            },
            period);
    }
};

void register_all() {
    register_types<bench_health, bench_sensor, bench_inventory, bench_marker, bench_light,
                   bench_mover, bench_sentry, bench_caller>();
}

// Sequence and delayed-call owners, `n` of each, with waits spread over 0.1..0.6 s.
void add_sequences_and_calls(World& w, int n) {
    for (int i = 0; i < n; ++i) {
        GameObject& o = w.create("sentry");
        const double period = 0.1 + 0.1 * (i % 6);
        auto* s = o.add_component<bench_sentry>();
        s->start_coroutine(s->watch(period));
        auto* c = o.add_component<bench_caller>();
        c->period = period;
        if (i % 2 == 0) {
            c->repeat();
        } else {
            c->arm();
        }
    }
}

// ---- message send ----------------------------------------------------------------------

// Five components on one object; the last of them handles the message.
GameObject& make_soldier(World& w) {
    GameObject& o = w.create("soldier");
    o.add_component<bench_sensor>();
    o.add_component<bench_marker>();
    o.add_component<bench_inventory>();
    o.add_component<bench_light>();
    o.add_component<bench_health>()->health = 1 << 30;
    return o;
}

void BM_SendMessage(benchmark::State& state) {
    register_all();
    World w;
    w.make_current();
    GameObject& o = make_soldier(w);
    const NameId take_damage("take_damage");
    const Value amount(1);
    benchalloc::Counter allocs;
    for (auto _ : state) {
        bool got = o.send_message(take_damage, amount);
        benchmark::DoNotOptimize(got);
    }
    report_allocs(state, "allocs_per_send", allocs.count());
}
BENCHMARK(BM_SendMessage);

// The same send by its text name: the name is looked up in the intern table each call.
void BM_SendMessageByName(benchmark::State& state) {
    register_all();
    World w;
    w.make_current();
    GameObject& o = make_soldier(w);
    benchalloc::Counter allocs;
    for (auto _ : state) {
        bool got = o.send_message("take_damage", 1);
        benchmark::DoNotOptimize(got);
    }
    report_allocs(state, "allocs_per_send", allocs.count());
}
BENCHMARK(BM_SendMessageByName);

// ---- tags ------------------------------------------------------------------------------

constexpr int kTagged = 20;

// `untagged` plain objects with kTagged tagged ones spread among them.
void fill_tag_world(World& w, int untagged, NameId tag) {
    const int every = untagged / kTagged;
    for (int i = 0; i < untagged; ++i) {
        w.create("crate");
        if (i % every == 0) w.create("soldier").set_tag(tag);
    }
}

void BM_FindAllWithTag(benchmark::State& state) {
    World w;
    w.make_current();
    const NameId tag("enemy_soldier");
    fill_tag_world(w, static_cast<int>(state.range(0)), tag);
    std::vector<GameObject*> found;
    found.reserve(64);
    benchalloc::Counter allocs;
    for (auto _ : state) {
        std::size_t n = w.find_all_with_tag(tag, found);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(found.data());
    }
    const std::uint64_t n_allocs = allocs.count();
    report_allocs(state, "allocs_per_call", n_allocs);
    state.counters["found"] = static_cast<double>(found.size());
}
BENCHMARK(BM_FindAllWithTag)->Arg(10'000)->Arg(100'000);

// Walking the live list without a copy.
void BM_ObjectsWithTag(benchmark::State& state) {
    World w;
    w.make_current();
    const NameId tag("enemy_soldier");
    fill_tag_world(w, static_cast<int>(state.range(0)), tag);
    std::size_t seen = 0;
    for (auto _ : state) {
        for (GameObject* o : w.objects_with_tag(tag)) {
            benchmark::DoNotOptimize(o);
            ++seen;
        }
    }
    state.counters["found"] = static_cast<double>(w.objects_with_tag(tag).size());
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_ObjectsWithTag)->Arg(10'000)->Arg(100'000);

// ---- templates -------------------------------------------------------------------------

// A squad: a root and 11 descendants, health and movement on several of them, one
// reference between objects.
constexpr const char* kSquadTemplate = R"({
  "name": "squad", "tag": "enemy_squad",
  "components": [
    { "type": "bench_health", "health": 300, "armour": 0.5, "label": "squad" },
    { "type": "bench_mover", "speed": 1.5, "heading": [0, 0, 1], "target": { "ref": 2 } }
  ],
  "children": [
    { "id": 2, "name": "leader", "tag": "enemy_soldier", "position": [0, 0, 2],
      "components": [
        { "type": "bench_health", "health": 120, "armour": 0.25, "label": "leader" },
        { "type": "bench_mover", "speed": 2, "heading": [1, 0, 0] }
      ],
      "children": [
        { "name": "rifle", "position": [0.3, 1.4, 0.2] },
        { "name": "head", "position": [0, 1.7, 0],
          "components": [ { "type": "bench_health", "health": 40, "label": "head" } ],
          "children": [ { "name": "helmet" }, { "name": "visor" } ] }
      ] },
    { "name": "rifleman_a", "tag": "enemy_soldier", "position": [-2, 0, 0],
      "components": [
        { "type": "bench_health", "health": 100, "armour": 0.1, "label": "a" },
        { "type": "bench_mover", "speed": 2, "heading": [0, 0, 1], "target": { "ref": 2 } }
      ],
      "children": [ { "name": "rifle", "position": [0.3, 1.4, 0.2],
                      "children": [ { "name": "scope" } ] } ] },
    { "name": "rifleman_b", "tag": "enemy_soldier", "position": [2, 0, 0],
      "components": [
        { "type": "bench_health", "health": 100, "armour": 0.1, "label": "b" },
        { "type": "bench_mover", "speed": 2, "heading": [0, 0, 1], "target": { "ref": 2 } }
      ],
      "children": [ { "name": "rifle", "position": [0.3, 1.4, 0.2],
                      "children": [ { "name": "scope" } ] } ] }
  ]
})";

int count_tree(const GameObject& root) {
    int n = 0;
    root.visit([&](const GameObject&) {
        ++n;
        return true;
    });
    return n;
}

// Spawns the squad, destroys it and runs the frame that removes it. The argument is how many
// sequence and delayed-call owners live elsewhere in the world (compare with
// BM_FrameSequencesAndCalls at the same count for the frame's own share).
void BM_InstantiateDestroyTemplate(benchmark::State& state) {
    register_all();
    World w;
    w.make_current();
    add_sequences_and_calls(w, static_cast<int>(state.range(0)));
    w.scenes().add_template_source("bench_squad", kSquadTemplate);
    GameObject* probe = w.scenes().instantiate("bench_squad", Vec3{}, Quat{});
    if (!probe || count_tree(*probe) != 12) {
        state.SkipWithError("the squad template did not instantiate as 12 objects");
        return;
    }
    w.destroy(*probe);
    w.step(kFrame);
    const std::size_t live = w.object_count();
    auto cycle = [&w] {
        GameObject* root = w.scenes().instantiate("bench_squad", Vec3{1, 0, 5}, Quat{});
        w.destroy(*root);
        w.step(kFrame);
    };
    // Past the longest background wait, so lists and free lists reach their working size.
    for (int i = 0; i < 40; ++i) {
        cycle();
    }

    benchalloc::Counter allocs;
    for (auto _ : state) {
        cycle();
    }
    report_allocs(state, "allocs_per_spawn", allocs.count());
    if (w.object_count() != live) state.SkipWithError("squads were left behind");
}
BENCHMARK(BM_InstantiateDestroyTemplate)->Arg(0)->Arg(500);

// ---- frames ----------------------------------------------------------------------------

// 1,000 components moving their objects in update.
void BM_FrameUpdates(benchmark::State& state) {
    register_all();
    World w;
    w.make_current();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* m = w.create("drifter").add_component<bench_mover>();
        m->heading = Vec3{static_cast<float>(i % 7) - 3, 0, 1};
    }
    // Starts, the first physics steps and list growth happen here.
    for (int i = 0; i < 5; ++i) {
        w.step(kFrame);
    }
    benchalloc::Counter allocs;
    for (auto _ : state) {
        w.step(kFrame);
    }
    report_allocs(state, "allocs_per_frame", allocs.count());
}
BENCHMARK(BM_FrameUpdates)->Arg(1000);

// 50 sequences waiting game seconds and 50 pending delayed calls (half repeating, half
// one-shots that re-arm), waking over 0.1..0.6 s.
void BM_FrameSequencesAndCalls(benchmark::State& state) {
    register_all();
    World w;
    w.make_current();
    add_sequences_and_calls(w, static_cast<int>(state.range(0)));
    // Past the longest wait, so every sequence and call has woken and re-armed once.
    for (int i = 0; i < 60; ++i) {
        w.step(kFrame);
    }
    benchalloc::Counter allocs;
    for (auto _ : state) {
        w.step(kFrame);
    }
    report_allocs(state, "allocs_per_frame", allocs.count());
    state.counters["sequences"] = static_cast<double>(w.scheduler().running_count());
}
BENCHMARK(BM_FrameSequencesAndCalls)->Arg(50)->Arg(500);

}  // namespace corebench

BENCHMARK_MAIN();
