/*
 * Counts down a health pool and runs a one-time destruction when it drops below zero. start fills
 * the pool, damage_is drains it, and destroy_helicopter passes the final hit on to the riders and
 * the breakable model before removing the object. is_destroyed guards the whole sequence.
 */
#include "game/vehicles/heli_controller.h"

#include <algorithm>

#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "platform/physics/destructible.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

namespace {

const engine::NameId kUntagged("Untagged");

// How long an unparented wreck waits before it goes, when it has no pieces to wait for.
constexpr double kWreckSeconds = 1.0;

}  // namespace

void heli_controller::reflect(engine::Reflect<heli_controller>& r) {
    r.field("player", &heli_controller::player);
    r.field("flying", &heli_controller::flying);
    r.field("counter", &heli_controller::counter);
    r.field("need_rotation", &heli_controller::need_rotation);
    r.field("is_destroyed", &heli_controller::is_destroyed);
    r.field("enemy_in_tower", &heli_controller::enemy_in_tower);
    r.field("total_health", &heli_controller::total_health);
    r.field("my_pos_id", &heli_controller::my_pos_id);
    r.field("temp_target", &heli_controller::temp_target);
    r.field("enemy_count", &heli_controller::enemy_count);
    r.on<&heli_controller::damage_is>("damage_is");
    r.on<&heli_controller::my_spawn_id>("my_spawn_id");
    r.on<&heli_controller::explode>("explode");
}

void heli_controller::start() {
    // Overrides whatever health the scene supplied through reflection, so kHealth is the value to
    // change.
    total_health = kHealth;
    enemy_count = static_cast<int>(enemy_in_tower.size());
    for (const engine::ObjectRef& rider : enemy_in_tower) {
        if (!rider.alive()) {
            engine::Log::info("heli_controller: " + game_object().path() +
                              " lists a rider that is not there");
            break;
        }
    }
}

void heli_controller::damage_is(int amount) {
    if (is_destroyed) return;
    total_health -= amount;
    // Zero still survives: 999 damage in total leaves 0 and the object stands, 1000 leaves -1 and
    // destroys it.
    if (total_health >= 0) return;
    destroy_helicopter(amount);
}

void heli_controller::destroy_helicopter(int amount) {
    // Set before any message goes out, so a hit that comes back during the destruction is ignored
    // and the level counts this object once.
    is_destroyed = true;
    ++GameManager::heli_destroyed;
    // A rider's death may re-parent or remove things; the list is walked by handle.
    for (const engine::ObjectRef& rider : enemy_in_tower) {
        if (engine::GameObject* r = rider.get()) r->send_message(msg::damage_is, amount);
    }
    engine::GameObject& self = game_object();
    double linger = kWreckSeconds;
    if (auto* d = self.get_component<engine::Destructible>()) {
        d->apply_damage(amount);
        // The longer wait wins: pieces lasting 5 s give 5, pieces lasting 0.4 s still give 1.
        linger = std::max(linger, static_cast<double>(d->pieces_lifetime));
    } else {
        engine::Log::info("heli_controller: " + self.path() + " has no destructible model");
    }
    if (engine::GameObject* s = world().find_with_tag(tag::interactive_sound))
        s->send_message(msg::building_blast_sound);
    // From here on, searches by its old tag no longer find the wreck while it lingers.
    self.set_tag(kUntagged);
    if (engine::GameObject* p = self.parent()) {
        // No delay is passed here, so linger applies just to an unparented object.
        world().destroy(*p);
    } else {
        world().destroy(self, linger);
    }
}

}  // namespace game
