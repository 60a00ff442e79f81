#pragma once
// Game time. Frame times are scaled by `time_scale`; the unscaled ones are not. Inside a
// physics step `delta_time` is the fixed step.

#include <cstdint>

namespace engine {

struct Time {
    float delta_time = 0;  // scaled seconds of this frame (fixed step inside one)
    float unscaled_delta_time = 0;
    double time = 0;           // game seconds since start, scaled
    double unscaled_time = 0;  // real seconds since start
    double fixed_time = 0;     // game time of the last physics step
    float time_scale = 1;
    float fixed_delta_time = 0.02f;
    float maximum_delta_time = 1.0f / 3.0f;  // longer frames are cut to this
    std::uint64_t frame_count = 0;
    bool in_fixed_step = false;
};

}  // namespace engine
