#pragma once
// The renderer as the frame sees it. RenderSystem joins the world with
// World::kOrderRender, so its end_frame runs after every other system's - after the
// widgets have filled the overlay canvas in theirs - and draws the world's cameras, then
// the canvas over them. Headless runs use NullRenderer: every component works, nothing
// draws, no display is touched.

#include <cstdint>

#include "platform/scene/world.h"

namespace engine {

// What the last frame cost, for tests and benchmarks.
struct RenderStats {
    int cameras = 0;
    int draw_calls = 0;       // every draw: shadow, sky, meshes, effects, canvas
    int mesh_draw_calls = 0;  // instanced mesh draws in the camera passes
    int shadow_draw_calls = 0;
    int canvas_draw_calls = 0;
    int instances = 0;  // meshes drawn in the camera passes
    int triangles = 0;
    int texture_binds = 0;
    int program_binds = 0;
};

class Renderer {
  public:
    virtual ~Renderer() = default;
    // Draws the frame of `world` (its cameras and the overlay canvas).
    virtual void render(World& world) = 0;
    virtual bool draws() const = 0;
    const RenderStats& stats() const { return stats_; }
    std::uint64_t frames() const { return frames_; }

  protected:
    RenderStats stats_;
    std::uint64_t frames_ = 0;
};

class NullRenderer final : public Renderer {
  public:
    void render(World&) override { ++frames_; }
    bool draws() const override { return false; }
};

class RenderSystem final : public System {
  public:
    RenderSystem(World& world, Renderer& renderer);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    void end_frame() override { renderer_->render(*world_); }
    Renderer& renderer() { return *renderer_; }

  private:
    World* world_;
    Renderer* renderer_;
};

}  // namespace engine
