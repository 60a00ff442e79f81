#pragma once
// The eyes bot's hand: one pointer, as a mouse is (finger 0). It glides at a person's speed,
// presses, drags and lets go, and every drag's end (and every tap) lands a little off the
// point it aimed at, by a seeded random error. It plays through the same input the window
// feeds: scripted presses, moves and releases.

#include <cstdint>

#include "platform/input/scripted_input.h"
#include "platform/scene/math.h"

namespace game::eyes {

class Hand {
  public:
    // The fastest a pointer moves, and the spread (standard deviation) of where a drag's end
    // lands, in pixels of a window 720 pixels high.
    static constexpr float kSpeed = 2000;
    static constexpr float kLandingError = 2;
    static constexpr int kFinger = 0;

    explicit Hand(std::uint32_t seed);

    // Queued actions, done one after another. Points are picture pixels (top-left origin).
    void tap(engine::Vec2 at);
    void drag(engine::Vec2 from, engine::Vec2 to);
    // A drag through the points in order (round a dial); the last lands with the error.
    void drag_through(const engine::Vec2* points, int count);
    void glide(engine::Vec2 to);

    bool busy() const { return count_ > 0; }
    bool down() const { return down_; }
    engine::Vec2 at() const { return pos_; }
    // Real time the last action was done.
    double done_at() const { return done_at_; }
    // Where a drag ended up against where it was aimed (the hand's last landing error).
    engine::Vec2 last_error() const { return last_error_; }

    // Once a frame, `dt` real seconds after the last: moves the pointer on and hands the
    // presses, moves and releases of this frame to `out` (a window `height` pixels high).
    void step(double now, float dt, int height, engine::ScriptedInput& out);
    // Lets go at once (the run ends).
    void release(int height, engine::ScriptedInput& out);

  private:
    enum class Kind { Glide, Press, Release };
    struct Move {
        Kind kind = Kind::Glide;
        engine::Vec2 to;
    };
    void push(Kind kind, engine::Vec2 to);
    float gauss();
    engine::Vec2 landing(engine::Vec2 p, float scale);

    static constexpr int kQueue = 12;
    Move queue_[kQueue];
    int head_ = 0;
    int count_ = 0;
    engine::Vec2 pos_{0, 0};
    bool down_ = false;
    bool placed_ = false;
    bool pressed_this_frame_ = false;
    double done_at_ = 0;
    float height_scale_ = 1;
    engine::Vec2 last_error_{0, 0};
    std::uint32_t rng_;
};

}  // namespace game::eyes
