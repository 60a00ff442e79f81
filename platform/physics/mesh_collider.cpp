/*
 * Turns one of three descriptions (a triangle list, a box or a height grid) into a single vertex
 * and index list, and that list into a Bullet triangle mesh. The setters only store data and
 * report the change; checking waits until raw_triangles runs. Both consumers go through it:
 * build_triangles adds the center for callers, while make_shape applies the scale and hands the
 * arrays to a shape that owns them.
 */
#include "platform/physics/mesh_collider.h"

#include <utility>

#include "platform/physics/physics_internal.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"

namespace engine {
namespace {

// Triangle data that lives as long as the Bullet shape reading it.
struct MeshData {
    // Declared before `array`, because members are initialised in declaration order and `array`
    // takes its pointers and counts from these two vectors.
    std::vector<btScalar> vertices;  // x, y, z, x, y, z...
    std::vector<int> indices;
    btTriangleIndexVertexArray array;

    // Bullet keeps the pointers rather than copying, so neither vector may be resized afterwards.
    // Counts are in triples: a box gives 36 indices and 24 scalars, so 12 triangles and 8
    // vertices.
    MeshData(std::vector<btScalar> v, std::vector<int> i)
        : vertices(std::move(v)),
          indices(std::move(i)),
          array(static_cast<int>(indices.size() / 3), indices.data(), 3 * sizeof(int),
                static_cast<int>(vertices.size() / 3), vertices.data(), 3 * sizeof(btScalar)) {}
};

class OwnedMeshShape : public btBvhTriangleMeshShape {
  public:
    // The base is built first, while `d` still owns the data; the move into data_ then changes the
    // owner but not the address Bullet holds.
    explicit OwnedMeshShape(std::unique_ptr<MeshData> d)
        : btBvhTriangleMeshShape(&d->array, true), data_(std::move(d)) {}

  private:
    std::unique_ptr<MeshData> data_;
};

void add_oriented(std::vector<int>& out, const std::vector<Vec3>& v, Vec3 middle, int a, int b,
                  int c) {
    // Wound so that (b - a) x (c - a) faces away from the middle of the piece.
    const Vec3 n = cross(v[b] - v[a], v[c] - v[a]);
    const Vec3 centroid = (v[a] + v[b] + v[c]) / 3.0f;
    // Swapping two corners reverses the normal. For a 2 x 2 x 2 box, corners 0, 2, 6 give n = (4,
    // 0, 0) on the -x face, whose centroid has x = -1; the dot is -4, so 0, 6, 2 is stored.
    if (dot(n, centroid - middle) < 0) std::swap(b, c);
    out.insert(out.end(), {a, b, c});
}

}  // namespace

void MeshCollider::reflect(Reflect<MeshCollider>& r) {
    r.base<Collider>();
    r.field("shape", &MeshCollider::shape_kind_);
    r.field("vertices", &MeshCollider::vertices_);
    r.field("indices", &MeshCollider::indices_);
    r.field("size", &MeshCollider::size_);
    r.field("columns", &MeshCollider::columns_);
    r.field("rows", &MeshCollider::rows_);
    r.field("cell_size", &MeshCollider::cell_size_);
    r.field("heights", &MeshCollider::heights_);
}

void MeshCollider::set_mesh(std::vector<Vec3> vertices, std::vector<int> indices) {
    shape_kind_ = "mesh";
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    shape_changed();
}

void MeshCollider::set_box(Vec3 size) {
    shape_kind_ = "box";
    size_ = size;
    shape_changed();
}

void MeshCollider::set_grid(int columns, int rows, float cell_size, std::vector<float> heights) {
    shape_kind_ = "grid";
    columns_ = columns;
    rows_ = rows;
    cell_size_ = cell_size;
    heights_ = std::move(heights);
    shape_changed();
}

// The center is added only here: the physics world adds it itself when it places the shape, so
// having it in raw_triangles would shift the collider twice.
bool MeshCollider::build_triangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    if (!raw_triangles(vertices, indices)) return false;
    for (Vec3& p : vertices)
        p += center();
    return true;
}

