#include "game/enemies/parachute.h"

#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"

namespace game {

void Parachute::reflect(engine::Reflect<Parachute>& r) {
    r.field("parachute", &Parachute::parachute);
    r.on<&Parachute::shoot>("shoot");
}

// The fall is the physics body's: the soldier's body turns dynamic with gravity on. A soldier
// without a body stays where it was placed and still opens fire on time.
void Parachute::start() {
    if (auto* body = game_object().get_component<engine::Rigidbody>()) {
        body->set_kinematic(false);
        body->set_use_gravity(true);
    }
    invoke([this] { shoot(); }, kLandingDelay);
}

// The tower attack is found by its type name, so this works with whichever soldier
// behaviours the template carries.
void Parachute::shoot() {
    if (engine::GameObject* p = parachute.get()) p->set_active(false);
    if (const engine::TypeInfo* attack =
            engine::TypeRegistry::instance().find("enemy_attacking_tower")) {
        if (engine::Component* c = game_object().get_component(*attack)) c->set_enabled(true);
    }
}

}  // namespace game
