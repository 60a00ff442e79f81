/*
 * Keeps baked meshes on disk, one file per key, each a fixed header followed by the mesh bytes.
 * store() writes a temporary file and renames it into place, then prunes the oldest files. load()
 * checks the header, length and checksum before handing any bytes back, and deletes a file that
 * fails so that the caller bakes afresh. The directory comes from the environment unless one has
 * been set, and is shared by the whole process.
 */
#include "platform/nav/nav_cache.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include <unistd.h>

#include "platform/scene/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'S', 'N', 'A', 'V', 'M', 'S', 'H', '1'};
constexpr std::uint32_t kVersion = 1;
// 256 MiB, the largest payload load() accepts.
constexpr std::uint64_t kMaxPayload = 256ull << 20;

// Written and read as raw memory, in the machine's own byte order. A change of layout needs a new
// kVersion, or old files would be misread.
struct FileHeader {
    char magic[8];
    std::uint32_t version;
    std::uint32_t reserved;
    std::uint64_t key;
    std::uint64_t size;
    std::uint64_t checksum;
};
// 8 + 4 + 4 + 8 + 8 + 8 = 40, so there is no padding with undefined bytes.
static_assert(sizeof(FileHeader) == 40);

// No value means not decided yet, which differs from an empty path that was set or found.
std::optional<std::string>& directory_override() {
    static std::optional<std::string> dir;
    return dir;
}

}  // namespace

// Mixes in each byte by XOR and then a multiply, so the order of bytes matters as well as their
// values. Changing either constant makes existing files fail their check.
std::uint64_t nav_checksum(const unsigned char* p, std::size_t n) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Only absolute paths count: a relative XDG_CACHE_HOME is passed over for HOME, and with neither
// the result is empty.
std::string NavMeshCache::default_directory() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/sniper/nav";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.cache/sniper/nav";
    return {};
}

// The environment is read on the first call and the answer kept. The reference is to the shared
// string, so a later set_directory() shows through it.
const std::string& NavMeshCache::directory() {
    auto& o = directory_override();
    if (!o) o = default_directory();
    return *o;
}

void NavMeshCache::set_directory(std::string dir) {
    directory_override() = std::move(dir);
}

std::string NavMeshCache::path_for(std::uint64_t key) const {
    char name[32];
    // Padded to 16 hex digits: key 255 becomes 00000000000000ff.navmesh.
    std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
    return dir_ + "/" + name;
}

NavMeshCache::Read NavMeshCache::load(std::uint64_t key, std::vector<unsigned char>& out) const {
    out.clear();
    if (!enabled()) return Read::missing;
    const std::string path = path_for(key);
    std::ifstream in(path, std::ios::binary);
    if (!in) return Read::missing;
    FileHeader h{};
    std::string problem;
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) {
        problem = "it is shorter than its header";
    } else if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != kVersion) {
        problem = "it is not a navigation mesh of this version";
    } else if (h.key != key) {
        problem = "it belongs to other geometry";
    } else if (h.size == 0 || h.size > kMaxPayload) {
        problem = "its size is out of range";
    } else {
        // The size was bounded first, so a damaged header cannot ask for a huge allocation.
        out.resize(static_cast<std::size_t>(h.size));
        in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
        if (static_cast<std::uint64_t>(in.gcount()) != h.size) {
            problem = "it is truncated";
        } else if (in.peek() != std::char_traits<char>::eof()) {
            problem = "it has trailing bytes";
        } else if (nav_checksum(out.data(), out.size()) != h.checksum) {
            problem = "its checksum does not match";
        }
    }
    if (problem.empty()) return Read::ok;
    // Drops what was read, so the caller never sees bytes that failed a check.
    out.clear();
    in.close();
    Log::warning("NavMesh cache file " + path + " is corrupt (" + problem + "); rebuilding");
    discard(key);
    return Read::corrupt;
}

bool NavMeshCache::store(std::uint64_t key, const std::vector<unsigned char>& data) const {
    if (!enabled() || data.empty()) return false;
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) {
        Log::warning("NavMesh cache: cannot create " + dir_ + ": " + ec.message());
        return false;
    }
    const std::string path = path_for(key);
    // A name of its own, so that two games (or test runs) writing at once never mix bytes.
    static std::atomic<unsigned> serial{0};
    const std::string tmp = path + "." + std::to_string(::getpid()) + "." +
                            std::to_string(serial.fetch_add(1)) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        FileHeader h{};
        std::memcpy(h.magic, kMagic, sizeof kMagic);
        h.version = kVersion;
        h.key = key;
        h.size = data.size();
        h.checksum = nav_checksum(data.data(), data.size());
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(data.data()),
                  static_cast<std::streamsize>(data.size()));
        // Forces buffered bytes out, so that a full disk shows up here, before the rename.
        if (!out.flush()) {
            out.close();
            fs::remove(tmp, ec);
            Log::warning("NavMesh cache: cannot write " + tmp);
            return false;
        }
    }
    // The rename replaces an old file in one step: a reader finds either the old mesh or the whole
    // new one.
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        Log::warning("NavMesh cache: cannot write " + path);
        return false;
    }
    prune();
    return true;
}

void NavMeshCache::discard(std::uint64_t key) const {
    if (!enabled()) return;
    std::error_code ec;
    fs::remove(path_for(key), ec);
}

// Age is the time of writing; load() does not renew it, so a mesh in frequent use can still go.
// Temporary files end in .tmp and are passed over. Errors are ignored, as the new mesh is already
// stored.
void NavMeshCache::prune() const {
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    for (const auto& e : fs::directory_iterator(dir_, ec)) {
        if (e.path().extension() == ".navmesh") files.emplace_back(e.last_write_time(ec), e.path());
    }
    if (files.size() <= kMaxFiles) return;
    // Oldest first, with equal times ordered by path. With kMaxFiles + 3 files, the first three
    // are removed.
    std::sort(files.begin(), files.end());
    for (std::size_t i = 0; i + kMaxFiles < files.size(); ++i)
        fs::remove(files[i].second, ec);
}

}  // namespace engine
