#pragma once
// What a frame draws, gathered from the world without touching the GPU: every visible mesh
// renderer and billboard effect, culled per view against the frustum and the camera's
// layers, then batched. Opaque meshes sort by picture, then mesh, so each run of one mesh
// with one picture is a single instanced draw; transparent ones and effects sort far to
// near. Buffers keep their capacity, so steady frames allocate nothing.

#include <cstdint>
#include <vector>

#include "platform/render/canvas.h"
#include "platform/render/mesh.h"
#include "platform/render/projection.h"

namespace engine {

class World;

// One mesh instance as the vertex shader reads it.
struct MeshInstance {
    float model[16];
    float color[4];
    float emission[4];      // rgb; a: 1 when it receives shadows
    float uv_transform[4];  // tiling (x, y), offset (z, w)
};
static_assert(sizeof(MeshInstance) == 112, "uploaded as it is");

struct MeshBatch {
    const MeshData* mesh;
    const Texture* texture;  // nullptr: plain colour
    std::uint32_t first;     // into instances()
    std::uint32_t count;
    // A skinned mesh: joints an instance, and the batch's first row in skin_rows() (three
    // rows a joint, the instances' joints one after another). 0 joints: a rigid mesh.
    std::uint32_t joints = 0;
    std::uint32_t first_row = 0;
};

// The most skin rows one draw reads (a 16 KiB uniform block, what every GLES 3 GPU takes).
inline constexpr std::uint32_t kSkinRowsPerDraw = 1024;

struct BillboardInstance {
    float position_size[4];  // world position, edge length
    float color[4];
    float params[4];  // spin (radians), 1 when textured, 0, 0
};
static_assert(sizeof(BillboardInstance) == 48, "uploaded as it is");

struct BillboardBatch {
    const Texture* texture;
    bool additive;
    std::uint32_t first;  // into billboards()
    std::uint32_t count;
};

struct QueueView {
    Mat4 view_proj;
    Vec3 eye;
    std::uint32_t layer_mask = ~0u;
    // The projection's vertical scale (1 / tan of half the field of view), for choosing a
    // mesh's coarser version by its size on screen; 0: always the full mesh.
    float lod_scale = 0;
};

class RenderQueue {
  public:
    // Gathers the frame's renderers and effects (once a frame, before any view).
    void collect(World& world);
    std::size_t collected_meshes() const { return items_.size(); }
    std::size_t collected_effects() const { return effects_.size(); }

    // Fills the instances and batches seen by one camera.
    void build_view(const QueueView& view);
    // Fills instances and opaque batches with the shadow casters inside `light_view_proj`.
    void build_shadow_casters(const Mat4& light_view_proj);

    const std::vector<MeshInstance>& instances() const { return instances_; }
    const std::vector<MeshBatch>& opaque() const { return opaque_; }
    const std::vector<MeshBatch>& transparent() const { return transparent_; }
    const std::vector<BillboardInstance>& billboards() const { return billboards_; }
    const std::vector<BillboardBatch>& billboard_batches() const { return billboard_batches_; }
    // Skinning rows of the last view or shadow pass, four floats a row.
    const std::vector<float>& skin_rows() const { return view_rows_; }
    // Where a batch's rows may start, in rows (the GPU's uniform buffer offset alignment).
    void set_skin_row_alignment(std::uint32_t rows) { row_align_ = rows ? rows : 1; }

  private:
    struct Item {
        const MeshData* mesh;  // what this view draws: `full` or its coarser version
        const MeshData* full;
        const Texture* texture;
        MeshInstance instance;
        Vec3 center;
        float radius;
        std::uint32_t layer_bit;
        bool cast_shadows;
        bool transparent;
        std::uint32_t joints;  // 0: rigid
        std::uint32_t rows;    // into frame_rows_ (floats / 4)
    };
    struct Effect {
        const Texture* texture;
        BillboardInstance instance;
        std::uint32_t layer_bit;
        bool additive;
    };
    struct Sorted {
        float key;
        std::uint32_t index;
    };
    void emit(std::vector<MeshBatch>& out, std::uint32_t item, const Texture* texture);

    std::vector<Item> items_;
    std::vector<Effect> effects_;
    std::vector<std::uint32_t> order_;
    std::vector<Sorted> sorted_;
    std::vector<MeshInstance> instances_;
    std::vector<MeshBatch> opaque_;
    std::vector<MeshBatch> transparent_;
    std::vector<BillboardInstance> billboards_;
    std::vector<BillboardBatch> billboard_batches_;
    std::vector<float> frame_rows_;  // every skinned item's rows, gathered in collect()
    std::vector<float> view_rows_;   // in batch order, each batch aligned
    std::uint32_t row_align_ = 16;
};

}  // namespace engine
