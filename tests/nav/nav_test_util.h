#pragma once
// Small levels for the navigation tests: grounds, boxes and agents made in code.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/nav/nav.h"
#include "platform/nav/nav_cache.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"

namespace navtest {

using namespace engine;

constexpr float kStep = 1.0f / 60.0f;

// Each test gets a world and a cache folder of its own (the cache stays off unless a test
// turns it on).
class NavTest : public ::testing::Test {
  protected:
    void SetUp() override {
        register_nav_types();
        Log::set_echo(false);
        Log::clear();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            std::string("sniper_nav_test_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';  // parameterised names carry slashes
        }
        cache_dir_ = (std::filesystem::temp_directory_path() / name).string();
        std::filesystem::remove_all(cache_dir_);
        NavMeshCache::set_directory("");
    }
    void TearDown() override {
        NavMeshCache::set_directory("");
        std::filesystem::remove_all(cache_dir_);
    }
    void use_cache() { NavMeshCache::set_directory(cache_dir_); }

    static NavMeshSource& ground(World& w, float width, float depth, Vec3 at = {}) {
        GameObject& o = w.create("ground");
        o.transform().set_position(at);
        auto* s = o.add_component<NavMeshSource>();
        s->shape = "ground";
        s->width = width;
        s->depth = depth;
        return *s;
    }
    // A box standing on y = 0 at `at`, `size` in world units.
    static NavMeshSource& box(World& w, Vec3 at, Vec3 size, bool walkable = false, float yaw = 0) {
        GameObject& o = w.create("box");
        o.transform().set_position(at);
        o.transform().set_euler_angles({0, yaw, 0});
        auto* s = o.add_component<NavMeshSource>();
        s->size = size;
        s->center = {0, size.y * 0.5f, 0};
        s->walkable = walkable;
        return *s;
    }
    static NavMeshAgent& agent(World& w, Vec3 at, float speed = 3.5f) {
        GameObject& o = w.create("agent");
        o.transform().set_position(at);
        auto* a = o.add_component<NavMeshAgent>();
        a->speed = speed;
        return *a;
    }
    static void run(World& w, float seconds) {
        const int frames = static_cast<int>(seconds / kStep + 0.5f);
        for (int i = 0; i < frames; ++i)
            w.step(kStep);
    }
    static float path_length(const std::vector<Vec3>& c) {
        float len = 0;
        for (std::size_t i = 1; i < c.size(); ++i)
            len += distance(c[i - 1], c[i]);
        return len;
    }
    // Whether (x, z) lies inside the rectangle of half sizes `half` around `center`.
    static bool inside_xz(Vec3 p, Vec3 center, float half_x, float half_z) {
        return std::fabs(p.x - center.x) < half_x && std::fabs(p.z - center.z) < half_z;
    }

    std::string cache_dir_;
};

}  // namespace navtest
