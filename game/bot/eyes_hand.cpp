/*
 * Turns queued taps, drags and glides into timed touches of one pointer. The queueing methods
 * break a gesture into glide, press and release moves in a ring buffer, with the landing error
 * drawn at that moment; step() then works the ring off frame by frame as far as time allows. A
 * gesture queued before the first step() gets its error at the scale of a 720-pixel window, since
 * step() is what sets the scale.
 */
#include "game/bot/eyes_hand.h"

#include <algorithm>
#include <cmath>

namespace game::eyes {

using engine::Vec2;

Hand::Hand(std::uint32_t seed) : rng_(seed * 2654435761u + 12345u) {}

float Hand::gauss() {
    auto uniform = [&] {
        rng_ = rng_ * 1664525u + 1013904223u;
        // The added half keeps the value above 0, so the log in the Box-Muller formula below stays
        // finite.
        return (static_cast<float>(rng_ >> 8) + 0.5f) / static_cast<float>(1u << 24);
    };
    const float a = uniform();
    const float b = uniform();
    return std::sqrt(-2.0f * std::log(a)) * std::cos(6.2831853f * b);
}

Vec2 Hand::landing(Vec2 p, float scale) {
    const Vec2 err{gauss() * kLandingError * scale, gauss() * kLandingError * scale};
    last_error_ = err;
    return {p.x + err.x, p.y + err.y};
}

void Hand::push(Kind kind, Vec2 to) {
    if (count_ >= kQueue) return;
    queue_[(head_ + count_) % kQueue] = {kind, to};
    ++count_;
}

void Hand::tap(Vec2 at) {
    const Vec2 p = landing(at, height_scale_);
    push(Kind::Glide, p);
    push(Kind::Press, p);
    push(Kind::Release, p);
}

void Hand::drag(Vec2 from, Vec2 to) {
    push(Kind::Glide, from);
    push(Kind::Press, from);
    push(Kind::Glide, landing(to, height_scale_));
    push(Kind::Release, {0, 0});
}

void Hand::drag_through(const Vec2* points, int count) {
    // A path takes count + 2 moves: 5 points need 7 slots. It is refused whole when they don't
    // fit, since push() drops what is over and a lost release would leave the pointer down.
    if (count < 2 || count + 2 > kQueue - count_) return;
    push(Kind::Glide, points[0]);
    push(Kind::Press, points[0]);
    for (int i = 1; i < count; ++i)
        push(Kind::Glide, i + 1 == count ? landing(points[i], height_scale_) : points[i]);
    push(Kind::Release, {0, 0});
}

void Hand::glide(Vec2 to) {
    push(Kind::Glide, to);
}

void Hand::step(double now, float dt, int height, engine::ScriptedInput& out) {
    height_scale_ = static_cast<float>(height) / 720.0f;
    auto touch = [&](Vec2 p) { return Vec2{p.x, static_cast<float>(height) - p.y}; };
    // At height 1080 and dt 0.02 this is 2000 * 1.5 * 0.02 = 60 pixels; a glide that needs less
    // leaves the rest to the next move.
    float travel = kSpeed * height_scale_ * std::max(dt, 0.0f);
    // One press or release a frame, and a frame between a press and what follows, so the
    // game sees each phase of the touch.
    const bool after_press = pressed_this_frame_;
    pressed_this_frame_ = false;
    if (after_press) return;
    while (count_ > 0) {
        Move& m = queue_[head_];
        if (m.kind == Kind::Glide) {
            if (!placed_) {
                pos_ = m.to;  // the pointer was somewhere already
                placed_ = true;
            }
            const float dx = m.to.x - pos_.x;
            const float dy = m.to.y - pos_.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > travel) {
                pos_ = {pos_.x + dx / d * travel, pos_.y + dy / d * travel};
                if (down_) out.move(touch(pos_), kFinger);
                return;
            }
            pos_ = m.to;
            travel -= d;
            if (down_ && d > 0) out.move(touch(pos_), kFinger);
        } else if (m.kind == Kind::Press) {
            if (!down_) out.press(touch(pos_), kFinger);
            down_ = true;
            pressed_this_frame_ = true;
        } else {
            // The pointer lets go at pos_, so the {0, 0} a drag queues with its release is not
            // read.
            if (down_) out.release(touch(pos_), kFinger);
            down_ = false;
        }
        head_ = (head_ + 1) % kQueue;
        --count_;
        if (count_ == 0) done_at_ = now;
        if (m.kind != Kind::Glide) return;
    }
}

void Hand::release(int height, engine::ScriptedInput& out) {
    if (down_) out.release({pos_.x, static_cast<float>(height) - pos_.y}, kFinger);
    down_ = false;
    count_ = 0;
}

}  // namespace game::eyes
