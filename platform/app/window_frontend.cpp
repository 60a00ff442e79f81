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

#ifdef SNIPER_HAVE_INPUT
Key key_of(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) {
        return static_cast<Key>(static_cast<int>(Key::A) + static_cast<int>(k - SDLK_a));
    }
    if (k >= SDLK_0 && k <= SDLK_9) {
        return static_cast<Key>(static_cast<int>(Key::Num0) + static_cast<int>(k - SDLK_0));
    }
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;  // Android's back button
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_F1:
            return Key::F1;
        case SDLK_F2:
            return Key::F2;
        case SDLK_F3:
            return Key::F3;
        case SDLK_F4:
            return Key::F4;
        case SDLK_F11:
            return Key::F11;
        default:
            return Key::Unknown;
    }
}
#endif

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
    SDL_DisableScreenSaver();
    f->sleep_allowed_ = Screen::sleep_allowed;
    // A window a person sees has the system's clipboard and browser; an offscreen one has not.
    if (!so.hidden) {
        desktop::install(
            {[](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; },
             [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }});
    }
    Log::info("window: " + driver + ", " + f->renderer_->description() + ", " +
              std::to_string(Screen::width) + "x" + std::to_string(Screen::height));
    return f;
}

WindowFrontend::~WindowFrontend() {
    desktop::install({});
    system_.reset();
    renderer_.reset();  // its GL objects go while the context is still current
    if (surface_) SDL_EnableScreenSaver();
    surface_.reset();
}

void WindowFrontend::attach(World& world) {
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

int WindowFrontend::finger_slot(std::int64_t sdl_finger, bool allocate) {
    for (int i = 0; i < 10; ++i) {
        if (finger_used_[i] && fingers_[i] == sdl_finger) return i;
    }
    if (!allocate) return -1;
    for (int i = 0; i < 10; ++i) {
        if (!finger_used_[i]) {
            finger_used_[i] = true;
            fingers_[i] = sdl_finger;
            return i;
        }
    }
    return -1;
}

bool WindowFrontend::pump_events() {
    bool open = true;
    refit();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED) {
                    update_screen_size(true);
                    update_pointer_scale();
                }
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Screen::focused = false;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Screen::focused = true;
#ifdef SNIPER_HAVE_INPUT
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouse_down_) {
                    Input::instance().pointer_cancel(0);
                    mouse_down_ = false;
                }
#endif
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                    surface_->set_fullscreen(!surface_->fullscreen());
                }
#ifdef SNIPER_HAVE_INPUT
                if (!e.key.repeat) Input::instance().key_down(key_of(e.key.keysym.sym));
#endif
                break;
#ifdef SNIPER_HAVE_INPUT
            case SDL_KEYUP:
                Input::instance().key_up(key_of(e.key.keysym.sym));
                break;
            case SDL_TEXTINPUT:
                Input::instance().text_input(e.text.text);
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Touches also arrive as mouse events on some platforms; they come as
                // fingers below.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                mouse_down_ = true;
                Input::instance().pointer_down(0, static_cast<float>(e.button.x) * pointer_sx_,
                                               static_cast<float>(e.button.y) * pointer_sy_);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_down_) break;
                Input::instance().pointer_move(0, static_cast<float>(e.motion.x) * pointer_sx_,
                                               static_cast<float>(e.motion.y) * pointer_sy_);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                    !mouse_down_) {
                    break;
                }
                mouse_down_ = false;
                Input::instance().pointer_up(0, static_cast<float>(e.button.x) * pointer_sx_,
                                             static_cast<float>(e.button.y) * pointer_sy_);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const int id = finger_slot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (id < 0) break;
                const float x = e.tfinger.x * static_cast<float>(Screen::width);
                const float y = e.tfinger.y * static_cast<float>(Screen::height);
                if (e.type == SDL_FINGERDOWN) {
                    Input::instance().pointer_down(id, x, y);
                } else if (e.type == SDL_FINGERMOTION) {
                    Input::instance().pointer_move(id, x, y);
                } else {
                    Input::instance().pointer_up(id, x, y);
                    finger_used_[id] = false;
                }
                break;
            }
#endif
            default:
                break;
        }
    }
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

bool WindowFrontend::save_screenshot(const std::string& path, std::string& error) {
    int w = 0, h = 0;
    if (!renderer_->read_pixels(w, h, pixels_)) {
        error = "the frame could not be read back";
        return false;
    }
    return write_png_file(path, w, h, pixels_, error);
}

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
