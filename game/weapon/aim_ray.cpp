/*
 * Builds a camera view from the given pose and the current screen size, turns the screen point
 * into a world ray and casts it against the current physics world.
 */
#include "game/weapon/aim_ray.h"

#include "platform/input/input.h"
#include "platform/physics/camera_ray.h"
#include "platform/physics/physics_world.h"

namespace game {

bool cast_aim_ray(const AimView& v, engine::Vec2 p, float range, std::uint32_t mask, AimHit& out) {
    engine::CameraView view;
    view.position = v.position;
    view.rotation = v.rotation;
    view.field_of_view = v.field_of_view;
    view.near_clip = v.near_clip;
    view.screen_size = {static_cast<float>(engine::Screen::width),
                        static_cast<float>(engine::Screen::height)};
    const engine::Ray ray = engine::screen_point_to_ray(view, p.x, p.y);
    // Gun starts its tracer here after a miss, so this must come before the early return.
    out.ray_origin = ray.origin;
    engine::PhysicsWorld* physics = engine::PhysicsWorld::current();
    engine::RaycastHit hit;
    if (!physics || !physics->raycast(ray, range, mask, hit)) return false;
    out.point = hit.point;
    out.object = hit.object;
    return out.object.alive();
}

}  // namespace game
