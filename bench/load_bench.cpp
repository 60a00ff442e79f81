// Loading costs that must grow with the number of components and no faster. Each component
// here looks for a neighbour at creation, as many of the game's do; "per_component"
// should stay about the same from the smallest case to the largest.
//
//   build/bench/load_bench
//   BM_ComponentsOnOneObject/N   N components added to one object (awake and on_enable run)
//   BM_SceneFileOfFullObjects/N  a scene file of N objects with the most components an
//                                object may have, read, checked and made

#include <benchmark/benchmark.h>

#include <string>

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace loadbench {

using namespace engine;

class load_absent : public Component {};

// Looks at creation for a component its object does not have: the whole search.
class load_looker : public Component {
  public:
    int speed = 0;
    static void reflect(Reflect<load_looker>& r) { r.field("speed", &load_looker::speed); }
    void awake() override { found = game_object().get_component<load_absent>() != nullptr; }
    bool found = false;
};

void register_all() {
    register_types<load_absent, load_looker>();
}

void per_component(benchmark::State& state, std::int64_t components) {
    state.counters["per_component"] = benchmark::Counter(
        static_cast<double>(components),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ComponentsOnOneObject(benchmark::State& state) {
    register_all();
    const auto n = state.range(0);
    World w;
    w.make_current();
    for (auto _ : state) {
        GameObject& o = w.create("big");
        for (std::int64_t i = 0; i < n; ++i)
            o.add_component<load_looker>();
        w.destroy(o);
        w.step(1.0f / 60);
    }
    per_component(state, n);
}
BENCHMARK(BM_ComponentsOnOneObject)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(30'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

std::string full_objects_scene(std::int64_t objects) {
    std::string s = R"({"objects": [)";
    for (std::int64_t o = 0; o < objects; ++o) {
        s += std::string(o ? "," : "") + R"({"name": "o", "components": [)";
        for (std::size_t c = 0; c < kMaxComponentsPerObject; ++c)
            s += std::string(c ? "," : "") + R"({"type": "load_looker", "speed": 3})";
        s += "]}";
    }
    return s + "]}";
}

void BM_SceneFileOfFullObjects(benchmark::State& state) {
    register_all();
    const auto n = state.range(0);
    World w;
    w.make_current();
    w.scenes().set_content_dir("/nonexistent");
    w.scenes().add_scene_source("full", full_objects_scene(n));
    w.scenes().add_scene_source("empty", R"({"objects": []})");
    for (auto _ : state) {
        if (!w.scenes().load_now("full")) {
            state.SkipWithError("the scene was refused");
            return;
        }
        state.PauseTiming();
        w.scenes().load_now("empty");
        w.step(1.0f / 60);
        state.ResumeTiming();
    }
    per_component(state, n * static_cast<std::int64_t>(kMaxComponentsPerObject));
}
BENCHMARK(BM_SceneFileOfFullObjects)->Arg(10)->Arg(100)->Arg(1'000)->Unit(benchmark::kMillisecond);

}  // namespace loadbench

BENCHMARK_MAIN();
