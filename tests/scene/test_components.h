/*
 * Supplies components that make engine behaviour visible to a test. One writes its lifecycle hooks
 * to a shared log, one keeps what messages hand it, and one offers fields for scene data to fill.
 * Their static reflect functions tie text names to members, and a single registration call passes
 * all three types to the engine. The log lives as long as the process, so a test that compares it
 * whole has to empty it first.
 */
#pragma once
// Components the core tests use to watch the engine at work.

#include <string>
#include <vector>

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace coretest {

using namespace engine;

// Every hook call, as "name:hook", in order.
inline std::vector<std::string>& events() {
    // A static inside an inline function is one object for the whole program, so all test files
    // that include this header share the same log.
    static std::vector<std::string> e;
    return e;
}

class recorder : public Component {
public:
    // Read at the moment a hook runs, so a new label affects later entries and leaves earlier ones
    // as they were.
    std::string label = "r";
    static void reflect(Reflect<recorder>& r) { r.field("label", &recorder::label); }
    void awake() override { note("awake"); }
    void on_enable() override { note("enable"); }
    void start() override { note("start"); }
    void fixed_update() override { note("fixed"); }
    void update() override { note("update"); }
    void late_update() override { note("late"); }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }
    // With the default label, awake adds "r:awake".
    void note(const char* hook) { events().push_back(label + ":" + hook); }
};

// Takes a few messages of each argument kind.
class receiver : public Component {
public:
    // Numbers add up while text and who are overwritten: messages 2 and 3 leave ints at 5, so a
    // lost or doubled message shows.
    int ints = 0;
    float floats = 0;
    int calls = 0;
    std::string text;
    ObjectRef who;
    static void reflect(Reflect<receiver>& r) {
        r.on<&receiver::take_int>("take_int");
        r.on<&receiver::take_float>("take_float");
        r.on<&receiver::ping>("ping");
        r.on<&receiver::take_text>("take_text");
        r.on<&receiver::take_object>("take_object");
    }
    void take_int(int v) { ints += v; }
    void take_float(float v) { floats += v; }
    void ping() { ++calls; }
    void take_text(const std::string& s) { text = s; }
    void take_object(GameObject* o) { who = o; }
};

// Fields of every kind a scene file can set.
class fields_holder : public Component {
public:
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    Vec3 point;
    Color tint;
    Quat turn;
    ObjectRef target;
    TemplateRef prefab;
    std::vector<int> numbers;
    std::vector<ObjectRef> points;
    // A member added above also needs a line here, or the reflected type does not know it.
    static void reflect(Reflect<fields_holder>& r) {
        r.field("count", &fields_holder::count);
        r.field("speed", &fields_holder::speed);
        r.field("flag", &fields_holder::flag);
        r.field("label", &fields_holder::label);
        r.field("point", &fields_holder::point);
        r.field("tint", &fields_holder::tint);
        r.field("turn", &fields_holder::turn);
        r.field("target", &fields_holder::target);
        r.field("prefab", &fields_holder::prefab);
        r.field("numbers", &fields_holder::numbers);
        r.field("points", &fields_holder::points);
    }
};

inline void register_test_types() { register_types<recorder, receiver, fields_holder>(); }

}  // namespace coretest
