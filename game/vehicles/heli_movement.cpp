/*
 * Flies an object in a straight line to one route point and then switches on another component to
 * carry on. start chooses the target and turns the object to face it once; update moves the object
 * each frame and tests for arrival at intervals. hand_over ends the approach by disabling this
 * component, whether or not a follower was found.
 */
#include "game/vehicles/heli_movement.h"

#include "game/core/names.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/type_info.h"
#include "platform/scene/world.h"

namespace game {

void heli_movement::reflect(engine::Reflect<heli_movement>& r) {
    r.field("speed", &heli_movement::speed);
    r.field("target_transform", &heli_movement::target_transform);
    r.field("counter", &heli_movement::counter);
    r.field("reached", &heli_movement::reached);
    r.field("way_points", &heli_movement::way_points);
    r.field("first_pos", &heli_movement::first_pos);
    r.field("damping", &heli_movement::damping);
}

void heli_movement::start() {
    if (engine::GameObject* route = world().find_with_tag(tag::heli_wandering_pos)) {
        way_points.clear();
        route->visit([this](const engine::GameObject& o) {
            way_points.push_back(o.ref());
            return true;
        });
    }
    // Index 0 is the route object itself, so the first real point is at index 1. A list set in the
    // editor is read the same way and needs an entry ahead of its first point.
    engine::GameObject* first = way_points.size() > 1 ? way_points[1].get() : nullptr;
    if (!first) {
        engine::Log::info("heli_movement: " + game_object().path() +
                          " has no route point to fly to");
        return;
    }
    target_transform = first->ref();
    transform().look_at(first->transform().position());
}

void heli_movement::update() {
    engine::GameObject* target = target_transform.get();
    if (!target) return;
    const engine::Vec3 to = target->transform().position();
    // The step scales with frame time: at speed 3.5 and 0.02 s it is 0.07 units.
    transform().set_position(
        engine::move_towards(transform().position(), to, speed * world().time().delta_time));
    if (++counter < kTestEvery) return;
    counter = 0;
    if (engine::distance(transform().position(), to) <= kArrivedWithin) hand_over();
}

void heli_movement::hand_over() {
    reached = true;
    // The route follower is looked up by name: it is the route module's, not this one's.
    const engine::TypeInfo* follower = engine::TypeRegistry::instance().find("bird_movement_1");
    // The result is null both when the type is not registered and when this object has no such
    // component; either way the message below is logged.
    engine::Component* c = follower ? game_object().get_component(*follower) : nullptr;
    if (c) {
        c->set_enabled(true);
    } else {
        engine::Log::info("heli_movement: " + game_object().path() +
                          " has no route follower; it hovers at the first route point");
    }
    set_enabled(false);
}

}  // namespace game
