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

// A rectangle of the desktop in window points (SDL's screen coordinates).
struct DesktopRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const DesktopRect&) const = default;
};

// The window manager's frame round a window's client area, in window points.
struct WindowBorders {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const WindowBorders&) const = default;
};

struct SurfaceOptions {
    static constexpr int kCentred = -0x10000;
    std::string title = "sniper";
    int width = 1280;
    int height = 800;
    int x = kCentred;  // the client area's top-left corner on the desktop
    int y = kCentred;
    int min_width = 0;  // the smallest size a person can drag the window to
    int min_height = 0;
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
    // The client area's size and place on the desktop, in window points.
    DesktopRect placement() const;
    void place(const DesktopRect& r);
    // The frame the window manager drew round the window; false when the driver cannot tell
    // (all zero: no frame, or none reported yet).
    bool borders(WindowBorders& out) const;
    // The part of display `index` that windows may use: the desktop less its panels and docks.
    static bool usable_area(int index, DesktopRect& out);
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
    bool covering_ = false;  // "fullscreen" as a frameless window over the display
    DesktopRect windowed_;   // where a covering window goes back to
};

}  // namespace engine
