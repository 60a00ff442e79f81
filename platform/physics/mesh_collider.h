#pragma once
// Static triangle geometry for level pieces: a list of vertices and triangle indices, a box,
// or a height grid. Mesh colliders take part in no simulation of their own: with no body
// they are static (following their Transform when code moves it); under a Rigidbody they
// follow its object but do not add to its shape. Rays hit both faces of a triangle.
//
// Scene-file fields: "shape" ("mesh", "box" or "grid"); for "mesh" "vertices" ([[x, y, z],
// ...]) and "indices" (three per triangle); for "box" "size"; for "grid" "columns", "rows",
// "cell_size" and "heights" ((columns + 1) x (rows + 1) values, row by row along +Z, each
// row along +X; missing heights read as 0). Boxes and grids are centred on `center`.

#include <string>
#include <vector>

#include "platform/physics/collider.h"

namespace engine {

class MeshCollider : public Collider {
  public:
    static void reflect(Reflect<MeshCollider>& r);

    void set_mesh(std::vector<Vec3> vertices, std::vector<int> indices);
    void set_box(Vec3 size);
    void set_grid(int columns, int rows, float cell_size, std::vector<float> heights);

    const std::string& shape() const { return shape_kind_; }
    // The triangles in the object's local space (center applied, scale not): for
    // navigation bakes and debug drawing. False when there are none yet, or (with a logged
    // reason) when the data is unusable.
    bool build_triangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const;

    static constexpr int kMaxGridCells = 1024;  // per side

  protected:
    std::unique_ptr<btCollisionShape> make_shape(Vec3 scale) const override;
    float inner_radius(Vec3) const override { return 0; }
    bool convex() const override { return false; }

  private:
    bool raw_triangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const;

    std::string shape_kind_ = "mesh";
    std::vector<Vec3> vertices_;
    std::vector<int> indices_;
    Vec3 size_{1, 1, 1};
    int columns_ = 1;
    int rows_ = 1;
    float cell_size_ = 1;
    std::vector<float> heights_;
};

}  // namespace engine
