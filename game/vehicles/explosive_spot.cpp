/*
 * Places one copy of a template at this object's own position and rotation when it starts. An
 * unset template is reported as a warning and nothing is placed.
 */
#include "game/vehicles/explosive_spot.h"

#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace game {

void explosive_spot::reflect(engine::Reflect<explosive_spot>& r) {
    r.field("prefab", &explosive_spot::prefab);
}

void explosive_spot::start() {
    if (prefab.empty()) {
        engine::Log::warning("explosive_spot: " + game_object().name() + " has nothing to place");
        return;
    }
    const engine::Transform& t = transform();
    world().scenes().instantiate(prefab, t.position(), t.rotation());
}

}  // namespace game
