/*
 * Drives an enemy vehicle to an end point, opens fire there and replaces it with a wreck when it
 * is killed. start picks the end point and stop distance and sends the agent off; update watches
 * for arrival, and arrive halts the agent and starts the gun. Both ways of being killed end in
 * leave_wreck, and is_destroyed keeps that from happening twice.
 */
#include "game/vehicles/humvee_controller.h"

#include <string>

#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "game/enemies/class_of_trans.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace game {

void humvee_controller::reflect(engine::Reflect<humvee_controller>& r) {
    r.field("total_health", &humvee_controller::total_health);
    r.field("weapon", &humvee_controller::weapon);
    r.field("destroyed_car", &humvee_controller::destroyed_car);
    r.field("air_strike_explosion", &humvee_controller::air_strike_explosion);
    // The id has to arrive before start runs, because start is where the end point is chosen.
    r.on<&humvee_controller::set_spawn_id>("set_spawn_id");
    r.on<&humvee_controller::explode>("explode");
    r.on<&humvee_controller::damage>("damage");
    // The player's bullet hands its damage to whatever it hit as "damage_is".
    r.on<&humvee_controller::damage>("damage_is");
}

class_of_trans* humvee_controller::end_points() const {
    engine::GameObject* o = end_pos_script.get();
    return o ? o->get_component<class_of_trans>() : nullptr;
}

void humvee_controller::start() {
    is_destroyed = false;
    engine::World& w = world();
    if (engine::GameObject* o = w.find_with_tag(tag::humvee_spawn_pos)) start_pos_script = o->ref();
    if (engine::GameObject* o = w.find_with_tag(tag::humvee_end_pos)) end_pos_script = o->ref();
    const engine::GameObject* starts = start_pos_script.get();
    const class_of_trans* start_list = starts ? starts->get_component<class_of_trans>() : nullptr;
    max_start_pos = start_list ? start_list->count() : 0;
    max_end_pos = end_points() ? end_points()->count() : 0;
    agent = game_object().get_component<engine::NavMeshAgent>();

    engine::Random& rnd = w.random();
    // With 4 end points, id 2 drives to point 2, while id 6 or the default -1 gets a random one
    // from 0 to 3.
    const int end =
        my_pos_id != -1 && my_pos_id < max_end_pos ? my_pos_id : rnd.range(0, max_end_pos);
    // The upper bound is excluded, so the distance is a whole number from 5 to 14.
    stopping_distance = static_cast<float>(rnd.range(kMinStop, kMaxStop));
    const engine::GameObject* point = end_points() ? end_points()->point(end) : nullptr;
    if (!point) {
        // Without a road the humvee fights where it stands, so the level can still be won.
        engine::Log::info("humvee_controller: no humvee end point " + std::to_string(end) +
                          "; the humvee stays at its spawn point");
        arrive();
        return;
    }
    target_point = point->transform().position();
    // The destination must be accepted before speed is set and the agent resumed; a missing agent
    // or a refused destination makes the humvee fight from where it is.
    if (!agent || !agent->set_destination(target_point)) {
        engine::Log::info("humvee_controller: no road to humvee end point " + std::to_string(end) +
                          "; the humvee stays at its spawn point");
        arrive();
        return;
    }
    agent->speed = rnd.range(kMinSpeed, kMaxSpeed);
    agent->resume();
    is_moving = true;
}

void humvee_controller::update() {
    if (!is_moving) return;
    if (++counter < kArrivalCheckFrames) return;
    counter = 0;
    // The mesh point nearest the end point may lie further off than the stop distance; the
    // humvee halts where its road ends all the same.
    const bool road_ended = agent && agent->has_arrived();
    if (engine::distance(transform().position(), target_point) <= stopping_distance || road_ended)
        arrive();
}

// Also called from start when there is no road, so the agent may be null here. Clearing is_moving
// stops update from calling this again, so the gun is told to fire once.
void humvee_controller::arrive() {
    if (agent) agent->stop();
    is_moving = false;
    if (engine::GameObject* gun = weapon.get()) gun->send_message(msg::start_firing);
}

// Ignores total_health and, unlike damage, does not create the air_strike_explosion template.
void humvee_controller::explode() {
    if (is_destroyed) return;
    leave_wreck();
}

void humvee_controller::damage(int damage_amount) {
    if (is_destroyed) return;
    total_health -= damage_amount;
    // Zero still counts as alive: from 100, hits of 60 and 40 leave 0, and one more point of
    // damage destroys the humvee.
    if (total_health >= 0) return;
    leave_wreck();
    if (!air_strike_explosion.empty()) {
        if (engine::GameObject* e = world().scenes().instantiate(
                air_strike_explosion, transform().position(), engine::Quat::identity())) {
            world().destroy(*e, kExplosionLifetime);
        }
    }
}

void humvee_controller::leave_wreck() {
    // Set first, so that any later explode or damage returns early and the humvee is counted once.
    is_destroyed = true;
    is_moving = false;
    ++GameManager::humvee_destroyed;
    if (!destroyed_car.empty()) {
        if (engine::GameObject* wreck = world().scenes().instantiate(
                destroyed_car, transform().position(), engine::Quat::identity())) {
            wreck->transform().set_local_euler_angles(transform().local_euler_angles());
        }
    }
    world().destroy(game_object());
}

}  // namespace game
