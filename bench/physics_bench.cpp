// Physics costs of a level: ray casts into 200 colliders, and whole physics steps of a
// 50-soldier level (moving soldier colliders, resting barrels, bullets in flight).

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/scene/world.h"

namespace {

using namespace engine;

// A ground grid and 199 boxes, capsules and balls spread over 200 x 200 units.
void build_level(World& world, std::mt19937& rng, int colliders) {
    std::uniform_real_distribution<float> spread(-100, 100), size(0.5f, 6), unit(0, 1);
    GameObject& ground = world.create("Ground");
    ground.add_component<MeshCollider>()->set_grid(40, 40, 5, std::vector<float>(41 * 41, 0));
    for (int i = 1; i < colliders; ++i) {
        GameObject& o = world.create("Prop");
        o.transform().set_position({spread(rng), size(rng) * 0.5f, spread(rng)});
        o.transform().set_rotation(Quat::euler(0, unit(rng) * 360, 0));
        o.set_layer(i % 10);
        const float kind = unit(rng);
        if (kind < 0.6f) {
            o.add_component<BoxCollider>()->set_size({size(rng), size(rng), size(rng)});
        } else if (kind < 0.9f) {
            auto* c = o.add_component<CapsuleCollider>();
            c->set_radius(0.4f);
            c->set_height(1.8f);
        } else {
            o.add_component<SphereCollider>()->set_radius(size(rng) * 0.5f);
        }
    }
}

void BM_Raycasts1000IntoLevel(benchmark::State& state) {
    register_physics_types();
    World world;
    PhysicsWorld physics(world);
    std::mt19937 rng(7);
    build_level(world, rng, 200);
    world.step(0.02f);

    // Shots from a firing point above the level, spread over the view.
    std::uniform_real_distribution<float> yaw(-180, 180), pitch(0, 30);
    std::vector<Vec3> dirs;
    for (int i = 0; i < 1000; ++i) {
        dirs.push_back(Quat::euler(pitch(rng), yaw(rng), 0) * Vec3::forward());
    }
    const Vec3 origin{0, 8, -90};
    RaycastHit hit;
    int hits = 0;
    for (auto _ : state) {
        for (const Vec3& d : dirs) {
            hits += physics.raycast(origin, d, 1500, ~layer_bit(8), hit) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["rays"] =
        benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["hit_share"] =
        static_cast<double>(hits) / (1000.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Raycasts1000IntoLevel)->Unit(benchmark::kMicrosecond);

// One frame of a level's physics: 50 soldiers walking (a solid capsule, a head ball and a
// trigger each, moved by code), 10 barrels at rest on the ground, 4 bullets in flight,
// and the gun's ray. Bullets fly 10 units a step, so they are swept.
void BM_SoldierLevelPhysicsStep(benchmark::State& state) {
    register_physics_types();
    World world;
    PhysicsWorld physics(world);
    std::mt19937 rng(11);
    build_level(world, rng, 150);
    std::uniform_real_distribution<float> spread(-90, 90);
    std::vector<GameObject*> soldiers;
    for (int i = 0; i < 50; ++i) {
        GameObject& s = world.create("Soldier");
        s.set_tag("enemy_soldier");
        s.transform().set_position({spread(rng), 0, spread(rng)});
        auto* body = s.add_component<CapsuleCollider>();
        body->set_center({0, 0.9f, 0});
        GameObject& head = world.create("Head", &s);
        head.transform().set_local_position({0, 1.7f, 0});
        head.add_component<SphereCollider>()->set_radius(0.15f);
        // The hit zone around the body, clear of the ground.
        auto* zone = s.add_component<SphereCollider>();
        zone->set_center({0, 1.1f, 0});
        zone->set_radius(0.9f);
        zone->set_trigger(true);
        soldiers.push_back(&s);
    }
    for (int i = 0; i < 10; ++i) {
        GameObject& b = world.create("Barrel");
        b.transform().set_position({spread(rng), 0.6f, spread(rng)});
        b.add_component<CapsuleCollider>()->set_height(1.2f);
        b.add_component<Rigidbody>()->set_mass(20);
    }
    std::vector<GameObject*> bullets;
    for (int i = 0; i < 4; ++i) {
        GameObject& b = world.create("Bullet");
        auto* ball = b.add_component<SphereCollider>();
        ball->set_radius(0.05f);
        ball->set_trigger(true);
        bullets.push_back(&b);
    }
    for (int i = 0; i < 200; ++i)
        world.step(0.02f);  // barrels settle

    RaycastHit hit;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (std::size_t i = 0; i < soldiers.size(); ++i) {
            const float a = 0.01f * frame + static_cast<float>(i);
            soldiers[i]->transform().translate({0.05f * std::cos(a), 0, 0.05f * std::sin(a)}, true);
        }
        for (std::size_t i = 0; i < bullets.size(); ++i) {
            // 500 units a second along X, each on its own lane.
            const float x = -100.0f + static_cast<float>((frame * 10 + 37 * i) % 200);
            bullets[i]->transform().set_position({x, 1.2f, -60.0f + 40.0f * i});
        }
        world.step(0.02f);
        benchmark::DoNotOptimize(physics.raycast({0, 8, -90}, {0, -0.05f, 1}, 1500, hit));
    }
}
BENCHMARK(BM_SoldierLevelPhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
