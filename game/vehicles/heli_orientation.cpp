/*
 * Poses helicopter parts and riders once, when each component starts, and turns rotors on each
 * update. Placements that need another object find it by tag and give up if it is absent, so that
 * object must exist before start runs. A rotation copied or aimed at start does not follow later
 * moves of its reference.
 */
#include "game/vehicles/heli_orientation.h"

#include <string>

#include "game/core/names.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

namespace {

engine::GameObject* find_or_log(const engine::Component& c, engine::NameId tag) {
    engine::GameObject* o = c.world().find_with_tag(tag);
    if (!o) {
        engine::Log::info(std::string(c.type().name) + ": no object tagged \"" + tag.str() +
                          "\" for " + c.game_object().path());
    }
    return o;
}

}  // namespace

void heli_static_movement::reflect(engine::Reflect<heli_static_movement>& r) {
    r.field("trans", &heli_static_movement::trans);
}

void heli_static_movement::start() {
    trans = game_object().ref();
    transform().set_rotation(engine::Quat::identity());
}

void heli_to_look::reflect(engine::Reflect<heli_to_look>& r) {
    r.field("start_pos", &heli_to_look::start_pos);
}

void heli_to_look::start() {
    engine::GameObject* o = find_or_log(*this, tag::lookingpos);
    if (!o) return;
    start_pos = o->ref();
    transform().set_rotation(o->transform().rotation());
}

void lookat::reflect(engine::Reflect<lookat>& r) {
    r.field("look", &lookat::look);
}

void lookat::start() {
    engine::GameObject* o = find_or_log(*this, tag::look);
    if (!o) return;
    look = o->ref();
    transform().look_at(o->transform().position());
}

void go_into_heli::reflect(engine::Reflect<go_into_heli>& r) {
    r.field("optional", &go_into_heli::optional);
}

void go_into_heli::start() {
    engine::GameObject* heli = world().find_with_tag(tag::player_heli);
    // Without optional, each start that finds no helicopter logs. With it, the flag shared by all
    // instances lets one report through; find_or_log repeats the lookup just for its log line.
    if (!heli && (!optional || !told_no_ride_)) {
        told_no_ride_ = told_no_ride_ || optional;
        find_or_log(*this, tag::player_heli);
    }
    // Parenting to itself or to its own descendant would close a loop in the hierarchy.
    if (!heli || heli == &game_object() || heli->is_child_of(game_object())) return;
    game_object().set_parent(heli, true);
}

}  // namespace game

namespace game {

void heli_rotor::reflect(engine::Reflect<heli_rotor>& r) {
    r.field("degrees_per_second", &heli_rotor::degrees_per_second);
    r.field("axis", &heli_rotor::axis);
}

void heli_rotor::update() {
    const engine::Vec3 about = axis == 0 ? engine::Vec3{1, 0, 0} : engine::Vec3::up();
    // At 900 degrees a second, a 0.02 s frame gives 18 degrees, applied on the right so the part
    // turns about its own axis.
    const float step = degrees_per_second * world().time().delta_time;
    transform().set_local_rotation(transform().local_rotation() *
                                   engine::Quat::angle_axis(step, about));
}

}  // namespace game
