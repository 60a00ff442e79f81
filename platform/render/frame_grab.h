#pragma once
// A picture of a drawn frame, as the player saw it: whoever wants one asks, and the window
// reads the frame back after it was drawn and before it is shown (the same pixels the
// screenshot writes). One picture is kept, in a buffer that is only reallocated when the
// window's size changes, so steady play makes no allocation. A run without a window never
// fills it.

#include <cstdint>
#include <vector>

namespace engine {

class FrameGrab {
  public:
    static FrameGrab& instance();

    // Asks for the next drawn frame.
    void request() { wanted_ = true; }
    bool wanted() const { return wanted_; }

    // The window's side: reads the frame just drawn (the default framebuffer of the current
    // GL context, `width` x `height` pixels) into the buffer, noting its real time and frame
    // number, and clears the request. False when GL could not read it.
    bool take_from_gl(int width, int height, double real_time, std::uint64_t frame);
    // The same from pixels in memory (RGBA8, top row first): for tests.
    void put(const std::uint8_t* rgba, int width, int height, double real_time,
             std::uint64_t frame);

    // The last picture: RGBA8 rows, top row first; empty before the first.
    const std::uint8_t* pixels() const { return pixels_.data(); }
    int width() const { return width_; }
    int height() const { return height_; }
    double real_time() const { return real_time_; }
    std::uint64_t frame() const { return frame_; }
    // Counts the pictures taken, so a reader knows a new one came.
    std::uint64_t serial() const { return serial_; }

    void reset();

  private:
    void size_to(int width, int height);

    bool wanted_ = false;
    std::vector<std::uint8_t> pixels_;
    std::vector<std::uint8_t> row_;  // one row, for turning GL's bottom-up rows round
    int width_ = 0;
    int height_ = 0;
    double real_time_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t serial_ = 0;
};

}  // namespace engine
