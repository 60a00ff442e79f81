#pragma once
// The OpenGL 3.3 core / OpenGL ES 3 renderer. Per frame: a shadow map from the sun, then
// each camera in depth order (clear, sky, opaque meshes in instanced batches, transparent
// meshes and effects far to near), then the overlay canvas in one draw per texture run.
// Needs a current context (GlSurface makes one); GL types stay out of this header.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/gl_api.h"
#include "platform/render/gl_shaders.h"
#include "platform/render/renderer.h"

namespace engine {

class GlRenderer final : public Renderer {
  public:
    // Loads GL through `loader` and builds the shaders; nullptr with `error` when the
    // context lacks an entry point or a shader does not build.
    static std::unique_ptr<GlRenderer> create(gl::ProcLoader loader, GlProfile profile,
                                              std::string& error);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Draws into the default framebuffer at Screen::width x Screen::height.
    void render(World& world) override;
    bool draws() const override { return true; }

    // The frame just drawn (before the buffers swap): RGBA8 rows, top row first.
    bool read_pixels(int& width, int& height, std::vector<std::uint8_t>& rgba);
    // "llvmpipe (...) | 4.5 (Core Profile) Mesa ..."
    std::string description() const;
    // Texels along a side of the shadow map (512..4096; 2048 by default).
    void set_shadow_map_size(int texels);

    struct Impl;

  private:
    GlRenderer();
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
