/*
 * Stores several baked meshes in one file, each found by its content key. The layout is a header,
 * an index of fixed-size records, then the mesh bytes in index order with no gaps. encode() and
 * find_in() are the two sides of that layout and must change together; write() and find() add the
 * file handling around them. The folder is one setting for the whole process.
 */
#include "platform/nav/nav_pack.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include <unistd.h>

#include "platform/nav/nav_cache.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'S', 'N', 'A', 'V', 'P', 'A', 'K', '1'};
constexpr std::uint32_t kVersion = 1;
// Eight bytes of magic, four of version and four of mesh count.
constexpr std::size_t kHeaderSize = 16;
// Four little-endian 64-bit fields: key, offset from the start of the file, size and checksum.
constexpr std::size_t kRecordSize = 32;
constexpr std::uint64_t kMaxPayload = 256ull << 20;

// Starts at the last byte, the most significant one, so the result does not depend on the
// machine's byte order: bytes 10 02 (hex) read as 0x0210, or 528.
std::uint64_t read_le(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

void put_le(std::vector<unsigned char>& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<unsigned char>(v & 0xff));
        v >>= 8;
    }
}

// A static inside a function exists from its first use, so it can be set during start-up in any
// order.
std::optional<std::string>& directory_slot() {
    static std::optional<std::string> dir;
    return dir;
}

}  // namespace

const std::string& NavMeshPack::directory() {
    auto& d = directory_slot();
    if (!d) d.emplace();
    return *d;
}

void NavMeshPack::set_directory(std::string dir) {
    directory_slot() = std::move(dir);
}

// Slashes are not in the allowed set and a leading dot is refused, so a name cannot be ".." or
// lead to another folder. The ranges are spelled out so that the locale has no say.
bool NavMeshPack::valid_name(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.' || name.back() == '.') {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    });
}

// Joins the parts without checking them; valid_name() is the separate test for the name.
std::string NavMeshPack::path_for(const std::string& dir, std::string_view name) {
    return dir + "/" + std::string(name) + ".navpack";
}

// In the returns below the comma first stores the reason and then yields the result. `out` is
// filled only on Find::ok.
NavMeshPack::Find NavMeshPack::find_in(const unsigned char* bytes, std::size_t size,
                                       std::uint64_t key, std::vector<unsigned char>& out,
                                       std::string& problem) {
    out.clear();
    problem.clear();
    if (size < kHeaderSize) return problem = "it is shorter than its header", Find::corrupt;
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0 || read_le(bytes + 8, 4) != kVersion) {
        return problem = "it is not a navigation pack of this version", Find::corrupt;
    }
    const std::uint64_t count = read_le(bytes + 12, 4);
    // Bounds the loop over the records before the count is used. Three meshes, for example, put
    // the end of the index at 16 + 3 * 32 = 112.
    if (count > kMaxEntries) return problem = "it holds too many meshes", Find::corrupt;
    const std::uint64_t index_end = kHeaderSize + count * kRecordSize;
    if (index_end > size) return problem = "its index is truncated", Find::corrupt;

    // Every record is checked before any is used, so a damaged index is never half read.
    std::uint64_t expected_offset = index_end;
    const unsigned char* found = nullptr;
    std::uint64_t found_size = 0, found_sum = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const unsigned char* r = bytes + kHeaderSize + i * kRecordSize;
        const std::uint64_t k = read_le(r, 8), offset = read_le(r + 8, 8);
        const std::uint64_t n = read_le(r + 16, 8), sum = read_le(r + 24, 8);
        if (n == 0 || n > kMaxPayload)
            return problem = "a mesh size is out of range", Find::corrupt;
        // Meshes must follow one another exactly: two of 100 and 50 bytes sit at 80 and 180 in a
        // file of 230. Comparing the offset first matters, because expected_offset never passes
        // the file size and so size - offset cannot wrap round.
        if (offset != expected_offset || n > size - offset) {
            return problem = "a mesh lies outside the file", Find::corrupt;
        }
        expected_offset = offset + n;
        // The first record with the key wins, but the loop goes on so that the later records are
        // still checked.
        if (k == key && !found) {
            found = bytes + offset;
            found_size = n;
            found_sum = sum;
        }
    }
    if (expected_offset != size) return problem = "it has trailing bytes", Find::corrupt;
    if (!found) return Find::no_match;
    // Only the requested mesh is summed; damage inside another mesh shows up when that one is
    // asked for.
    if (nav_checksum(found, static_cast<std::size_t>(found_size)) != found_sum) {
        return problem = "the mesh's checksum does not match", Find::corrupt;
    }
    out.assign(found, found + found_size);
    return Find::ok;
}

NavMeshPack::Find NavMeshPack::find(const std::string& path, std::uint64_t key,
                                    std::vector<unsigned char>& out, std::string& problem) {
    out.clear();
    problem.clear();
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // An absent file is an ordinary outcome and gives no_pack, while one that exists but whose
    // size cannot be read is reported as corrupt.
    if (ec)
        return fs::exists(path, ec) ? (problem = "it cannot be read", Find::corrupt)
                                    : Find::no_pack;
    if (size > kMaxFileSize) return problem = "it is too large", Find::corrupt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return problem = "it cannot be read", Find::corrupt;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    // A file that shrank after its size was taken fails here as a short read.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        return problem = "it cannot be read", Find::corrupt;
    }
    return find_in(bytes.data(), bytes.size(), key, out, problem);
}

// Keeps the first non-empty entry for each key. Empty ones must be dropped because find_in()
// treats a size of 0 as corruption and would refuse the whole pack.
std::vector<unsigned char> NavMeshPack::encode(const std::vector<Entry>& entries) {
    std::vector<const Entry*> kept;
    for (const Entry& e : entries) {
        const bool repeat =
            std::any_of(kept.begin(), kept.end(), [&](const Entry* k) { return k->key == e.key; });
        if (!repeat && !e.data.empty()) kept.push_back(&e);
    }
    std::vector<unsigned char> out(kMagic, kMagic + sizeof kMagic);
    put_le(out, kVersion, 4);
    put_le(out, kept.size(), 4);
    // The first mesh starts right behind the index, and each record moves the offset on by its
    // mesh's size.
    std::uint64_t offset = kHeaderSize + kept.size() * kRecordSize;
    for (const Entry* e : kept) {
        put_le(out, e->key, 8);
        put_le(out, offset, 8);
        put_le(out, e->data.size(), 8);
        put_le(out, nav_checksum(e->data.data(), e->data.size()), 8);
        offset += e->data.size();
    }
    // Must run in the same order as the records, since their offsets were worked out that way.
    for (const Entry* e : kept)
        out.insert(out.end(), e->data.begin(), e->data.end());
    return out;
}

bool NavMeshPack::write(const std::string& path, const std::vector<Entry>& entries,
                        std::string& error) {
    const std::vector<unsigned char> bytes = encode(entries);
    static std::atomic<unsigned> serial{0};
    // The process id separates programs and the counter separates calls within one, so two writers
    // of the same pack do not share a temporary file.
    const std::string tmp = path + "." + std::to_string(::getpid()) + "." +
                            std::to_string(serial.fetch_add(1)) + ".tmp";
    std::error_code ec;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // A failed write leaves the stream in a failed state, so this one test covers both the
        // write and the flush.
        if (!out.flush()) {
            out.close();
            fs::remove(tmp, ec);
            error = "cannot write " + tmp;
            return false;
        }
    }
    // The stream is closed by now, and the temporary file is in the target's own folder, so the
    // rename swaps in a complete pack in one step.
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        error = "cannot write " + path + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace engine
