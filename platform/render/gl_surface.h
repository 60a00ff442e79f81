#pragma once
// An SDL2 window with an OpenGL context: OpenGL 3.3 core where the platform has it, else
// OpenGL ES 3.0 (Android, or a desktop driver without core contexts). With
// SDL_VIDEODRIVER=offscreen it renders through EGL with no display at all (tests, the
// benchmark, screenshots on a server).

#include <memory>
#include <string>

#include "platform/render/gl_api.h"
#include "platform/render/gl_shaders.h"

struct SDL_Window;

namespace engine {

struct SurfaceOptions {
    std::string title = "sniper";
    int width = 1280;
    int height = 800;
    bool hidden = false;
    bool resizable = true;
    bool vsync = true;
    bool prefer_es = false;  // try OpenGL ES 3 first
};

class GlSurface {
  public:
    // Initialises SDL video and opens the window; nullptr with `error` on failure.
    static std::unique_ptr<GlSurface> open(const SurfaceOptions& options, std::string& error);
    ~GlSurface();
    GlSurface(const GlSurface&) = delete;
    GlSurface& operator=(const GlSurface&) = delete;

    GlProfile profile() const { return profile_; }
    SDL_Window* window() const { return window_; }
    // Pixels of the drawable area (may differ from the window size on high-density screens).
    void drawable_size(int& width, int& height) const;
    void swap();
    void set_fullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    // Resolves GL entry points of the current context.
    static gl::ProcLoader loader();
    // The video driver SDL chose ("x11", "wayland", "offscreen", ...).
    static std::string video_driver();

  private:
    GlSurface() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    GlProfile profile_ = GlProfile::Core33;
    bool fullscreen_ = false;
};

}  // namespace engine
