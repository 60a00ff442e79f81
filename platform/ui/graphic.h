#pragma once
// What the widgets draw: `Image` (a sprite or a plain colour, optionally filled) and `Text`
// (text.h), both `Graphic`s. A graphic with `raycast_target` takes the touches that begin
// over its rectangle, so the game does not see them. `RectMask` clips what its children draw
// (and where they take touches) to its own rectangle.

#include <string>
#include <string_view>

#include "platform/render/canvas.h"
#include "platform/scene/component.h"
#include "platform/ui/image_fill.h"
#include "platform/ui/ui_geometry.h"
#include "platform/ui/ui_painter.h"
#include "platform/ui/ui_types.h"

namespace engine {

class UiSystem;

class Graphic : public Component {
  public:
    Color color = Color::white();
    bool raycast_target = true;

    static void reflect(Reflect<Graphic>& r);

    virtual void draw(UiPainter& painter, const UiFrame& frame, UiSystem& ui) = 0;

    // A button's look this frame: a tint that multiplies `color`, and a picture it swaps in
    // (nullptr: the graphic's own).
    void set_state_tint(Color c) { state_tint_ = c; }
    void set_state_texture(const Texture* t) { state_texture_ = t; }
    Color draw_color() const {
        return {color.r * state_tint_.r, color.g * state_tint_.g, color.b * state_tint_.b,
                color.a * state_tint_.a};
    }

  protected:
    Color state_tint_ = Color::white();
    const Texture* state_texture_ = nullptr;
};

class Image : public Graphic {
  public:
    ImageType image_type = ImageType::Simple;
    FillMethod fill_method = FillMethod::Radial360;
    float fill_amount = 1;  // 0..1, for a filled image
    bool fill_clockwise = true;
    int fill_origin = 0;  // see FillMethod
    bool preserve_aspect = false;

    static void reflect(Reflect<Image>& r);

    // The sprite content/pictures/NAME.png; empty: a plain colour rectangle.
    const std::string& sprite() const { return sprite_; }
    void set_sprite(std::string_view name);
    // Shows a picture made elsewhere (a download); clears the sprite name.
    void set_texture(const Texture* t);
    // The picture drawn (nullptr before the first draw or for a plain colour).
    const Texture* texture() const { return texture_; }

    void draw(UiPainter& painter, const UiFrame& frame, UiSystem& ui) override;

  private:
    std::string sprite_;
    const Texture* texture_ = nullptr;
    bool resolved_ = false;
    FillMesh mesh_;
};

class RectMask : public Component {
  public:
    static void reflect(Reflect<RectMask>&) {}
};

}  // namespace engine
