#pragma once
// The desktop (and, later, Android) front end: an SDL2 window with the GL renderer. Each
// frame it turns SDL events into input (mouse as finger 0, touches, keys, text), keeps
// Screen::width/height at the drawable size, toggles fullscreen on F11 and keeps the
// screen awake while the game runs. Without a display it refuses to open, and the app runs
// headless instead.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GlRenderer;
class GlSurface;
class RenderSystem;
class World;

class WindowFrontend {
  public:
    struct Options {
        std::string title = "sniper";
        int width = 1280;
        int height = 800;
        bool vsync = true;
        // Render with no display through SDL's offscreen driver (a screenshot on a server).
        bool allow_offscreen = false;
    };

    // nullptr with `why` when there is no display, or no OpenGL 3.3 / ES 3 context.
    static std::unique_ptr<WindowFrontend> open(const Options& options, std::string& why);
    ~WindowFrontend();
    WindowFrontend(const WindowFrontend&) = delete;
    WindowFrontend& operator=(const WindowFrontend&) = delete;

    // The renderer joins `world` as its last system (detach before the world goes).
    void attach(World& world);
    void detach();

    // Handles the events that arrived since the last call; false once the user closed the
    // window.
    bool pump_events();
    // Writes the frame just drawn as a PNG; call before present().
    bool save_screenshot(const std::string& path, std::string& error);
    void present();

    GlRenderer& renderer() { return *renderer_; }

  private:
    WindowFrontend() = default;
    void update_screen_size();
    int finger_slot(std::int64_t sdl_finger, bool allocate);

    std::unique_ptr<GlSurface> surface_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<RenderSystem> system_;
    bool mouse_down_ = false;
    bool sleep_allowed_ = false;
    bool pointer_locked_ = false;
    std::int64_t fingers_[10] = {};
    bool finger_used_[10] = {};
    std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
