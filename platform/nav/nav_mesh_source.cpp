/*
 * Turns the shape described on a scene object into bake input. collect() reads the Transform at
 * the time of the call and passes the shape to NavGeometry, which decides whether it is usable.
 * Switching a source on or off only flags the existing mesh as out of date; no geometry is built
 * at that point.
 */
#include "platform/nav/nav_mesh_source.h"

#include "platform/nav/nav_geometry.h"
#include "platform/nav/navigation_world.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace engine {

void NavMeshSource::reflect(Reflect<NavMeshSource>& r) {
    r.field("shape", &NavMeshSource::shape);
    r.field("walkable", &NavMeshSource::walkable);
    r.field("center", &NavMeshSource::center);
    r.field("size", &NavMeshSource::size);
    r.field("width", &NavMeshSource::width);
    r.field("depth", &NavMeshSource::depth);
    r.field("samples_x", &NavMeshSource::samples_x);
    r.field("samples_z", &NavMeshSource::samples_z);
    r.field("heights", &NavMeshSource::heights);
}

bool NavMeshSource::collect(NavGeometry& geometry) const {
    const Mat4 to_world = transform().local_to_world();
    bool ok = false;
    std::string problem;
    // Shape names are compared exactly, so "Box" is reported as unknown.
    if (shape == "box") {
        ok = geometry.add_box(to_world, center, size, walkable);
        if (!ok) problem = "a box needs a positive size and a scale that keeps it solid";
    } else if (shape == "ground") {
        // When heights are given their number must match the grid: 3 by 2 samples need exactly
        // six. With none, the sheet is flat and the sample counts play no part.
        ok = geometry.add_ground(to_world, center, width, depth, samples_x, samples_z, heights,
                                 walkable);
        if (!ok) {
            problem =
                "a ground needs a positive width and depth, and samples_x * samples_z "
                "heights (at least 2 by 2)";
        }
    } else {
        problem = "unknown shape \"" + shape + "\" (box or ground)";
    }
    // All refusals meet here, so each bad source logs one line naming its object, and the caller
    // can go on to the next source.
    if (!ok) Log::error("NavMeshSource on " + game_object().path() + " skipped: " + problem);
    return ok;
}

void NavMeshSource::on_enable() {
    // Uses find() and accepts null: without a navigation world there is no mesh to mark.
    if (NavigationWorld* nav = NavigationWorld::find(world())) nav->mark_dirty();
}

void NavMeshSource::on_disable() {
    if (NavigationWorld* nav = NavigationWorld::find(world())) nav->mark_dirty();
}

}  // namespace engine
