#pragma once
// Small behaviours the scenes put on props, labels and soldiers: spinning, a slowed clip,
// showing a mesh a moment after start, detaching from the parent, random soldier coats, a
// blinking label, the zoom-level label and the menu's pointer release.

#include <string>
#include <vector>

#include "platform/render/image_io.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace engine {
class Animation;
class MeshRenderer;
}  // namespace engine

namespace game {

// Spins its object about one axis: "y" turns `speed` degrees every frame (not scaled by the
// frame time); "x", "z", "-x", "-z" turn `speed` degrees a second.
class rotate : public engine::Component {
  public:
    std::string rotate_along = "y";
    float speed = 10;

    void update() override;

    static void reflect(engine::Reflect<rotate>& r);
};

// Plays one clip of the object's legacy animation player at 0.3 of its speed.
class animation_acc_time : public engine::Component {
  public:
    std::string animation_name;
    engine::Animation* anim_com = nullptr;

    void start() override;

    static void reflect(engine::Reflect<animation_acc_time>& r);
};

// Hides its mesh until a moment after start, detaching the object from its parent first
// (keeping its place) unless it rides a boat.
class enable_after : public engine::Component {
  public:
    bool is_boat = false;
    engine::MeshRenderer* mesh = nullptr;

    void awake() override;
    void start() override;
    void enable_mesh();
    void destroy() {}

    static void reflect(engine::Reflect<enable_after>& r);
};

// Both detach their object from its parent at start, keeping its place in the world.
class disbale_parent : public engine::Component {
  public:
    void start() override;
    static void reflect(engine::Reflect<disbale_parent>& r);
};

class remove_parent : public engine::Component {
  public:
    void start() override;
    static void reflect(engine::Reflect<remove_parent>& r);
};

// Puts one of `textures` on the soldier's mesh: a random one at start unless `not_random`,
// or the one asked for by "change_tex".
class change_textures : public engine::Component {
  public:
    bool not_random = false;
    std::vector<engine::PictureRef> textures;

    void start() override;
    void change_tex(int no);

    static void reflect(engine::Reflect<change_textures>& r);
};

// Relays a texture number (bound in content) to `obj` as "change_tex".
class texture_no : public engine::Component {
  public:
    engine::ObjectRef obj;

    void texture_is(int no);

    static void reflect(engine::Reflect<texture_no>& r);
};

// Blinks the object's text label: off for half a second, on for half a second.
class BlinkingText : public engine::Component {
  public:
    float timer = 0;

    void update() override;

    static void reflect(engine::Reflect<BlinkingText>& r);
};

// Shows the selected weapon's zoom level ("20X" for level 2) and opens the more-games links.
class test : public engine::Component {
  public:
    engine::ObjectRef zoom_level_text;

    void start() override;
    void onlick_more_games();
    void open_more_games1();

    static void reflect(engine::Reflect<test>& r);
};

// The menu lets the pointer go every frame.
class MenuGUI : public engine::Component {
  public:
    engine::PictureRef logo;  // not read

    void update() override;

    static void reflect(engine::Reflect<MenuGUI>& r);
};

}  // namespace game
