/*
 * Opens an SDL window with a GL context and manages its size, place and fullscreen state. open()
 * does the setup and leaves the context current, after which loader() can supply entry points and
 * swap() can show frames. The destructor undoes whatever part of the setup was reached, so open()
 * can simply return on failure. Fullscreen takes one of two routes, and covering_ remembers which
 * one has to be undone.
 */
#include "platform/render/gl_surface.h"

#include <SDL.h>

#include <algorithm>

namespace engine {
namespace {

void* get_proc(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

}  // namespace

// Call it after open(): on some platforms the addresses belong to the context that is current.
gl::ProcLoader GlSurface::loader() {
    return &get_proc;
}

// SDL returns null while video is not initialised, which becomes an empty string here.
std::string GlSurface::video_driver() {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

std::unique_ptr<GlSurface> GlSurface::open(const SurfaceOptions& o, std::string& error) {
    // A failure here returns before a surface exists, so no destructor gives back a hold that was
    // never taken.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }
    // SDL counts its subsystem users; each surface holds video once.
    std::unique_ptr<GlSurface> s(new GlSurface());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    const GlProfile order[2] = {o.prefer_es ? GlProfile::Es3 : GlProfile::Core33,
                                o.prefer_es ? GlProfile::Core33 : GlProfile::Es3};
    std::string tried;
    for (GlProfile p : order) {
        // Clears what the previous attempt asked for. Attributes must be set before the window is
        // created, as SDL picks the pixel format then; hence a new window for each profile.
        SDL_GL_ResetAttributes();
        if (p == GlProfile::Core33) {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        } else {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        }
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        const int x = o.x == SurfaceOptions::kCentred ? SDL_WINDOWPOS_CENTERED : o.x;
        const int y = o.y == SurfaceOptions::kCentred ? SDL_WINDOWPOS_CENTERED : o.y;
        s->window_ = SDL_CreateWindow(o.title.c_str(), x, y, o.width, o.height, flags);
        if (!s->window_) {
            error = std::string("no window: ") + SDL_GetError();
            return nullptr;
        }
        s->context_ = SDL_GL_CreateContext(s->window_);
        if (s->context_) {
            s->profile_ = p;
            break;
        }
        tried += std::string(tried.empty() ? "" : "; ") +
                 (p == GlProfile::Core33 ? "OpenGL 3.3 core: " : "OpenGL ES 3: ") + SDL_GetError();
        SDL_DestroyWindow(s->window_);
        // Left set after the last attempt, the pointer would make the destructor destroy the
        // window a second time.
        s->window_ = nullptr;
    }
    if (!s->context_) {
        error = "no OpenGL context (" + tried + ")";
        return nullptr;
    }
    if (o.min_width > 0 && o.min_height > 0) {
        SDL_SetWindowMinimumSize(s->window_, o.min_width, o.min_height);
    }
    SDL_GL_MakeCurrent(s->window_, s->context_);
    // -1 asks for adaptive sync, which swaps at once when a frame is late; drivers without it
    // refuse, and ordinary sync is used.
    if (o.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    return s;
}

// The context goes before its window, and the video subsystem last because both depend on it.
GlSurface::~GlSurface() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlSurface::drawable_size(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

void GlSurface::swap() {
    SDL_GL_SwapWindow(window_);
}

void GlSurface::set_fullscreen(bool on) {
    if (on == fullscreen_) return;
    // covering_ is set only together with fullscreen_, so getting here means leaving fullscreen.
    if (covering_) {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        place(windowed_);
        covering_ = fullscreen_ = false;
        return;
    }
    // A window manager frames the window and takes the fullscreen request. With none (bare X)
    // nothing would carry the request out, and SDL would go on believing in a size the
    // window never got; the window covers its display itself instead.
    WindowBorders frame;
    SDL_Rect display;
    // Unknown borders and all-zero borders both count as no window manager. SDL reports a failed
    // display lookup as a negative index, which max turns into display 0.
    if (on && (!borders(frame) || frame == WindowBorders{}) &&
        SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display) == 0) {
        // Has to be read before the window is moved, or the way back would be lost.
        windowed_ = placement();
        SDL_SetWindowBordered(window_, SDL_FALSE);
        place({display.x, display.y, display.w, display.h});
        covering_ = fullscreen_ = true;
        return;
    }
    // The flag follows only a change SDL accepted, so after a refusal a later call tries again.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        fullscreen_ = on;
    }
}

DesktopRect GlSurface::placement() const {
    DesktopRect r;
    SDL_GetWindowPosition(window_, &r.x, &r.y);
    SDL_GetWindowSize(window_, &r.w, &r.h);
    return r;
}

void GlSurface::place(const DesktopRect& r) {
    SDL_SetWindowSize(window_, r.w, r.h);
    SDL_SetWindowPosition(window_, r.x, r.y);
}

bool GlSurface::borders(WindowBorders& out) const {
    return SDL_GetWindowBordersSize(window_, &out.top, &out.left, &out.bottom, &out.right) == 0;
}

// Returns false for an unknown display or an empty area and then leaves `out` untouched.
bool GlSurface::usable_area(int index, DesktopRect& out) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(index, &r) != 0 || r.w <= 0 || r.h <= 0) return false;
    out = {r.x, r.y, r.w, r.h};
    return true;
}

}  // namespace engine
