#pragma once
// Joins input to the frame: each begin_frame plays the script's due steps, then turns the
// queued raw events into the frame's touches, keys and text. Add it to the world before
// the UI system, which reads the touches in its own begin_frame.

#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/scene/world.h"

namespace engine {

class InputSystem : public System {
  public:
    explicit InputSystem(World& world, Input& input = Input::instance());
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    void begin_frame() override;

    Input& input() { return *input_; }
    ScriptedInput& script() { return script_; }

  private:
    World* world_;
    Input* input_;
    ScriptedInput script_;
};

// Input has no scene components; kept so every module registers the same way.
void register_input_types();

}  // namespace engine
