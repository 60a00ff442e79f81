#pragma once
// The close-kill effect: when an enemy gets to the player, the view turns to face it, the
// game slows to a fifth, a fade plays over the screen and, once it has run, the enemy is
// told to kill the player and the player's gun is put away.
//
// Nothing in a level starts it yet, and it leaves the time scale and the look control as it
// set them: whoever starts it owns the restoring.

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace engine {
class Animation;
}

namespace game {

// A screen fade whose progress `incrementStep` runs from 0 to 1 in 1 / `speed` game
// seconds once its object is shown.
class curve_fadeout_image : public engine::Component {
  public:
    float speed = 1;
    float incrementStep = 0;

    void on_enable() override { incrementStep = 0; }
    void update() override;

    static void reflect(engine::Reflect<curve_fadeout_image>& r);
};

class enemy_effect_controller : public engine::Component {
  public:
    static constexpr float kEffectTimeScale = 0.2f;

    engine::ObjectRef fade_in_object;
    engine::ObjectRef player_obj;               // tagged "Player", found at start-up
    engine::Component* touch_script = nullptr;  // the player's look control
    curve_fadeout_image* fade_inout_script = nullptr;
    engine::Animation* enemy_anim = nullptr;

    void start() override;
    void update() override;

    // With the enemy whose animation plays the kill.
    void start_the_effect(engine::GameObject* enemy);
    bool effect_running() const { return waiting_; }

    static void reflect(engine::Reflect<enemy_effect_controller>& r);

  private:
    void find_player();
    engine::ObjectRef enemy_;
    bool waiting_ = false;
};

}  // namespace game
