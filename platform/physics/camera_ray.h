#pragma once
// Rays from a camera through screen points, for aiming and picking. Screen points are in
// pixels with the origin at the bottom-left; the camera looks along its +Z with +Y up.

#include "platform/scene/math.h"

namespace engine {

// What a camera sees: enough to turn screen points into rays and back.
struct CameraView {
    Vec3 position;
    Quat rotation;
    float field_of_view = 60;  // vertical, degrees
    float aspect = 0;          // width / height; 0 takes it from screen_size
    Vec2 screen_size{1280, 800};
    float near_clip = 0.3f;

    float aspect_ratio() const;
};

// The ray from the near plane through pixel (x, y).
Ray screen_point_to_ray(const CameraView& view, float x, float y);
// A world point in pixels; z is its depth along the camera's forward axis (negative
// behind the camera).
Vec3 world_to_screen_point(const CameraView& view, Vec3 world);

}  // namespace engine
