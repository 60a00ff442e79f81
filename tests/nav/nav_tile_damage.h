#pragma once
// A real baked tile (a rolling ground with a wall: several polygons with neighbours, a detail mesh and
// a bounding-volume tree) and the places of its parts, for damaging one field on purpose.

#include <DetourNavMesh.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "nav_test_util.h"

namespace navtest {

using Tile = std::vector<unsigned char>;

inline Tile baked_tile() {
    Tile tile;
    NavigationWorld::set_mesh_observer([&](const NavigationWorld&, std::uint64_t,
                                           const std::vector<unsigned char>& d) { tile = d; });
    {
        World w;
        GameObject& g = w.create("ground");
        auto* s = g.add_component<NavMeshSource>();
        s->shape = "ground";
        s->width = s->depth = 40;
        // A rolling ground, so the detail mesh has vertices of its own.
        s->samples_x = s->samples_z = 3;
        s->heights = {0, 0.8f, 0, 0.5f, 1.5f, 0.5f, 0, 0.8f, 0};
        GameObject& b = w.create("wall");
        auto* box = b.add_component<NavMeshSource>();
        box->size = {2, 2, 10};
        box->center = {0, 1, 0};
        box->walkable = false;
        NavigationWorld::of(w).use_cache = false;
        EXPECT_TRUE(nav::bake(w));
    }
    NavigationWorld::set_mesh_observer({});
    return tile;
}

inline dtMeshHeader header_of(const Tile& t) {
    dtMeshHeader h;
    std::memcpy(&h, t.data(), sizeof h);
    return h;
}

inline void set_header(Tile& t, const dtMeshHeader& h) {
    std::memcpy(t.data(), &h, sizeof h);
}

// Byte offsets of the parts, as Detour lays them out from the header.
struct TileParts {
    std::size_t verts, polys, links, detail_meshes, detail_verts, detail_tris, bv, offmesh;
    explicit TileParts(const dtMeshHeader& h) {
        auto a4 = [](std::size_t x) { return (x + 3) & ~std::size_t{3}; };
        auto n = [](int c) { return static_cast<std::size_t>(c); };
        verts = a4(sizeof(dtMeshHeader));
        polys = verts + a4(sizeof(float) * 3 * n(h.vertCount));
        links = polys + a4(sizeof(dtPoly) * n(h.polyCount));
        detail_meshes = links + a4(sizeof(dtLink) * n(h.maxLinkCount));
        detail_verts = detail_meshes + a4(sizeof(dtPolyDetail) * n(h.detailMeshCount));
        detail_tris = detail_verts + a4(sizeof(float) * 3 * n(h.detailVertCount));
        bv = detail_tris + a4(4 * n(h.detailTriCount));
        offmesh = bv + a4(sizeof(dtBVNode) * n(h.bvNodeCount));
    }
};

// Changes element `i` of the part at `offset` through `edit`.
template <typename T>
void edit_at(Tile& t, std::size_t offset, std::size_t i, const std::function<void(T&)>& edit) {
    T v;
    std::memcpy(&v, t.data() + offset + i * sizeof(T), sizeof v);
    edit(v);
    std::memcpy(t.data() + offset + i * sizeof(T), &v, sizeof v);
}

inline void edit_poly(Tile& t, std::size_t i, const std::function<void(dtPoly&)>& edit) {
    edit_at<dtPoly>(t, TileParts(header_of(t)).polys, i, edit);
}

inline void edit_header(Tile& t, const std::function<void(dtMeshHeader&)>& edit) {
    dtMeshHeader h = header_of(t);
    edit(h);
    set_header(t, h);
}

}  // namespace navtest
