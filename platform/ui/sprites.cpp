/*
 * Keeps decoded RGBA pictures in a cache by name. get fills it from disk on first use and stores
 * failures as null entries; add_encoded decodes bytes and hands them to add_rgba, which writes
 * through slot into a new or existing texture. Entries are not removed, so a returned pointer
 * lasts as long as the library.
 */
#include "platform/ui/sprites.h"

#include <stb_image.h>

#include <climits>
#include <cstring>

#include "platform/files/file_reader.h"
#include "platform/scene/log.h"

namespace engine {

bool SpriteLibrary::valid_name(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '/') return false;
    std::size_t start = 0;
    // The <= lets a trailing slash count: for "hud/" start reaches 4, the size, and the empty last
    // part is refused.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        std::string_view part =
            name.substr(start, end == std::string_view::npos ? name.npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part) {
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || c == '.' || c == ' ';
            if (!ok) return false;
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

// Turns a null entry left by a failed get into a real texture, so a picture added later can take
// that name.
Texture* SpriteLibrary::slot(std::string_view name) {
    auto it = cache_.find(name);
    if (it == cache_.end()) it = cache_.emplace(std::string(name), nullptr).first;
    if (!it->second) {
        it->second = std::make_unique<Texture>();
        it->second->name = std::string(name);
    }
    return it->second.get();
}

const Texture* SpriteLibrary::get(std::string_view name) {
    if (name.empty()) return nullptr;
    // A null entry is a hit too, so a failed name is neither read nor logged again. Added pictures
    // are found here before valid_name is asked.
    if (auto it = cache_.find(name); it != cache_.end()) return it->second.get();
    std::string key(name);
    if (!valid_name(name)) {
        Log::error("sprite " + quote_for_log(key) + ": not a plain picture name");
        cache_.emplace(key, nullptr);
        return nullptr;
    }
    std::string file = content_dir_ + "/pictures/" + key + ".png";
    int w = 0, h = 0, n = 0;
    std::vector<unsigned char> bytes;
    std::string why;
    stbi_uc* px = nullptr;
    // The empty branch keeps the reason read_file gave; px stays null after either kind of
    // failure.
    if (!read_file(file, FileKind::Picture, bytes, why)) {
    } else if (bytes.size() > static_cast<std::size_t>(INT_MAX) ||
               !(px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h,
                                            &n, 4))) {
        why = file + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    }
    if (!px) {
        Log::error("sprite \"" + key + "\": " + why);
        cache_.emplace(key, nullptr);
        return nullptr;
    }
    auto tex = std::make_unique<Texture>();
    tex->name = key;
    tex->width = w;
    tex->height = h;
    tex->rgba.assign(px, px + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(px);
    // Taken before the move, which leaves tex null.
    const Texture* out = tex.get();
    cache_.emplace(key, std::move(tex));
    return out;
}

const Texture* SpriteLibrary::add_encoded(std::string_view name, const std::uint8_t* data,
                                          std::size_t size) {
    int w = 0, h = 0, n = 0;
    // Empty or oversized input skips the decoder. A failure returns before slot is reached, so an
    // existing picture of that name keeps its pixels.
    stbi_uc* px = size > 0 && size < (1u << 30)
                      ? stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4)
                      : nullptr;
    if (!px) {
        Log::error("picture \"" + std::string(name) + "\" does not decode");
        return nullptr;
    }
    std::vector<std::uint8_t> rgba(
        px, px + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(px);
    return add_rgba(name, w, h, std::move(rgba));
}

const Texture* SpriteLibrary::add_rgba(std::string_view name, int width, int height,
                                       std::vector<std::uint8_t> rgba) {
    // The sign checks come first because a negative size would turn huge in the cast. A 2x2
    // picture needs exactly 16 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        Log::error("picture \"" + std::string(name) + "\": pixel count does not match its size");
        return nullptr;
    }
    Texture* t = slot(name);
    t->width = width;
    t->height = height;
    t->rgba = std::move(rgba);
    // The Texture object stays the same when pixels are replaced, so the raised version marks the
    // change.
    ++t->version;
    return t;
}

}  // namespace engine
