#pragma once
// Navigation meshes shipped with the game: one pack file per level, "<folder>/<name>.navpack",
// written at build time with every mesh the level's start-up bakes (its ground alone, and with
// each set of towers it may put up), each under the content hash of the geometry and settings
// it was baked from - the same key the disk cache uses.
//
// The game trusts an entry only when its key is the hash of the level it is building now and
// its bytes match their checksum; anything else is reported and the level is baked at run time.
//
// Layout (little-endian): magic "SNAVPAK1", u32 version, u32 count, then count index records
// {u64 key, u64 offset, u64 size, u64 checksum}, then the payloads back to back in index order,
// the last one ending the file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class NavMeshPack {
  public:
    struct Entry {
        std::uint64_t key = 0;
        std::vector<unsigned char> data;
    };

    enum class Find {
        no_pack,   // there is no file
        ok,        // `out` holds the mesh stored under the key
        no_match,  // a sound pack without that key: the level changed since the build
        corrupt,   // `problem` says what is wrong with the file
    };

    // The folder the game's packs are read from ("" turns shipped meshes off).
    static const std::string& directory();
    static void set_directory(std::string dir);

    // A pack name is a plain file name: letters, digits, '_', '-' and inner dots.
    static bool valid_name(std::string_view name);
    static std::string path_for(const std::string& dir, std::string_view name);

    // The mesh under `key` in the bytes of a pack file.
    static Find find_in(const unsigned char* bytes, std::size_t size, std::uint64_t key,
                        std::vector<unsigned char>& out, std::string& problem);
    // The same from a file.
    static Find find(const std::string& path, std::uint64_t key, std::vector<unsigned char>& out,
                     std::string& problem);

    // The bytes of a pack holding `entries` (a repeated key is kept once).
    static std::vector<unsigned char> encode(const std::vector<Entry>& entries);
    // Writes through a temporary file and a rename.
    static bool write(const std::string& path, const std::vector<Entry>& entries,
                      std::string& error);

    static constexpr std::uint32_t kMaxEntries = 256;
    static constexpr std::uint64_t kMaxFileSize = 512ull << 20;
};

}  // namespace engine
