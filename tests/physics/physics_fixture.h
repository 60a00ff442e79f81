/*
 * Gives each physics test its own world with a physics world bound to it, helpers that place
 * objects and box colliders, and a component that turns contact hooks into text lines. The lines
 * go into one list shared by every recorder in the process, which SetUp empties before each test.
 * A test places its objects, steps the world with run, then counts the lines it expects.
 */
#pragma once
// A world with physics and helpers to place colliders, for the physics tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace phystest {

using namespace engine;

constexpr float kFrame = 1.0f / 50.0f;  // one physics step per frame

// Writes every contact hook call as "object:enter|exit:trigger|collision:other".
class contact_log : public Component {
  public:
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    void on_trigger_enter(GameObject& other) override { note("enter:trigger", other.name()); }
    void on_trigger_exit(GameObject& other) override { note("exit:trigger", other.name()); }
    // An enter also keeps the whole contact in last, which an exit leaves alone. The other object
    // may be null in both hooks and is then written as "?".
    void on_collision_enter(const Collision& c) override {
        last = c;
        note("enter:collision", c.other ? c.other->name() : "?");
    }
    void on_collision_exit(const Collision& c) override {
        note("exit:collision", c.other ? c.other->name() : "?");
    }
    void note(const std::string& what, const std::string& other) {
        lines().push_back(game_object().name() + ":" + what + ":" + other);
    }
    Collision last;
};

// Only whole lines match, for example "Crate:enter:collision:Ground".
inline std::size_t count_lines(const std::string& line) {
    std::size_t n = 0;
    for (const auto& l : contact_log::lines())
        n += l == line;
    return n;
}

class PhysicsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        register_physics_types();
        register_types<contact_log>();
        contact_log::lines().clear();
        Log::clear();
    }

    // The position is relative to the parent, so a child placed at {} sits on its parent's origin.
    GameObject& object(const char* name, Vec3 pos = {}, GameObject* parent = nullptr) {
        GameObject& o = world.create(name, parent);
        o.transform().set_local_position(pos);
        return o;
    }
    BoxCollider& box(const char* name, Vec3 pos, Vec3 size = {1, 1, 1}, int layer = 0) {
        GameObject& o = object(name, pos);
        o.set_layer(layer);
        auto* b = o.add_component<BoxCollider>();
        b->set_size(size);
        return *b;
    }
    // A box ground whose top face is at y = 0.
    BoxCollider& ground() { return box("Ground", {0, -0.5f, 0}, {100, 1, 100}); }
    void run(int frames) {
        for (int i = 0; i < frames; ++i)
            world.step(kFrame);
    }

    // Declared before physics, which is built from it and is therefore destroyed first.
    World world;
    PhysicsWorld physics{world};
};

}  // namespace phystest
