#pragma once
// One-shot placements run at start: a helicopter part set upright (heli_static_movement),
// turned as the object tagged "lookingpos" is (heli_to_look), turned to face the object
// tagged "look" (lookat), and something the player rides put aboard the helicopter tagged
// "player_heli" (go_into_heli). A tagged object that is missing is logged and the placement
// skipped.

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class heli_static_movement : public engine::Component {
  public:
    engine::ObjectRef trans;
    static void reflect(engine::Reflect<heli_static_movement>& r);
    void start() override;
};

class heli_to_look : public engine::Component {
  public:
    engine::ObjectRef start_pos;
    static void reflect(engine::Reflect<heli_to_look>& r);
    void start() override;
};

class lookat : public engine::Component {
  public:
    engine::ObjectRef look;
    static void reflect(engine::Reflect<lookat>& r);
    void start() override;
};

class go_into_heli : public engine::Component {
  public:
    // Set on the player, who carries it on every level while only a level with a ride has
    // the helicopter: there a missing one is logged once a run, not at every level.
    bool optional = false;
    static void reflect(engine::Reflect<go_into_heli>& r);
    void start() override;

  private:
    static inline bool told_no_ride_ = false;
};

}  // namespace game

namespace game {

// Turns its object about its own up axis (a main rotor) or, with `axis` 0, its right axis
// (a tail rotor), at `degrees_per_second`.
class heli_rotor : public engine::Component {
  public:
    float degrees_per_second = 900;
    int axis = 1;
    static void reflect(engine::Reflect<heli_rotor>& r);
    void update() override;
};

}  // namespace game
