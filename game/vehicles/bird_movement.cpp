/*
 * Moves an object around a closed loop of points, always along its own forward direction. start
 * gathers the points and next_pt picks a target, taking the leg's speed and flags from that point;
 * update then steers until the target is near, and reached_point acts on the flags and calls
 * next_pt again. is_moving gates update, and a way_points list with fewer than two entries keeps
 * next_pt from starting a leg. The two concrete types supply only tags, log texts and the reveal
 * rule.
 */
#include "game/vehicles/bird_movement.h"

#include "game/core/names.h"
#include "game/vehicles/speed_giver.h"
#include "game/weapon/golden_effect_controller.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

namespace {

// Depth first, parent before children: a container holding A (with child A1) and B gives
// container, A, A1, B. Any object nested under a point therefore becomes a route point too.
void collect_transforms(engine::GameObject& o, std::vector<engine::ObjectRef>& out) {
    out.push_back(o.ref());
    for (engine::GameObject* c : o.children())
        collect_transforms(*c, out);
}

// The engine's approximate vector equality: closer than 1e-5 units.
bool approximately(engine::Vec3 a, engine::Vec3 b) {
    // Compares squared lengths, so the limit is 1e-5 squared, which is 1e-10, and no square root
    // is needed.
    return (a - b).length_sq() < 1e-10f;
}

}  // namespace

// The template's body is visible only in this source file, so the types that use it must define
// their reflect here as well.
template <class T>
void route_follower::reflect_route(engine::Reflect<T>& r) {
    r.field("way_points", &route_follower::way_points);
    r.field("chasing_speed", &route_follower::chasing_speed);
    r.field("player", &route_follower::player);
    r.field("damping", &route_follower::damping);
    r.field("reveals_enemies", &route_follower::reveals_enemies);
    r.template on<&route_follower::increase_speed>("increase_speed");
}

bird_movement_1::bird_movement_1()
    : route_follower({tag::heli_wandering_pos, "heli_wandering_pos Container Could not found",
                      "Bird_Movement_1 ::: Not able to get env", true}) {}

void bird_movement_1::reflect(engine::Reflect<bird_movement_1>& r) {
    reflect_route(r);
}

bird_movement_Boat::bird_movement_Boat()
    : route_follower({tag::boat_wandering_pos, "boat_wandering_pos Container Could not found",
                      "Bird_Movement_Boat ::: Not able to get env", false}) {}

void bird_movement_Boat::reflect(engine::Reflect<bird_movement_Boat>& r) {
    reflect_route(r);
}

bool route_follower::held() {
    return golden_effect_controller::is_golden_bullet || is_tut_running;
}

void route_follower::start() {
    find_route();
    // Entry 0 is the container and is never a target, so a usable route needs at least two
    // entries.
    if (way_points.size() < 2) {
        engine::Log::info("route follower on " + game_object().path() +
                          ": the route has no points; it stays where it is");
        return;
    }
    next_pt();
}

void route_follower::find_route() {
    engine::GameObject* container = world().find_with_tag(kind_.container);
    if (!container) {
        engine::Log::info(kind_.missing_route);
        return;
    }
    // Cleared only once a container is found; without one, a list already set through the
    // way_points field stays in use.
    way_points.clear();
    collect_transforms(*container, way_points);
}

// Takes effect on the current leg at once; the flag then stops next_pt from replacing the raised
// speed at ordinary points.
void route_follower::increase_speed() {
    increase_speed_bool = true;
    chasing_speed = kRaisedSpeed;
}

void route_follower::next_pt() {
    const int n = static_cast<int>(way_points.size());
    if (n < 2) return;
    // With four entries the targets run 1, 2, 3, 1 and so on, never 0.
    if (++rand_pt >= n) rand_pt = 1;
    current_pt = rand_pt;
    const engine::GameObject* point = way_points[static_cast<std::size_t>(current_pt)].get();
    if (!point) {
        engine::Log::info("route follower on " + game_object().path() + ": route point " +
                          std::to_string(current_pt) + " is gone; it stays where it is");
        // The emptied list makes later next_pt calls return at once, so the stop is permanent.
        way_points.clear();
        is_moving = false;
        return;
    }
    current_target = point->transform().position();
    // Set before the lookups below, so a missing env or speed_giver does not stop the flight; the
    // leg then keeps the previous speed and flags.
    is_moving = true;

    engine::GameObject* env = world().find_with_tag(tag::env);
    if (!env) {
        engine::Log::info(kind_.missing_env);
        return;
    }
    if (kind_.reveals_every_point && reveals_enemies) env->send_message(msg::show_enemy);

    const speed_giver* giver = point->get_component<speed_giver>();
    if (!giver) {
        if (!told_no_giver_) {  // once: a looping route would say it every lap
            told_no_giver_ = true;
            engine::Log::info("route follower: route point " + point->path() +
                              " has no speed_giver; speed and flags kept");
        }
        return;
    }
    slow_speed = giver->interjection_point;
    // Decided when the leg begins, not on arrival. While the speed is raised, a point with speed 4
    // and no interjection matches neither branch and 10 stays; an interjection point with speed 6
    // ends the raise and sets 6.
    if (slow_speed && increase_speed_bool) {
        if (reveals_enemies) env->send_message(msg::show_enemy);
        slow_speed = false;
        increase_speed_bool = false;
        chasing_speed = giver->speed;
    } else if (!increase_speed_bool) {
        chasing_speed = giver->speed;
    }
    can_alert_local = giver->can_alert;
    can_fail_level_local = giver->can_fail_level;
}

void route_follower::update() {
    if (held() || !is_moving) return;
    const float dt = world().time().delta_time;
    engine::Transform& t = transform();
    const engine::Vec3 to_target = current_target - t.position();
    // A zero vector has no direction to normalize, so the rotation is left alone when the follower
    // is exactly on the target.
    if (to_target.length_sq() > 0) {
        const engine::Quat look = engine::Quat::look_rotation(to_target.normalized());
        // Turns by a share of the remaining angle: at 0.02 s and damping 0.9 that is 0.018 per
        // frame, giving wide curves rather than sharp corners.
        t.set_rotation(engine::slerp(t.rotation(), look, dt * damping));
    }
    t.set_position(t.position() + t.forward() * (chasing_speed * dt));

    // At speed 10 and 0.02 s per frame the follower covers about 1 unit between tests, well inside
    // the 3.3 arrival distance. Much higher speeds could carry it past the point unnoticed.
    if (++frame_counter >= kArrivalCheckFrames) {
        frame_counter = 0;
        if (engine::distance(t.position(), current_target) <= kArrivalDistance) reached_point();
        return;
    }
    if (approximately(t.position(), current_target)) {
        is_moving = false;
        next_pt();
    }
}

// The flags belong to the leg just finished, so they are acted on before next_pt overwrites them.
// Reporting a lost level does not end the flight; the alert and the next leg still follow.
void route_follower::reached_point() {
    is_moving = false;
    engine::World& w = world();
    if (can_fail_level_local) {
        if (engine::GameObject* hud = w.find_with_tag(tag::ingamegui))
            hud->send_message(msg::game_lost_called);
    }
    if (can_alert_local) {
        w.find_all_with_tag(tag::enemy_soldier, soldiers_);
        for (engine::GameObject* s : soldiers_)
            s->send_message(msg::start_action);
    }
    next_pt();
}

}  // namespace game