// Both outputs are cleared first and filled only after the checks pass, so a false return leaves
// them empty.
bool MeshCollider::raw_triangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
    v.clear();
    idx.clear();
    const std::string where = "MeshCollider on " + game_object().path() + ": ";
    if (shape_kind_ == "mesh") {
        // No log here: "mesh" with empty lists is the default state of a new component.
        if (vertices_.empty() || indices_.empty()) return false;  // not filled in yet
        if (indices_.size() % 3 != 0) {
            Log::error(where + std::to_string(indices_.size()) +
                       " indices is not a whole number of triangles; it collides with nothing");
            return false;
        }
        // Checked up front because Bullet uses the indices to read the vertex array directly.
        for (int i : indices_) {
            if (i < 0 || i >= static_cast<int>(vertices_.size())) {
                Log::error(where + "index " + std::to_string(i) + " is outside the " +
                           std::to_string(vertices_.size()) +
                           " vertices; it collides with nothing");
                return false;
            }
        }
        v = vertices_;
        idx = indices_;
        return true;
    }
    if (shape_kind_ == "box") {
        const Vec3 h = abs_vec(size_) * 0.5f;
        // Bits 0, 1 and 2 of k choose the + side on x, y and z: corner 5 is (+x, -y, +z).
        for (int k = 0; k < 8; ++k) {
            v.push_back({k & 1 ? h.x : -h.x, k & 2 ? h.y : -h.y, k & 4 ? h.z : -h.z});
        }
        // Faces as corner quads: -x, +x, -y, +y, -z, +z.
        static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                             {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
        // Each quad is split along its f[0]-f[2] diagonal; the box is centred on the origin, so
        // that serves as the middle.
        for (const auto& f : kFaces) {
            add_oriented(idx, v, Vec3{}, f[0], f[1], f[2]);
            add_oriented(idx, v, Vec3{}, f[0], f[2], f[3]);
        }
        return true;
    }
    if (shape_kind_ == "grid") {
        // The upper limit also keeps the int casts below in range: 1024 x 1024 cells need
        // 1,050,625 points.
        if (columns_ < 1 || rows_ < 1 || columns_ > kMaxGridCells || rows_ > kMaxGridCells) {
            Log::error(where + "a grid of " + std::to_string(columns_) + " x " +
                       std::to_string(rows_) + " cells is outside 1 to " +
                       std::to_string(kMaxGridCells) + " a side; it collides with nothing");
            return false;
        }
        // Written as a negated test so that NaN is refused too.
        if (!(cell_size_ > 0)) {
            Log::error(where + "cell_size must be above 0; it collides with nothing");
            return false;
        }
        const std::size_t per_row = static_cast<std::size_t>(columns_) + 1;
        const std::size_t wanted = per_row * (static_cast<std::size_t>(rows_) + 1);
        // An empty list means a flat grid and is not warned about. With a longer list, the extra
        // values are not read.
        if (!heights_.empty() && heights_.size() != wanted) {
            Log::warning(where + std::to_string(heights_.size()) + " heights for " +
                         std::to_string(wanted) + " grid points; the missing ones are 0");
        }
        // Half the extent to each side: 4 columns of size 2 start at -4 and end at 4.
        const float x0 = -0.5f * columns_ * cell_size_;
        const float z0 = -0.5f * rows_ * cell_size_;
        v.reserve(wanted);
        for (int j = 0; j <= rows_; ++j) {
            for (int i = 0; i <= columns_; ++i) {
                const std::size_t k = j * per_row + i;
                const float y = k < heights_.size() ? heights_[k] : 0.0f;
                v.push_back({x0 + i * cell_size_, y, z0 + j * cell_size_});
            }
        }
        idx.reserve(static_cast<std::size_t>(columns_) * rows_ * 6);
        for (int j = 0; j < rows_; ++j) {
            for (int i = 0; i < columns_; ++i) {
                // With 2 columns per_row is 3, so cell (1, 1) has p00 = 4, p10 = 5, p01 = 7 and
                // p11 = 8, giving triangles 4, 7, 5 and 5, 7, 8.
                const int p00 = static_cast<int>(j * per_row + i);
                const int p10 = p00 + 1;
                const int p01 = p00 + static_cast<int>(per_row);
                const int p11 = p01 + 1;
                // (b - a) x (c - a) faces up.
                idx.insert(idx.end(), {p00, p01, p10, p10, p01, p11});
            }
        }
        return true;
    }
    Log::error(where + "unknown shape \"" + shape_kind_ +
               "\" (mesh, box or grid); it collides with nothing");
    return false;
}

// The scale is baked into the vertices, so a new scale needs a new shape; build_standalone makes
// one when the scale differs from the built one. A nullptr leaves the collider without a collision
// object.
std::unique_ptr<btCollisionShape> MeshCollider::make_shape(Vec3 scale_abs) const {
    std::vector<Vec3> v;
    std::vector<int> idx;
    if (!raw_triangles(v, idx)) return nullptr;
    std::vector<btScalar> flat;
    flat.reserve(v.size() * 3);
    for (Vec3 p : v) {
        const Vec3 s = scale(p, scale_abs);
        flat.insert(flat.end(), {s.x, s.y, s.z});
    }
    auto data = std::make_unique<MeshData>(std::move(flat), std::move(idx));
    return std::make_unique<OwnedMeshShape>(std::move(data));
}

}  // namespace engine
