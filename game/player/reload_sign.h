#pragma once
// The sign in the fire button's place while the weapon in hand works its bolt or reloads: a
// ring round the button that fills as the bolt or the reload runs, and under it "BOLT" or
// "RELOADING". The gun hides its fire, zoom and switch buttons while it reloads and until
// the bolt after it is done; the ring tells the player why, and when they come back. It
// shows only in play (the HUD's mode 0), and an empty rocket launcher, which shows its
// buttons and waits, shows no sign.
//
// It sits on an object of the HUD canvas over the fire button, reads the player's weapon
// holder each frame and only switches and fills the looks it is given.

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace engine {
class Image;
}

namespace game {

class Gun;

class reload_sign : public engine::Component {
  public:
    enum Phase { kNone = 0, kBolt = 1, kReload = 2 };
    // A clip's work is done at this share of it (the gun's own mark).
    static constexpr float kClipDone = 0.9f;

    engine::ObjectRef shown;  // shown while the sign is up (the ring and its captions)
    engine::ObjectRef ring;   // a filled image: the share of the bolt or the reload done
    engine::ObjectRef bolt_caption, reload_caption;

    void late_update() override;

    // What the gun is doing now and how far along, 0 to 1.
    static Phase phase_of(const Gun& gun, float& done);

    // What shows now, for tests and tools.
    Phase showing() const { return phase_; }
    float fill() const { return fill_; }

    static void reflect(engine::Reflect<reload_sign>& r);

  private:
    void show(Phase phase, float done);

    engine::ObjectRef player_, hud_;
    engine::Image* ring_image_ = nullptr;
    bool found_ring_ = false;
    Phase phase_ = kNone;
    float fill_ = 0;
};

}  // namespace game
