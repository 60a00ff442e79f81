// Feeds its bytes to the scene reader as a scene file and as a template file, through the
// same reading, checking and building the game's loads use, with the game's component types
// registered. Templates and animation files the bytes name come from the shipped content.
// A refused file must leave a log line and nothing else; any crash, leak or undefined
// behaviour is a fault.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/game.h"
#include "platform/app/engine_systems.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace {

// One world for the whole run, as the game has: making a world and its systems for every
// input would cost more than reading the input.
struct Game {
    Game() {
        engine::Log::set_echo(false);
        game::make_hooks().register_types();
        engine::Prefs::set_instance(std::make_unique<engine::Prefs>(":memory:"));
        world.make_current();
        world.random().seed(7);
        world.scenes().set_content_dir(SNIPER_CONTENT_DIR);
    }
    engine::World world;
    engine::EngineSystems systems{world, /*headless=*/true};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Game game;
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::SceneManager& scenes = game.world.scenes();
    scenes.add_scene_source("fuzz_input", text);
    scenes.load_now("fuzz_input");
    scenes.add_template_source("fuzz_input", text);
    scenes.instantiate("fuzz_input", {}, engine::Quat::identity());
    game.world.unload_scene_objects();
    engine::Log::clear();
    return 0;
}
