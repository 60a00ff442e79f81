#pragma once
// Short-lived camera-facing effects: a muzzle flash, a blood spray, smoke, an explosion.
// Each is one quad that grows and fades over its lifetime (game time, so slow motion
// slows it), drawn as a soft puff of its colour or with a picture. When its time is up it
// removes its object (or switches itself off, or starts again when looping).

#include <string>

#include "platform/render/canvas.h"
#include "platform/scene/component.h"

namespace engine {

enum class BillboardKind { Custom, MuzzleFlash, Blood, Smoke, Explosion };

// How an effect looks over its life.
struct BillboardLook {
    Color color = Color::white();
    float start_size = 1;
    float end_size = 2;
    float lifetime = 1;
    float fade_in = 0.1f;   // share of the lifetime spent fading in
    bool additive = false;  // adds light (flashes, fire) instead of covering (smoke, blood)
    Vec3 velocity;          // drift in world units per second
};

class BillboardEffect : public Component {
  public:
    BillboardKind kind = BillboardKind::Custom;
    // Custom effects use these as they stand; the other kinds use their own look, scaled
    // by `size` and tinted by `tint`.
    Color color = Color::white();
    float start_size = 1;
    float end_size = 2;
    float lifetime = 1;
    float fade_in = 0.1f;
    bool additive = false;
    Vec3 velocity;
    float size = 1;
    Color tint = Color::white();
    std::string texture;                    // picture name; empty: a soft round puff
    const Texture* main_texture = nullptr;  // set in code; wins over `texture`
    bool loop = false;
    bool destroy_when_done = true;  // else it only switches itself off

    static void reflect(Reflect<BillboardEffect>& r);
    // An effect of `kind` on a new object at `position`.
    static BillboardEffect& spawn(World& world, BillboardKind kind, Vec3 position, float size = 1);
    static BillboardLook preset(BillboardKind kind);

    void start() override;
    void update() override;
    // From the beginning again (message "play").
    void play();

    BillboardLook look() const;
    float age() const { return age_; }
    float progress() const;  // 0..1 over the lifetime
    float current_size() const;
    Color current_color() const;  // alpha follows the fade
    Vec3 current_position() const;
    float spin() const { return spin_; }  // radians the quad is turned on screen

  private:
    float age_ = 0;
    float spin_ = 0;
};

}  // namespace engine
