/*
 * Draws an Image as a quad or as fill triangles, from a sprite name or a texture given directly.
 * Setters only record the choice; the first draw after a new name looks the sprite up, and
 * resolved_ keeps later draws from repeating it.
 */
#include "platform/ui/graphic.h"

#include "platform/ui/ui_codecs.h"
#include "platform/ui/ui_system.h"

namespace engine {

void Graphic::reflect(Reflect<Graphic>& r) {
    r.field("color", &Graphic::color);
    r.field("raycast_target", &Graphic::raycast_target);
}

void Image::reflect(Reflect<Image>& r) {
    r.base<Graphic>();
    r.field("sprite", &Image::sprite_);
    r.field("image_type", &Image::image_type);
    r.field("fill_method", &Image::fill_method);
    r.field("fill_amount", &Image::fill_amount);
    r.field("fill_clockwise", &Image::fill_clockwise);
    r.field("fill_origin", &Image::fill_origin);
    r.field("preserve_aspect", &Image::preserve_aspect);
}

void Image::set_sprite(std::string_view name) {
    if (name == sprite_ && resolved_) return;
    sprite_.assign(name);
    resolved_ = false;
}

// Only the pointer is kept, so the texture must outlive its use here. Setting resolved_ stops draw
// from replacing it with a sprite lookup.
void Image::set_texture(const Texture* t) {
    sprite_.clear();
    texture_ = t;
    resolved_ = true;
}

void Image::draw(UiPainter& painter, const UiFrame& frame, UiSystem& ui) {
    if (!resolved_) {
        texture_ = sprite_.empty() ? nullptr : ui.sprites().get(sprite_);
        resolved_ = true;
    }
    // A state picture wins over the image's own without overwriting it, so clearing it brings the
    // original back.
    const Texture* tex = state_texture_ ? state_texture_ : texture_;
    const Color c = draw_color();
    if (c.a <= 0) return;
    Rect r = frame.rect;
    if (preserve_aspect && tex && tex->width > 0 && tex->height > 0 && r.w > 0 && r.h > 0) {
        // Shrinks the longer side and centres the result: a square picture in a 200 by 100
        // rectangle is drawn 100 wide, moved 50 right.
        float aspect = static_cast<float>(tex->width) / static_cast<float>(tex->height);
        if (r.w / r.h > aspect) {
            float w = r.h * aspect;
            r.x += (r.w - w) * 0.5f;
            r.w = w;
        } else {
            float h = r.w / aspect;
            r.y += (r.h - h) * 0.5f;
            r.h = h;
        }
    }
    if (image_type == ImageType::Simple) {
        painter.quad(frame.to_screen, r, c, tex);
        return;
    }
    // The fill is cut from the rectangle already fitted to the aspect; a zero amount yields no
    // triangles.
    build_fill(r, fill_method, fill_amount, fill_origin, fill_clockwise, mesh_);
    for (int i = 0; i + 2 < mesh_.count; i += 3) {
        painter.triangle(frame.to_screen, mesh_.v[static_cast<std::size_t>(i)],
                         mesh_.v[static_cast<std::size_t>(i + 1)],
                         mesh_.v[static_cast<std::size_t>(i + 2)], c, tex);
    }
}

}  // namespace engine
