#pragma once
// Screen-space drawing shared by the widgets (which fill it) and the renderer (which draws
// it): coloured, textured triangles in pixels, origin at the top-left, batched by texture.
// Filled once a frame into storage that keeps its capacity, so steady frames allocate
// nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/math.h"

namespace engine {

// The renderer's copy of a texture on the GPU. A copied Texture starts without one (it
// uploads its own); a destroyed one hands its GPU texture back to the renderer that made
// it. Only the renderer writes these fields.
class GpuTextureSlot {
  public:
    std::uint32_t id = 0;
    std::uint64_t version = 0;  // the Texture::version uploaded
    std::uint32_t context = 0;  // which renderer made it (0: none)
    bool mipmaps = false;

    GpuTextureSlot() = default;
    GpuTextureSlot(const GpuTextureSlot&) noexcept {}
    GpuTextureSlot& operator=(const GpuTextureSlot& o) noexcept {
        if (this != &o) release();
        return *this;
    }
    GpuTextureSlot(GpuTextureSlot&& o) noexcept { take(o); }
    GpuTextureSlot& operator=(GpuTextureSlot&& o) noexcept {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    ~GpuTextureSlot() { release(); }

    void release() noexcept {
        if (id != 0 && release_hook) release_hook(id, context);
        id = 0;
        version = 0;
        context = 0;
        mipmaps = false;
    }
    // Set by the live renderer: frees a GPU texture of its own context, ignores others.
    static inline void (*release_hook)(std::uint32_t id, std::uint32_t context) = nullptr;

  private:
    void take(GpuTextureSlot& o) noexcept {
        id = o.id;
        version = o.version;
        context = o.context;
        mipmaps = o.mipmaps;
        o.id = 0;
        o.version = 0;
        o.context = 0;
        o.mipmaps = false;
    }
};

// Pixels in memory (RGBA8, rows top to bottom) that the renderer uploads when `version`
// changes. Widgets and fonts make them; the renderer owns the GPU copy.
struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    std::uint64_t version = 1;   // bump after changing the pixels
    mutable GpuTextureSlot gpu;  // the renderer's
};

struct CanvasVertex {
    float x, y;  // pixels, top-left origin
    float u, v;
    float r, g, b, a;
};

struct CanvasBatch {
    const Texture* texture;  // nullptr: plain colour
    std::uint32_t first_index;
    std::uint32_t index_count;
};

class Canvas {
  public:
    void clear() {
        vertices_.clear();
        indices_.clear();
        batches_.clear();
    }
    // A rectangle (x, y, w, h in pixels) with texture coordinates (u0, v0)-(u1, v1).
    void quad(float x, float y, float w, float h, Color c, const Texture* tex = nullptr,
              float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
        auto base = static_cast<std::uint32_t>(vertices_.size());
        vertices_.push_back({x, y, u0, v0, c.r, c.g, c.b, c.a});
        vertices_.push_back({x + w, y, u1, v0, c.r, c.g, c.b, c.a});
        vertices_.push_back({x + w, y + h, u1, v1, c.r, c.g, c.b, c.a});
        vertices_.push_back({x, y + h, u0, v1, c.r, c.g, c.b, c.a});
        const std::uint32_t idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
        push_indices(idx, 6, tex);
    }
    // A triangle of three vertices (for radial fills and other shapes).
    void triangle(const CanvasVertex& a, const CanvasVertex& b, const CanvasVertex& c,
                  const Texture* tex = nullptr) {
        auto base = static_cast<std::uint32_t>(vertices_.size());
        vertices_.push_back(a);
        vertices_.push_back(b);
        vertices_.push_back(c);
        const std::uint32_t idx[3] = {base, base + 1, base + 2};
        push_indices(idx, 3, tex);
    }

    const std::vector<CanvasVertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    const std::vector<CanvasBatch>& batches() const { return batches_; }

  private:
    void push_indices(const std::uint32_t* idx, int n, const Texture* tex) {
        if (batches_.empty() || batches_.back().texture != tex) {
            batches_.push_back({tex, static_cast<std::uint32_t>(indices_.size()), 0});
        }
        indices_.insert(indices_.end(), idx, idx + n);
        batches_.back().index_count += static_cast<std::uint32_t>(n);
    }
    std::vector<CanvasVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<CanvasBatch> batches_;
};

}  // namespace engine

namespace engine {
// The screen overlay of this frame: the widgets clear and refill it in their end_frame, the
// renderer draws it over the scene in its own end_frame (registered last) and leaves it as
// it is. Batches draw in order, one draw call per run of one texture.
inline Canvas& overlay_canvas() {
    static Canvas c;
    return c;
}
}  // namespace engine
