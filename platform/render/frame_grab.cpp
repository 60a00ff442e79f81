/*
 * Keeps the last picture, read back from GL or handed in by put, in one shared object. Both ways
 * clear the request, size the buffers, store the pixels top row first, then note the time and
 * frame and raise the serial. A failed read leaves the serial alone although the buffer may
 * already be resized, so only a new serial marks a new picture.
 */
#include "platform/render/frame_grab.h"

#include <algorithm>
#include <cstring>

#include "platform/render/gl_api.h"

namespace engine {

FrameGrab& FrameGrab::instance() {
    static FrameGrab grab;
    return grab;
}

void FrameGrab::size_to(int width, int height) {
    const std::size_t row = static_cast<std::size_t>(std::max(width, 0)) * 4;
    const std::size_t size = row * static_cast<std::size_t>(std::max(height, 0));
    if (pixels_.size() != size) pixels_.resize(size);
    if (row_.size() != row) row_.resize(row);
    width_ = width;
    height_ = height;
}

bool FrameGrab::take_from_gl(int width, int height, double real_time, std::uint64_t frame) {
    wanted_ = false;
    if (width <= 0 || height <= 0 || !gl::loaded()) return false;
    size_to(width, height);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    if (gl::GetError() != GL_NO_ERROR) return false;
    // GL reads bottom-up; pictures are kept top row first.
    const std::size_t row = row_.size();
    // With 5 rows, 0 and 1 trade places with 4 and 3, and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = pixels_.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = pixels_.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::memcpy(row_.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, row_.data(), row);
    }
    real_time_ = real_time;
    frame_ = frame;
    ++serial_;
    return true;
}

void FrameGrab::put(const std::uint8_t* rgba, int width, int height, double real_time,
                    std::uint64_t frame) {
    wanted_ = false;
    size_to(width, height);
    if (!pixels_.empty()) std::memcpy(pixels_.data(), rgba, pixels_.size());
    real_time_ = real_time;
    frame_ = frame;
    ++serial_;
}

// The serial goes back to 0 too, so it can drop below one a reader has kept.
void FrameGrab::reset() {
    *this = FrameGrab{};
}

}  // namespace engine
