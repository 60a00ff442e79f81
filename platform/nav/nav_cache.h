#pragma once
// Baked navigation meshes kept on disk, one file per content hash of the bake's input, so a
// level seen before loads in a fraction of its bake time. Files are checked in full (magic,
// version, key, size, checksum) before use; a bad one is logged, removed and rebuilt.
//
// The folder is $XDG_CACHE_HOME/sniper/nav, else $HOME/.cache/sniper/nav; an empty folder
// turns the cache off. File names are made from the hash alone.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// The checksum of a stored mesh's bytes (FNV-1a, 64 bits), in cache files and shipped packs.
std::uint64_t nav_checksum(const unsigned char* p, std::size_t n);

class NavMeshCache {
  public:
    // The folder used by every navigation world of the process.
    static const std::string& directory();
    // Overrides the folder ("" turns the cache off); tests point it at a scratch folder.
    static void set_directory(std::string dir);
    static std::string default_directory();

    explicit NavMeshCache(std::string dir) : dir_(std::move(dir)) {}
    bool enabled() const { return !dir_.empty(); }
    std::string path_for(std::uint64_t key) const;

    enum class Read { missing, ok, corrupt };
    // The tile data stored for `key`. A corrupt file is logged and deleted.
    Read load(std::uint64_t key, std::vector<unsigned char>& out) const;
    // Writes through a temporary file and a rename; keeps the folder to kMaxFiles files.
    bool store(std::uint64_t key, const std::vector<unsigned char>& data) const;
    // Removes the file for `key` (after Detour refused its contents).
    void discard(std::uint64_t key) const;

    static constexpr std::size_t kMaxFiles = 32;

  private:
    void prune() const;
    std::string dir_;
};

}  // namespace engine
