/*
 * Turns damage into a one-time break: apply_damage counts health down, and the hit that uses it up
 * runs break_apart, which hides the intact model, spawns and pushes the pieces, then sends the
 * message. The private broken_ flag gates this, while the reflected `broken` is the template to
 * spawn. If no pieces can be made, the message still goes out.
 */
#include "platform/physics/destructible.h"

#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace engine {

const NameId& Destructible::broken_message() {
    static const NameId id("destruction_broken");
    return id;
}

void Destructible::reflect(Reflect<Destructible>& r) {
    r.field("health", &Destructible::health);
    r.field("model", &Destructible::model);
    r.field("broken", &Destructible::broken);
    r.field("explosion_force", &Destructible::explosion_force);
    r.field("explosion_radius", &Destructible::explosion_radius);
    r.field("upwards_modifier", &Destructible::upwards_modifier);
    r.field("pieces_lifetime", &Destructible::pieces_lifetime);
}

// With health 5, a hit of 3 leaves 2 and returns false; a hit of 4 then leaves -2 and breaks it.
bool Destructible::apply_damage(int amount) {
    if (broken_) return false;
    health -= amount;
    if (health > 0) return false;
    break_apart();
    return true;
}

void Destructible::break_apart() {
    // Set first, so damage dealt by a hook or receiver during the break returns false instead of
    // starting a second one.
    broken_ = true;
    hide_model();
    throw_pieces();
    // Sent last, so receivers find pieces() already filled in when there are any.
    game_object().send_message(broken_message());
}

void Destructible::hide_model() {
    GameObject& self = game_object();
    // A model naming this object itself counts as none, so this object stays active.
    if (GameObject* m = model.get(); m && m != &self) {
        m->set_active(false);
    } else {
        // Copied first: deactivating a child runs its hooks, which may re-parent things.
        std::vector<GameObject*> children = self.children();
        for (GameObject* c : children)
            c->set_active(false);
    }
    // Deactivating children does not reach colliders on this object itself.
    for (auto& c : self.components()) {
        if (c->type().is_a(type_of<Collider>())) c->set_enabled(false);
    }
}

void Destructible::throw_pieces() {
    if (broken.empty()) {
        Log::info("Destructible: " + game_object().path() + " has no broken model");
        return;
    }
    const Vec3 at = transform().position();
    GameObject* pieces = world().scenes().instantiate(broken, at, transform().rotation());
    if (!pieces) {
        Log::info("Destructible: " + game_object().path() + " could not make its broken model");
        return;
    }
    pieces_ = pieces->ref();
    std::vector<Rigidbody*> bodies;
    pieces->get_components_in_children(bodies);
    // The pieces' bodies join the simulation when they are enabled, which instantiate has
    // done; the push is an impulse so it needs no physics step to have happened.
    for (Rigidbody* b : bodies)
        b->add_explosion_force(explosion_force, at, explosion_radius, upwards_modifier,
                               ForceMode::Impulse);
    world().destroy(*pieces, pieces_lifetime);
}

}  // namespace engine
