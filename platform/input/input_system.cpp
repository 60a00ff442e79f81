/*
 * Pumps scripted steps into the input before the input opens its frame, so a step due now counts
 * this frame.
 */
#include "platform/input/input_system.h"

namespace engine {

InputSystem::InputSystem(World& world, Input& input)
    : world_(&world), input_(&input), script_(&input) {
    world_->add_system(this, World::kOrderInput);
}

InputSystem::~InputSystem() {
    world_->remove_system(this);
}

void InputSystem::begin_frame() {
    script_.pump();
    input_->begin_frame();
}

void register_input_types() {}

}  // namespace engine
