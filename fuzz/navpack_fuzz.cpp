// The shipped navigation pack reader taking any bytes. Past not crashing: a mesh it hands out
// is exactly the bytes its record names and matches their checksum, a refused pack says why,
// and a pack written back from what was read reads the same.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/nav/nav_cache.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using engine::NavMeshPack;
    // The key of the first record when there is one, else an arbitrary one.
    const std::uint64_t key = size >= 24 ? u64(data + 16) : 0x1234;
    std::vector<unsigned char> mesh;
    std::string problem;
    const NavMeshPack::Find r = NavMeshPack::find_in(data, size, key, mesh, problem);
    check((r == NavMeshPack::Find::corrupt) == !problem.empty(), "a reason exactly when refused");
    if (r != NavMeshPack::Find::ok) {
        check(mesh.empty(), "a refused or missing mesh leaves nothing");
        return 0;
    }
    check(!mesh.empty(), "a found mesh has bytes");
    const std::uint64_t offset = u64(data + 24), length = u64(data + 32), sum = u64(data + 40);
    check(offset + length <= size && length == mesh.size(), "the mesh is what its record names");
    check(std::memcmp(mesh.data(), data + offset, mesh.size()) == 0, "the mesh's own bytes");
    check(engine::nav_checksum(mesh.data(), mesh.size()) == sum, "the checksum holds");

    const std::vector<unsigned char> again = NavMeshPack::encode({{key, mesh}});
    std::vector<unsigned char> back;
    check(NavMeshPack::find_in(again.data(), again.size(), key, back, problem) ==
                  NavMeshPack::Find::ok &&
              back == mesh,
          "a pack written from it reads back the same");
    return 0;
}
