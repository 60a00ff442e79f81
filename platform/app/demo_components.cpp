/*
 * Two behaviours that reach the engine only through reflection and the component hooks.
 * Registration makes the types known, reflection exposes their tunable fields, and the hooks then
 * drive them. The spinner works in its per-frame update, while the spawner starts one coroutine
 * that loops for good.
 */
#include "platform/app/demo_components.h"

#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace engine {

void demo_spinner::reflect(Reflect<demo_spinner>& r) {
    r.field("axis", &demo_spinner::axis);
    r.field("degrees_per_second", &demo_spinner::degrees_per_second);
}

void demo_spinner::update() {
    Transform& t = transform();
    // Scaling by delta_time keeps the speed independent of frame rate: 90 degrees per second at
    // 1/60 s is 1.5 degrees a frame.
    t.set_local_rotation(Quat::angle_axis(degrees_per_second * world().time().delta_time, axis) *
                         t.local_rotation());
}

// `spawned` is not registered because it is a run-time count, not a setting.
void demo_spawner::reflect(Reflect<demo_spawner>& r) {
    r.field("item", &demo_spawner::item);
    r.field("interval", &demo_spawner::interval);
    r.field("lifetime", &demo_spawner::lifetime);
}

void demo_spawner::start() { start_coroutine(run()); }

// The wait comes first, so nothing drops until one interval has passed. With an interval of 1 and
// a lifetime of 2.5, crates come at 1, 2 and 3 s and the first goes at 3.5 s.
Task demo_spawner::run() {
    while (true) {
        co_await wait_seconds(interval);
        Vec3 at = transform().position() +
                  Vec3{world().random().range(-3.0f, 3.0f), 4, world().random().range(-3.0f, 3.0f)};
        // Only a copy that was really made is counted, scheduled for removal and logged.
        if (GameObject* o = instantiate(item, at, Quat::identity())) {
            ++spawned;
            world().destroy(*o, lifetime);
            Log::info("demo: dropped crate " + std::to_string(spawned));
        }
    }
}

void register_demo_types() { register_types<demo_spinner, demo_spawner>(); }

}  // namespace engine
