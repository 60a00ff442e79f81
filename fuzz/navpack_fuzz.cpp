// The shipped navigation pack reader and the tile check taking any bytes, then Detour and
// the queries the game makes on whatever tile got through. Past not crashing: a mesh the
// pack hands out is exactly the bytes its record names and matches their checksum, a refused
// pack says why, and a pack written back from what was read reads the same.
//
// A damaged pack whose checksums still match is the case that matters (the bytes of a pack
// are the installed game's, anyone may rewrite them), so before reading, every record's
// checksum is set to match the bytes it names: the fuzzer's damage goes through to the tile
// check and, if it passes there, to Detour. Detour's allocations are made at the end of a
// page followed by an unmapped one, so a read past the tile (Detour is not built with the
// sanitizers) stops the run.

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/nav/nav_cache.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_pack.h"

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "navpack fuzz: %s\n", what);
    std::abort();
}

std::uint64_t u64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

void put64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i, v >>= 8)
        p[i] = static_cast<std::uint8_t>(v & 0xff);
}

// Sets each record's checksum to that of the bytes it names, where they lie in the file.
void match_checksums(std::vector<std::uint8_t>& b) {
    if (b.size() < 16) return;
    const std::uint64_t count = b[12] | (b[13] << 8) | (b[14] << 16) | (std::uint64_t{b[15]} << 24);
    for (std::uint64_t i = 0; i < count && 16 + (i + 1) * 32 <= b.size(); ++i) {
        std::uint8_t* r = b.data() + 16 + i * 32;
        const std::uint64_t offset = u64(r + 8), n = u64(r + 16);
        if (offset <= b.size() && n <= b.size() - offset)
            put64(r + 24, engine::nav_checksum(b.data() + offset, static_cast<std::size_t>(n)));
    }
}

// ---- guarded allocations for Detour --------------------------------------------------------

struct Mapping {
    void* base;
    std::size_t length;
};
std::unordered_map<void*, Mapping>& mappings() {
    static std::unordered_map<void*, Mapping> m;
    return m;
}

void* guarded_alloc(std::size_t size, dtAllocHint) {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t body = (size + page - 1) / page * page;
    const std::size_t length = body + page;
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    mprotect(static_cast<char*>(base) + body, page, PROT_NONE);
    // As near the guard as Detour's 4-byte alignment allows (pointers and floats inside).
    const std::size_t start = body - ((size + 7) & ~std::size_t{7});
    void* p = static_cast<char*>(base) + start;
    mappings()[p] = {base, length};
    return p;
}

void guarded_free(void* p) {
    if (!p) return;
    auto it = mappings().find(p);
    check(it != mappings().end(), "Detour freed what it did not allocate");
    munmap(it->second.base, it->second.length);
    mappings().erase(it);
}

// ---- the game's queries on an accepted tile -------------------------------------------------

