#pragma once
// A hidden window with a real OpenGL context for the picture tests, through SDL's
// offscreen driver (EGL, no display needed). Where no context can be made the tests fail,
// unless SNIPER_SKIP_GL=1 is set, which skips them.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_surface.h"
#include "platform/scene/math.h"

namespace render_test {

struct Rgb {
    int r, g, b;
};

// Keeps the GL driver's libraries loaded to the end of the process, so that a leak check
// can still name them when it reports the memory the driver never frees (the picture
// tests' suppressions name those libraries).
inline void keep_gl_driver_loaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string path = line.substr(slash);
        for (const char* part : {"/dri/", "mesa", "libLLVM", "libglapi", "gallium", "libEGL",
                                 "libGLdispatch", "libGLX"}) {
            if (path.find(part) != std::string::npos) {
                dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                break;
            }
        }
    }
}

class GlHarness {
  public:
    // False (with the test failed or skipped) when no context could be made.
    bool open(int width, int height, bool prefer_es = false) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::SurfaceOptions o;
        o.width = width;
        o.height = height;
        o.hidden = true;
        o.vsync = false;
        o.prefer_es = prefer_es;
        std::string error;
        surface = engine::GlSurface::open(o, error);
        if (surface)
            renderer =
                engine::GlRenderer::create(engine::GlSurface::loader(), surface->profile(), error);
        if (!renderer) {
            renderer.reset();
            surface.reset();
            const char* skip = std::getenv("SNIPER_SKIP_GL");
            if (skip && std::string(skip) == "1") {
                skipped = true;
                return false;
            }
            ADD_FAILURE() << "no OpenGL context for the picture tests: " << error
                          << " (set SNIPER_SKIP_GL=1 to skip them where there is no GL)";
            return false;
        }
        keep_gl_driver_loaded();
        int w = 0, h = 0;
        surface->drawable_size(w, h);
        engine::Screen::width = w;
        engine::Screen::height = h;
        return true;
    }
    ~GlHarness() {
        renderer.reset();
        surface.reset();
        engine::Screen::width = 1280;
        engine::Screen::height = 800;
    }
    bool read() { return renderer->read_pixels(width, height, pixels); }
    // Pixel (x, y) of the last read, top-left origin.
    Rgb at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // The average over a (2r+1)^2 square, which steadies edges and dithering.
    Rgb around(int x, int y, int r = 1) const {
        int s[3] = {0, 0, 0}, n = 0;
        for (int dy = -r; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                const Rgb p = at(x + dx, y + dy);
                s[0] += p.r;
                s[1] += p.g;
                s[2] += p.b;
                ++n;
            }
        }
        return {s[0] / n, s[1] / n, s[2] / n};
    }

    std::unique_ptr<engine::GlSurface> surface;
    std::unique_ptr<engine::GlRenderer> renderer;
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    bool skipped = false;
};

inline int luma(Rgb c) {
    return (c.r * 3 + c.g * 6 + c.b) / 10;
}

// Within `tol` (0..255) of colour `c` on every channel.
inline ::testing::AssertionResult near(Rgb got, engine::Color c, int tol) {
    const int want[3] = {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)};
    const int have[3] = {got.r, got.g, got.b};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(want[i] - have[i]) > tol) {
            return ::testing::AssertionFailure()
                   << "got (" << got.r << ", " << got.g << ", " << got.b << "), wanted (" << want[0]
                   << ", " << want[1] << ", " << want[2] << ") within " << tol;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace render_test

#define SNIPER_OPEN_GL(harness, ...)                                   \
    do {                                                               \
        if (!(harness).open(__VA_ARGS__)) {                            \
            if ((harness).skipped) GTEST_SKIP() << "SNIPER_SKIP_GL=1"; \
            return;                                                    \
        }                                                              \
    } while (0)
