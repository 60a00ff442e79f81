#pragma once
// The engine facilities a running game needs, made in the order their frame hooks must run:
// input first, then the widgets, physics, audio (rendering is the window's, and last). The
// HTTP client is polled at the start of every frame, so replies reach components before update.
// Tests and the headless runner make one beside their World.

#include <memory>

namespace engine {

class World;
class PhysicsWorld;
class AudioSystem;
class InputSystem;
class UiSystem;
class System;

class EngineSystems {
public:
    // Headless: the recording null audio device; else OpenAL (silent when none opens).
    EngineSystems(World& world, bool headless);
    ~EngineSystems();
    EngineSystems(const EngineSystems&) = delete;
    EngineSystems& operator=(const EngineSystems&) = delete;

    PhysicsWorld& physics() { return *physics_; }
    AudioSystem& audio() { return *audio_; }
    InputSystem& input() { return *input_; }
    UiSystem& ui() { return *ui_; }

private:
    std::unique_ptr<InputSystem> input_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<System> net_;
};

// Registers every engine component type scene files may name.
void register_engine_types();

}  // namespace engine
