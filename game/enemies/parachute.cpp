#include "game/enemies/parachute.h"

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"

namespace game {

void Parachute::reflect(engine::Reflect<Parachute>& r) {
    r.field("parachute", &Parachute::parachute);
    r.on<&Parachute::shoot>("shoot");
}

// The fall itself is the physics body's: once bodies exist the soldier's body is made
// dynamic with gravity here.
void Parachute::start() {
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
