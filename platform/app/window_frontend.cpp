#include "platform/app/window_frontend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "platform/input/input.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_surface.h"
#include "platform/render/image_io.h"
#include "platform/scene/log.h"
#include "platform/services/desktop.h"

namespace engine {
namespace {

bool is_headless_driver(const std::string& d) {
    return d == "offscreen" || d == "dummy";
}

// The smallest window a person can drag it to; the widgets shrink with it down to this.
constexpr int kMinWidth = 480;
constexpr int kMinHeight = 300;
// Frames in which a frame told late by the window manager still refits the window.
constexpr int kRefitFrames = 120;

}  // namespace

DesktopRect fit_window(const DesktopRect& usable, const WindowBorders& frame, int want_w,
                       int want_h, bool exact) {
    const int room_w = std::max(usable.w - frame.left - frame.right, 1);
    const int room_h = std::max(usable.h - frame.top - frame.bottom, 1);
    int w = std::max(want_w, 1);
    int h = std::max(want_h, 1);
    if (!exact) {
        w = std::min(w, room_w);
        h = std::min(h, room_h);
        // 16:10 to 16:9: a wider box gives up width, a narrower one height.
        if (w * 9 > h * 16) w = std::max(h * 16 / 9, 1);
        if (w * 10 < h * 16) h = std::max(w * 10 / 16, 1);
    }
    DesktopRect r;
    r.w = w;
    r.h = h;
    r.x = usable.x + frame.left + std::max((room_w - w) / 2, 0);
    r.y = usable.y + frame.top + std::max((room_h - h) / 2, 0);
    return r;
}

std::unique_ptr<WindowFrontend> WindowFrontend::open(const Options& o, std::string& why) {
    // SDL falls back to its offscreen driver when there is no display; a window there is
    // invisible, so a normal run goes headless unless the driver was asked for by name.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }
    const std::string driver = GlSurface::video_driver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool explicit_driver = asked && driver == asked;
    if (is_headless_driver(driver) && !o.allow_offscreen && !explicit_driver) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        why = "no display";
        return nullptr;
    }
    // A phone holds the game sideways.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    SurfaceOptions so;
    so.title = o.title;
    so.width = o.width;
    so.height = o.height;
    so.min_width = std::min(kMinWidth, o.width);
    so.min_height = std::min(kMinHeight, o.height);
    so.vsync = o.vsync;
    so.hidden = is_headless_driver(driver);
    std::unique_ptr<WindowFrontend> f(new WindowFrontend());
    f->options_ = o;
    // An offscreen window has no screen to fit; a shown one fits the first display, first
    // as if it had no frame (none without a window manager).
    if (!so.hidden && GlSurface::usable_area(0, f->usable_)) {
        f->fitted_ = fit_window(f->usable_, {}, o.width, o.height, o.exact_size);
        so.x = f->fitted_.x;
        so.y = f->fitted_.y;
        so.width = f->fitted_.w;
        so.height = f->fitted_.h;
        f->refits_left_ = kRefitFrames;
    }
    f->surface_ = GlSurface::open(so, why);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);  // the surface holds video from here on
    if (!f->surface_) return nullptr;
    f->refit();
    f->renderer_ = GlRenderer::create(GlSurface::loader(), f->surface_->profile(), why);
    if (!f->renderer_) {
        why = "the renderer did not start: " + why;
        return nullptr;
    }
    f->update_screen_size(false);
    f->update_pointer_scale();
    // The display's density sizes the controls' touch areas (a phone tells it; a desktop
    // that does not leaves them as drawn, for a mouse).
    float dpi = 0;
    const int display = std::max(SDL_GetWindowDisplayIndex(f->surface_->window()), 0);
    if (SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 && dpi > 0) Screen::dpi = dpi;
    SDL_DisableScreenSaver();
    f->sleep_allowed_ = Screen::sleep_allowed;
    // A window a person sees has the system's clipboard and browser; an offscreen one has not.
    if (!so.hidden) {
        desktop::install(
            {[](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; },
             [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }});
    }
    Log::info("window: " + driver + ", " + f->renderer_->description() + ", " +
              std::to_string(Screen::width) + "x" + std::to_string(Screen::height) + ", " +
              (Screen::dpi > 0 ? std::to_string(static_cast<int>(Screen::dpi)) + " dpi"
                               : std::string("density not told")));
    return f;
}