void query_everything(engine::NavMesh& mesh) {
    const dtNavMesh* nav = mesh.detour();
    const dtMeshTile* tile = nav->getTile(0);
    check(tile && tile->header, "a loaded mesh has its tile");
    const dtMeshHeader& h = *tile->header;
    const float* lo = h.bmin;
    const float* hi = h.bmax;
    // Points over, beside and far outside the tile.
    std::vector<engine::Vec3> points;
    for (float fx : {-0.5f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f}) {
        for (float fz : {-0.5f, 0.1f, 0.5f, 0.9f, 1.5f}) {
            points.push_back({lo[0] + (hi[0] - lo[0]) * fx, (lo[1] + hi[1]) * 0.5f,
                              lo[2] + (hi[2] - lo[2]) * fz});
        }
    }
    std::vector<engine::NavPolyRef> refs;
    std::vector<engine::Vec3> on;
    for (const engine::Vec3& p : points) {
        engine::NavPolyRef ref = 0;
        engine::Vec3 at;
        if (mesh.nearest(p, {4, 8, 4}, ref, at)) {
            refs.push_back(ref);
            on.push_back(at);
        }
    }
    // Every polygon, as a crowd's corridor may name any of them.
    const dtPolyRef base = nav->getPolyRefBase(tile);
    dtNavMeshQuery* q = mesh.query();
    const dtQueryFilter& filter = mesh.filter();
    for (int i = 0; i < h.polyCount; ++i) {
        engine::Vec3 out;
        for (const engine::Vec3& p : {points.front(), points[points.size() / 2], points.back()})
            mesh.closest_on_poly(base | static_cast<dtPolyRef>(i), p, out);
        float height = 0;
        const float c[3] = {points[17].x, points[17].y, points[17].z};
        q->getPolyHeight(base | static_cast<dtPolyRef>(i), c, &height);
    }
    engine::NavPolyRef polys[engine::NavMesh::kMaxPathPolys];
    std::vector<engine::Vec3> corners;
    for (std::size_t a = 0; a < refs.size(); a += 3) {
        const std::size_t b = (a * 7 + 5) % refs.size();
        int n = 0;
        mesh.find_polys(refs[a], on[a], refs[b], on[b], polys, engine::NavMesh::kMaxPathPolys, n);
        mesh.corners(on[a], on[b], polys, n, corners);
        mesh.path_length(on[a], on[b], polys, n);
        // What the crowd asks on its way: sliding along the surface, the walls near. (The game
        // casts no rays on the mesh - its crowd does not optimise by visibility - and Detour's
        // ray walk does not end on a mesh whose polygons overlap, which no check here rules out.)
        const float s[3] = {on[a].x, on[a].y, on[a].z};
        const float e[3] = {on[b].x, on[b].y, on[b].z};
        float result[3];
        dtPolyRef visited[16];
        int nvisited = 0;
        q->moveAlongSurface(refs[a], s, e, &filter, result, visited, &nvisited, 16);
        dtPolyRef near[32], parents[32];
        int nnear = 0;
        q->findLocalNeighbourhood(refs[a], s, 3.0f, &filter, near, parents, &nnear, 32);
        for (int k = 0; k < nnear; ++k) {
            float segs[DT_VERTS_PER_POLYGON * 3 * 2];
            int nsegs = 0;
            q->getPolyWallSegments(near[k], &filter, segs, nullptr, &nsegs, DT_VERTS_PER_POLYGON);
        }
        q->findPolysAroundCircle(refs[a], s, 5.0f, &filter, near, parents, nullptr, &nnear, 32);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dtAllocSetCustom(guarded_alloc, guarded_free);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using engine::NavMeshPack;
    std::vector<std::uint8_t> bytes(data, data + size);
    match_checksums(bytes);
    // The key of the first record when there is one, else an arbitrary one.
    const std::uint64_t key = size >= 24 ? u64(bytes.data() + 16) : 0x1234;
    std::vector<unsigned char> mesh;
    std::string problem;
    const NavMeshPack::Find r = NavMeshPack::find_in(bytes.data(), size, key, mesh, problem);
    check((r == NavMeshPack::Find::corrupt) == !problem.empty(), "a reason exactly when refused");
    if (r != NavMeshPack::Find::ok) {
        check(mesh.empty(), "a refused or missing mesh leaves nothing");
        return 0;
    }
    check(!mesh.empty(), "a found mesh has bytes");
    const std::uint8_t* rec = bytes.data() + 16;
    const std::uint64_t offset = u64(rec + 8), length = u64(rec + 16), sum = u64(rec + 24);
    check(offset + length <= size && length == mesh.size(), "the mesh is what its record names");
    check(std::memcmp(mesh.data(), bytes.data() + offset, mesh.size()) == 0,
          "the mesh's own bytes");
    check(engine::nav_checksum(mesh.data(), mesh.size()) == sum, "the checksum holds");

    const std::vector<unsigned char> again = NavMeshPack::encode({{key, mesh}});
    std::vector<unsigned char> back;
    check(NavMeshPack::find_in(again.data(), again.size(), key, back, problem) ==
                  NavMeshPack::Find::ok &&
              back == mesh,
          "a pack written from it reads back the same");

    engine::NavMesh nav;
    std::string error;
    if (nav.load(mesh.data(), mesh.size(), error)) {
        check(nav.valid() && nav.polygon_count() > 0, "a loaded mesh has polygons");
        query_everything(nav);
    } else {
        check(!nav.valid() && !error.empty(), "a refused tile says why and leaves no mesh");
    }
    return 0;
}
