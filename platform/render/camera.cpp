/*
 * Finds and orders the current world's cameras and converts points between world, viewport and
 * screen. The conversions go through lens(), which gathers the transform, the screen's aspect and
 * the clamped settings into one value, so they agree with projection_matrix(). Screen variants
 * only scale by the screen size and leave the rest to the viewport ones. Nothing is cached, so a
 * moved camera or resized screen counts at once.
 */
#include "platform/render/camera.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/render/render_codecs.h"
#include "platform/scene/world.h"

namespace engine {

void Camera::reflect(Reflect<Camera>& r) {
    r.field("field_of_view", &Camera::field_of_view);
    r.field("near_clip", &Camera::near_clip);
    r.field("far_clip", &Camera::far_clip);
    r.field("depth", &Camera::depth);
    r.field("clear_flags", &Camera::clear_flags);
    r.field("background_color", &Camera::background_color);
    r.field("culling_mask", &Camera::culling_mask);
}

Camera* Camera::main() {
    World* w = World::current_or_null();
    if (!w) return nullptr;
    static const NameId kMainCamera("MainCamera");
    for (GameObject* o : w->objects_with_tag(kMainCamera)) {
        Camera* c = o->get_component<Camera>();
        if (c && c->is_active_and_enabled()) return c;
    }
    Camera* first = nullptr;
    // Reached when no tagged camera is usable. The callback can't end the walk, so the check on
    // first keeps later cameras from replacing the one found.
    w->for_each_of_type(type_of<Camera>(), false, [&](Component* c) {
        if (!first && c->enabled()) first = static_cast<Camera*>(c);
    });
    return first;
}

void Camera::all_cameras(std::vector<Camera*>& out) {
    out.clear();
    World* w = World::current_or_null();
    if (!w) return;
    w->for_each_of_type(type_of<Camera>(), false, [&](Component* c) {
        if (c->enabled()) out.push_back(static_cast<Camera*>(c));
    });
    sort_by_depth(out);
}

void sort_by_depth(std::vector<Camera*>& cameras) {
    // Insertion sort: a handful of cameras, stable, and no buffer (std::stable_sort takes one).
    for (std::size_t i = 1; i < cameras.size(); ++i) {
        Camera* c = cameras[i];
        std::size_t j = i;
        // The strict comparison leaves equal depths in their order: for A 1, B 0, C 0 the result
        // is B, C, A.
        for (; j > 0 && cameras[j - 1]->depth > c->depth; --j)
            cameras[j] = cameras[j - 1];
        cameras[j] = c;
    }
}

float Camera::aspect() const {
    return Screen::height > 0
               ? static_cast<float>(Screen::width) / static_cast<float>(Screen::height)
               : 1.0f;
}

CameraLens Camera::lens() const {
    CameraLens l;
    const Transform& t = transform();
    l.position = t.position();
    l.rotation = t.rotation();
    l.fov_y_deg = std::clamp(field_of_view, 0.01f, 179.0f);
    l.aspect = aspect();
    // The planes stay positive and apart, so the depth range is never zero: near 0.3 with far 0.1
    // gives far 0.3003.
    l.near_clip = std::max(near_clip, 1e-4f);
    l.far_clip = std::max(far_clip, l.near_clip * 1.001f);
    return l;
}

Mat4 Camera::projection_matrix() const {
    const CameraLens l = lens();
    return perspective(l.fov_y_deg, l.aspect, l.near_clip, l.far_clip);
}

Mat4 Camera::world_to_camera_matrix() const {
    const Transform& t = transform();
    return view_matrix(t.position(), t.rotation());
}

Ray Camera::screen_point_to_ray(Vec3 p) const {
    // The floor of 1 avoids dividing by zero while the screen has no size. On a screen 1920 wide,
    // pixel 960 becomes 0.5.
    return viewport_point_to_ray({p.x / static_cast<float>(std::max(Screen::width, 1)),
                                  p.y / static_cast<float>(std::max(Screen::height, 1)), 0});
}

Ray Camera::viewport_point_to_ray(Vec3 vp) const {
    return engine::viewport_point_to_ray(lens(), vp.x, vp.y);
}

Vec3 Camera::world_to_viewport_point(Vec3 world) const {
    return engine::world_to_viewport_point(lens(), world);
}

Vec3 Camera::world_to_screen_point(Vec3 world) const {
    const Vec3 v = world_to_viewport_point(world);
    return {v.x * static_cast<float>(Screen::width), v.y * static_cast<float>(Screen::height), v.z};
}

Vec3 Camera::screen_to_world_point(Vec3 p) const {
    // Here z is a distance in front of the camera, not a pixel, so it passes through undivided;
    // this reverses world_to_screen_point().
    return viewport_to_world_point(lens(),
                                   {p.x / static_cast<float>(std::max(Screen::width, 1)),
                                    p.y / static_cast<float>(std::max(Screen::height, 1)), p.z});
}

}  // namespace engine
