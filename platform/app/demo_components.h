#pragma once
// Small behaviours for the engine's demo scene: they show the frame, sequences, delayed
// destruction and templates working without any of the game.

#include "platform/scene/game_object.h"
#include "platform/scene/load_context.h"

namespace engine {

// Turns its object about an axis.
class demo_spinner : public Component {
public:
    Vec3 axis{0, 1, 0};
    float degrees_per_second = 90;
    static void reflect(Reflect<demo_spinner>& r);
    void update() override;
};

// Every `interval` game seconds, drops a copy of a template that removes itself after
// `lifetime` seconds; logs each one.
class demo_spawner : public Component {
public:
    TemplateRef item;
    float interval = 1.0f;
    float lifetime = 2.5f;
    int spawned = 0;
    static void reflect(Reflect<demo_spawner>& r);
    void start() override;

private:
    Task run();
};

void register_demo_types();

}  // namespace engine
