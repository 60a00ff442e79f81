#pragma once
// Marks an object's shape as ground the navigation mesh is baked from: a box (walkable on
// top, or an obstacle) or a ground sheet, flat or raised by height samples. The shape sits in
// the object's own space, so the Transform's world position, rotation and scale apply.
//
// Scene file:
//   {"type": "NavMeshSource", "shape": "box", "center": [0, 1, 0], "size": [4, 2, 4],
//    "walkable": false}
//   {"type": "NavMeshSource", "shape": "ground", "width": 200, "depth": 200,
//    "samples_x": 3, "samples_z": 2, "heights": [0, 1, 0, 0, 1, 0]}
//
// Enabling or disabling a source marks the mesh out of date (it is baked again when next
// needed). Moving one does not: call NavigationWorld::mark_dirty() after moving level geometry.

#include <string>
#include <vector>

#include "platform/scene/component.h"

namespace engine {

class NavGeometry;

class NavMeshSource : public Component {
  public:
    std::string shape = "box";   // "box" or "ground"
    bool walkable = true;        // false: an obstacle, never walked on
    Vec3 center;                 // the shape's centre in the object's space
    Vec3 size{1, 1, 1};          // box
    float width = 10.0f;         // ground, along x
    float depth = 10.0f;         // ground, along z
    int samples_x = 0;           // height samples along x (0: flat)
    int samples_z = 0;           // height samples along z
    std::vector<float> heights;  // samples_x * samples_z heights above `center`, row by row

    static void reflect(Reflect<NavMeshSource>& r);

    // Adds the shape in world space. A bad shape is logged and adds nothing.
    bool collect(NavGeometry& geometry) const;

    void on_enable() override;
    void on_disable() override;
};

}  // namespace engine
