#pragma once
// Pictures on disk: PNG (and the other formats stb_image reads) into engine::Texture, the
// screenshot writer, and the library of pictures the 3D materials and skies name
// (content/pictures/NAME.png, loaded on first use and kept for the run).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/canvas.h"

namespace engine {

// Decodes an encoded picture into RGBA8 rows, top row first.
bool decode_image(const std::uint8_t* data, std::size_t size, Texture& out, std::string& error);
// The same, refusing a picture wider or taller than `max_side` before it is decoded.
bool decode_image(const std::uint8_t* data, std::size_t size, Texture& out, std::string& error,
                  int max_side);
bool load_image_file(const std::string& path, Texture& out, std::string& error);
// Writes RGBA8 rows (top row first) as a PNG.
bool write_png_file(const std::string& path, int width, int height,
                    const std::vector<std::uint8_t>& rgba, std::string& error);

// A picture name from content: letters, digits, '_', '-', '.', and '/' between folders;
// no "..", no leading '/'. Anything else never reaches the file system.
bool is_safe_picture_name(std::string_view name);

// A picture named in a scene file, looked up in the library on first use.
struct PictureRef {
    std::string name;
    const Texture* get() const;
    bool empty() const { return name.empty(); }
};

class TextureLibrary {
  public:
    static TextureLibrary& instance();

    void set_content_dir(std::string_view dir);
    const std::string& content_dir() const { return content_dir_; }
    // The picture NAME (content/pictures/NAME.png), loaded on first use; nullptr when it
    // is missing or broken (logged once).
    const Texture* get(std::string_view name);
    // A picture made in code (RGBA8, top row first); replaces one of the same name. The
    // pointer stays valid until clear(); nullptr (logged) when the pixels do not match the
    // size.
    Texture* add(std::string_view name, int width, int height, std::vector<std::uint8_t> rgba);
    // Forgets every picture; pointers handed out before are invalid afterwards.
    void clear();
    // Bumped by clear(), so holders of cached pointers know to look again.
    std::uint64_t generation() const { return generation_; }

  private:
    std::string content_dir_ = "content";
    std::map<std::string, std::unique_ptr<Texture>, std::less<>> cache_;  // null: missing
    std::uint64_t generation_ = 1;
};

}  // namespace engine
