#pragma once
// The desktop (and, later, Android) front end: an SDL2 window with the GL renderer. Each
// frame it turns SDL events into input (mouse as finger 0, touches, keys, text), keeps
// Screen::width/height at the drawable size, toggles fullscreen on F11 and keeps the
// screen awake while the game runs. Without a display it refuses to open, and the app runs
// headless instead.
//
// The window opens as large as fits the display's usable area with its frame, in the game's
// shape (16:10 to 16:9) and no larger than the size asked for, fully on the screen; it can be
// resized to any shape and the widgets follow (see UiCanvas).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/sdl_events.h"
#include "platform/render/gl_surface.h"

namespace engine {

// The client area of a window on a display whose usable area is `usable`, with `frame` round
// it: the largest area of the game's shape (width from 1.6 to 16/9 of the height) no larger
// than `want_w` x `want_h`, or with `exact` that size as it is; centred in what the frame
// leaves of the usable area, or at its top-left when it is bigger (the title bar stays in
// reach).
DesktopRect fit_window(const DesktopRect& usable, const WindowBorders& frame, int want_w,
                       int want_h, bool exact);

class GlRenderer;
class RenderSystem;
class World;

class WindowFrontend {
  public:
    struct Options {
        std::string title = "sniper";
        int width = 1280;  // the largest size the window opens at
        int height = 800;
        bool exact_size = false;  // open at width x height even when the screen is smaller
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
    // The display's refresh rate (frames a second; 60 when it does not say).
    int refresh_rate() const;

    GlRenderer& renderer() { return *renderer_; }

  private:
    WindowFrontend() = default;
    bool update_screen_size(bool log);  // true when it changed
    void update_pointer_scale();
    void refit();

    std::unique_ptr<GlSurface> surface_;
    // The window's fit to the screen: a window manager may tell its frame only after the
    // window is shown, so the first frames fit it again once the frame is known.
    Options options_;
    DesktopRect usable_;
    DesktopRect fitted_;
    WindowBorders fitted_frame_;
    int refits_left_ = 0;
    float pointer_sx_ = 1, pointer_sy_ = 1;  // drawable pixels per window point
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<RenderSystem> system_;
    SdlEvents events_;
    bool sleep_allowed_ = false;
    bool pointer_locked_ = false;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
