#pragma once
// Pictures for the widgets: content/pictures/NAME.png loaded on first use (stb_image) into
// RGBA textures that the renderer uploads, plus pictures made at run time (downloads).
// A missing or broken picture is logged once; the widget then draws its plain colour.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/canvas.h"

namespace engine {

class SpriteLibrary {
  public:
    void set_content_dir(std::string dir) { content_dir_ = std::move(dir); }
    const std::string& content_dir() const { return content_dir_; }

    // nullptr when the picture is missing or unreadable, or the name is not a plain
    // relative name ("hud/health_red" is fine; "../x" and "/etc/x" are refused).
    const Texture* get(std::string_view name);

    // A picture from encoded bytes (PNG, JPEG); replaces the pixels of one of the same name
    // in place, so widgets showing it pick up the change. nullptr when it does not decode.
    const Texture* add_encoded(std::string_view name, const std::uint8_t* data, std::size_t size);
    const Texture* add_rgba(std::string_view name, int width, int height,
                            std::vector<std::uint8_t> rgba);

    static bool valid_name(std::string_view name);

  private:
    Texture* slot(std::string_view name);
    std::string content_dir_ = "content";
    std::map<std::string, std::unique_ptr<Texture>, std::less<>> cache_;  // null: missing
};

}  // namespace engine
