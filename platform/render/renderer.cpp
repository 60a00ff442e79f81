/*
 * Joins a world on construction and leaves it on destruction, so the world must outlive the
 * system.
 */
#include "platform/render/renderer.h"

namespace engine {

RenderSystem::RenderSystem(World& world, Renderer& renderer)
    : world_(&world), renderer_(&renderer) {
    world.add_system(this, World::kOrderRender);
}

RenderSystem::~RenderSystem() {
    world_->remove_system(this);
}

}  // namespace engine
