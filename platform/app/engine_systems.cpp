#include "platform/app/engine_systems.h"

#include "platform/anim/anim.h"
#include "platform/audio/audio_system.h"
#include "platform/input/input_system.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_system.h"

namespace engine {

EngineSystems::EngineSystems(World& world, bool headless)
    : input_(std::make_unique<InputSystem>(world)),
      ui_(std::make_unique<UiSystem>(world)),
      physics_(std::make_unique<PhysicsWorld>(world)),
      audio_(std::make_unique<AudioSystem>(world, AudioSystem::backend_for(headless))) {}

EngineSystems::~EngineSystems() {
    audio_.reset();
    physics_.reset();
    ui_.reset();
    input_.reset();
}

void register_engine_types() {
    register_physics_types();
    register_nav_types();
    register_anim_types();
    register_audio_types();
    register_input_types();
    register_ui_types();
}

}  // namespace engine
