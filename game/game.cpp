#include "game/game.h"

#include "platform/app/demo_components.h"

namespace game {

engine::GameHooks make_hooks() {
    engine::GameHooks hooks;
    hooks.first_scene = "demo";
    hooks.register_types = [] { engine::register_demo_types(); };
    return hooks;
}

}  // namespace game
