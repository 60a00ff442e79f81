#pragma once
// A camera: a perspective view from its object, drawn in `depth` order (lower first). Its
// clear flags decide what it draws over: the sky (the render settings' sky material; the
// background colour when there is none), a solid colour, or only a fresh depth buffer (so
// a weapon camera draws over the world). It draws the objects whose layer is in its
// culling mask. Screen points are pixels with a bottom-left origin.

#include <cstdint>
#include <vector>

#include "platform/render/projection.h"
#include "platform/scene/component.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
  public:
    float field_of_view = 60;  // vertical, degrees
    float near_clip = 0.3f;
    float far_clip = 1000;
    float depth = 0;
    CameraClearFlags clear_flags = CameraClearFlags::Skybox;
    Color background_color{0.19f, 0.30f, 0.47f, 1};
    int culling_mask = -1;  // bit per layer; -1: everything

    static void reflect(Reflect<Camera>& r);

    // The enabled camera on an object tagged "MainCamera", else the first enabled camera;
    // nullptr when there is none.
    static Camera* main();
    // The current world's enabled cameras in drawing order (by depth), into `out`.
    static void all_cameras(std::vector<Camera*>& out);

    float aspect() const;  // of the screen
    bool renders_layer(int layer) const {
        return (static_cast<std::uint32_t>(culling_mask) >> (layer & 31)) & 1u;
    }
    CameraLens lens() const;
    Mat4 projection_matrix() const;
    Mat4 world_to_camera_matrix() const;

    Ray screen_point_to_ray(Vec3 pixel) const;
    Ray viewport_point_to_ray(Vec3 viewport) const;
    Vec3 world_to_screen_point(Vec3 world) const;    // (px, py, distance in front)
    Vec3 world_to_viewport_point(Vec3 world) const;  // (0..1, 0..1, distance in front)
    Vec3 screen_to_world_point(Vec3 pixel) const;    // z: distance in front
};

// Orders cameras for drawing: by depth, equal depths as they came.
void sort_by_depth(std::vector<Camera*>& cameras);

}  // namespace engine