// The order matters: the render system holds a reference to the renderer, and the renderer needs
// the surface's context. The desktop hooks are cleared first, so no clipboard or browser call
// reaches SDL through them afterwards. The screen saver is restored only if a surface was opened.
WindowFrontend::~WindowFrontend() {
    desktop::install({});
    system_.reset();
    renderer_.reset();  // its GL objects go while the context is still current
    if (surface_) SDL_EnableScreenSaver();
    surface_.reset();
}

void WindowFrontend::attach(World& world) {
    // Drops the old system before the new one is built; the assignment alone would construct the
    // second while the first still existed.
    system_.reset();
    system_ = std::make_unique<RenderSystem>(world, *renderer_);
}

void WindowFrontend::detach() {
    system_.reset();
}

bool WindowFrontend::update_screen_size(bool log) {
    int w = 0, h = 0;
    surface_->drawable_size(w, h);
    if (w <= 0 || h <= 0 || (w == Screen::width && h == Screen::height)) return false;
    Screen::width = w;
    Screen::height = h;
    update_pointer_scale();
    if (log) Log::info("window: " + std::to_string(w) + "x" + std::to_string(h));
    return true;
}

void WindowFrontend::update_pointer_scale() {
    int win_w = 1, win_h = 1;
    SDL_GetWindowSize(surface_->window(), &win_w, &win_h);
    // Mouse positions come in window points; the game works in drawable pixels.
    pointer_sx_ = static_cast<float>(Screen::width) / static_cast<float>(std::max(win_w, 1));
    pointer_sy_ = static_cast<float>(Screen::height) / static_cast<float>(std::max(win_h, 1));
}

void WindowFrontend::refit() {
    if (refits_left_ <= 0) return;
    --refits_left_;
    WindowBorders frame;
    if (surface_->fullscreen() || !surface_->borders(frame) || frame == fitted_frame_) return;
    // A window the person (or the window manager) has sized already keeps its size.
    const DesktopRect now = surface_->placement();
    if (now.w != fitted_.w || now.h != fitted_.h) {
        refits_left_ = 0;
        return;
    }
    fitted_frame_ = frame;
    fitted_ = fit_window(usable_, frame, options_.width, options_.height, options_.exact_size);
    surface_->place(fitted_);
    Log::info("window: fitted to " + std::to_string(fitted_.w) + "x" + std::to_string(fitted_.h) +
              " inside its frame");
}

bool WindowFrontend::pump_events() {
    refit();
    events_.set_pointer_scale(pointer_sx_, pointer_sy_);
    const bool open = events_.pump(
        [](SdlEvents::Action a, void* self) {
            auto* f = static_cast<WindowFrontend*>(self);
            if (a == SdlEvents::Action::ToggleFullscreen) {
                f->surface_->set_fullscreen(!f->surface_->fullscreen());
            } else if (a == SdlEvents::Action::Resized) {
                f->update_screen_size(true);
                f->update_pointer_scale();
                f->events_.set_pointer_scale(f->pointer_sx_, f->pointer_sy_);
            }
        },
        this);
    // A size change that came without its event (or between two) is taken up here too.
    update_screen_size(true);
    if (Screen::pointer_locked != pointer_locked_) {
        pointer_locked_ = Screen::pointer_locked;
        SDL_SetRelativeMouseMode(pointer_locked_ ? SDL_TRUE : SDL_FALSE);
    }
    if (Screen::sleep_allowed != sleep_allowed_) {
        sleep_allowed_ = Screen::sleep_allowed;
        if (sleep_allowed_) {
            SDL_EnableScreenSaver();
        } else {
            SDL_DisableScreenSaver();
        }
    }
    return open;
}

// The pixel buffer is a member, so its memory can be reused by later screenshots.
bool WindowFrontend::save_screenshot(const std::string& path, std::string& error) {
    int w = 0, h = 0;
    if (!renderer_->read_pixels(w, h, pixels_)) {
        error = "the frame could not be read back";
        return false;
    }
    return write_png_file(path, w, h, pixels_, error);
}

// A swap may leave the back buffer undefined, which is why a screenshot has to be taken first.
void WindowFrontend::present() {
    surface_->swap();
}

int WindowFrontend::refresh_rate() const {
    SDL_DisplayMode mode{};
    if (surface_ && surface_->window() &&
        SDL_GetWindowDisplayMode(surface_->window(), &mode) == 0 && mode.refresh_rate >= 24 &&
        mode.refresh_rate <= 480)
        return mode.refresh_rate;
    return 60;
}

}  // namespace engine
