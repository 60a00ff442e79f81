#pragma once
// How the HUD's pictures and labels change. A "look" is a picture and its tint, kept on a
// hidden image in the scene (the red and blue health bars, the switch button's rocket
// picture) and copied onto the image that shows it. `sprite_swap` flips a button between two
// looks; `Success_animator` starts the success panel's animations when the panel appears.

#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace engine {
class Image;
}

namespace game {

// The image on a look's object, or nullptr.
engine::Image* look_image(const engine::ObjectRef& look);
// Puts the look's picture and tint on `to`; false when the look has no image.
bool copy_look(engine::Image& to, const engine::ObjectRef& look);
// `img` shows the look right now.
bool has_look(const engine::Image& img, const engine::ObjectRef& look);

// Writes a label's text: a Text widget, or the plain label of a screen without widgets.
void set_label(const engine::ObjectRef& label, std::string_view text);
void set_label(const engine::ObjectRef& label, int value);

// A button that shows one of two looks and swaps on "sprite_swap2".
class sprite_swap : public engine::Component {
  public:
    engine::ObjectRef look_a;
    engine::ObjectRef look_b;

    void sprite_swap2();

    static void reflect(engine::Reflect<sprite_swap>& r);
};

class Success_animator : public engine::Component {
  public:
    std::vector<engine::ObjectRef> anim;  // objects carrying an Animator
    std::vector<engine::ObjectRef> disable;
    engine::ObjectRef level_obj;

    void on_enable() override;

    static void reflect(engine::Reflect<Success_animator>& r);
};

}  // namespace game
