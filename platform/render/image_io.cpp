/*
 * Turns encoded pictures into RGBA8 textures through stb_image, writes PNG files, and keeps a
 * cache of pictures by name. A lookup that misses the cache goes from the name check through the
 * file reader to the decoder, and its outcome is stored even when it is a failure, so a bad name
 * costs one attempt and one log line. Textures are held by pointer in the cache, so their
 * addresses survive later insertions until the cache is cleared.
 */
#include "platform/render/image_io.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <climits>

#include "platform/files/file_reader.h"
#include "platform/scene/log.h"

namespace engine {

namespace {

// Far above any picture of the game. The header is checked before stb_image allocates, so a
// damaged one cannot ask for gigabytes.
constexpr int kMaxPictureSide = 4096;

// The limit is inclusive: 4096 x 4096 passes, 4097 x 1 does not. `error` is written only on
// refusal.
bool size_ok(int w, int h, std::string& error, int max_side = kMaxPictureSide) {
    if (w <= max_side && h <= max_side) return true;
    error = "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels: more than " +
            std::to_string(max_side) + " a side";
    return false;
}

}  // namespace

bool decode_image(const std::uint8_t* data, std::size_t size, Texture& out, std::string& error) {
    return decode_image(data, size, out, error, kMaxPictureSide);
}

bool decode_image(const std::uint8_t* data, std::size_t size, Texture& out, std::string& error,
                  int max_side) {
    // A caller can tighten the limit but not lift it: 8192 becomes 4096.
    max_side = std::min(max_side, kMaxPictureSide);
    // stb_image takes the length as an int, so a larger size would not survive the casts below.
    if (!data || size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        error = "no picture data";
        return false;
    }
    int w = 0, h = 0, n = 0;
    // A header that cannot be read here is not refused yet; the full decoder gets its try and
    // supplies the failure reason.
    if (stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &n) &&
        !size_ok(w, h, error, max_side)) {
        return false;
    }
    // The final 4 asks for four channels whatever the file holds; `n` still reports the file's own
    // count.
    stbi_uc* px = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
    if (!px) {
        error = std::string("not a picture (") +
                (stbi_failure_reason() ? stbi_failure_reason() : "unknown") + ")";
        return false;
    }
    if (!size_ok(w, h, error, max_side)) {  // a header only the full decoder could read
        stbi_image_free(px);
        return false;
    }
    // `out` is first touched here, so a refused picture leaves the texture as it was.
    out.width = w;
    out.height = h;
    out.rgba.assign(px, px + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    ++out.version;
    stbi_image_free(px);
    return true;
}

bool load_image_file(const std::string& path, Texture& out, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!read_file(path, FileKind::Picture, bytes, error)) return false;
    if (!decode_image(bytes.data(), bytes.size(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool write_png_file(const std::string& path, int width, int height,
                    const std::vector<std::uint8_t>& rgba, std::string& error) {
    // The PNG writer gets a bare pointer and a row stride of width * 4, so the buffer must hold
    // exactly that many packed rows.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "no picture to write";
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool is_safe_picture_name(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '/' || name.front() == '.') {
        return false;
    }
    // Refuses ".." anywhere, so "a..b" fails as well as "a/../b".
    if (name.find("..") != std::string_view::npos || name.find("//") != std::string_view::npos) {
        return false;
    }
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == '/' ||
                        c == ' ';
        if (!ok) return false;
    }
    return true;
}

const Texture* PictureRef::get() const {
    // An empty name means no picture; passed on to the library it would be logged as unusable.
    return name.empty() ? nullptr : TextureLibrary::instance().get(name);
}

TextureLibrary& TextureLibrary::instance() {
    static TextureLibrary lib;
    return lib;
}

void TextureLibrary::set_content_dir(std::string_view dir) {
    if (dir == content_dir_) return;
    content_dir_ = dir;
    // Pictures that were missing under the old folder may exist under the new one.
    for (auto it = cache_.begin(); it != cache_.end();) {
        // Only failed entries go, so pointers to loaded pictures stay valid and those names keep
        // their pictures. erase() returns the next iterator because the erased one is dead.
        it = it->second ? std::next(it) : cache_.erase(it);
    }
}

const Texture* TextureLibrary::get(std::string_view name) {
    if (auto it = cache_.find(name); it != cache_.end()) return it->second.get();
    std::unique_ptr<Texture> tex;
    if (!is_safe_picture_name(name)) {
        Log::error("picture " + quote_for_log(name) + ": not a usable picture name");
    } else {
        tex = std::make_unique<Texture>();
        tex->name = name;
        std::string err;
        if (!load_image_file(content_dir_ + "/pictures/" + std::string(name) + ".png", *tex, err)) {
            Log::error("picture " + quote_for_log(name) + " did not load: " + err);
            // Null marks the failure in the cache; the lookup at the top then returns it without
            // logging again.
            tex.reset();
        }
    }
    // Taken before the move below, which leaves `tex` empty.
    const Texture* out = tex.get();
    cache_.emplace(std::string(name), std::move(tex));
    return out;
}

Texture* TextureLibrary::add(std::string_view name, int width, int height,
                             std::vector<std::uint8_t> rgba) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        Log::error("picture \"" + std::string(name) + "\": the pixels do not match its size");
        return nullptr;
    }
    auto& slot = cache_[std::string(name)];
    // An existing Texture is refilled in place, so pointers already handed out see the new pixels;
    // a name cached as missing gets a fresh one.
    if (!slot) slot = std::make_unique<Texture>();
    slot->name = name;
    slot->width = width;
    slot->height = height;
    slot->rgba = std::move(rgba);
    ++slot->version;
    return slot.get();
}

void TextureLibrary::clear() {
    cache_.clear();
    // Tells holders that the pointers they cached are gone.
    ++generation_;
}

}  // namespace engine
