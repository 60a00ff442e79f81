#pragma once
// The gun on an enemy vehicle (the humvee's gun and the like). Once the player is within
// `min_distance` of the vehicle, or once the vehicle says "start_firing", it fires for good at
// a fixed rate at the point where the player stood when the gun started up, a few units off
// at random. A gun with rockets switches between modes: one rocket, or 50 bullets, between
// fair coin tosses. It neither aims nor fires while the HUD is not in play (`Mode` != 0).

#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/math.h"
#include "platform/scene/object_ref.h"

namespace game {

class InGameGUI;

class enemy_weapon_controller : public engine::Component {
  public:
    static constexpr int kRangeCheckFrames = 5;
    static constexpr float kRocketFireRate = 3;
    static constexpr int kRocketsPerToss = 1;
    static constexpr int kBulletsPerToss = 50;
    // The aim is off by a whole number of units in [0, kAimSpread) on x and y.
    static constexpr int kAimSpread = 4;

    engine::ObjectRef player;  // the object tagged "Player"
    engine::Vec3 player_pos;   // where the player stood at start-up; all aiming uses it
    bool can_fire = false;
    int counter = 0;
    float fire_rate = 0.04f;  // seconds between shots in the current mode
    float simple_fire_rate = 0.04f;
    float rocket_fire_rate = kRocketFireRate;
    double next_fire_time = 0;  // time of the last shot
    bool fire_rocket_on = false;
    int number_of_fire = 0;
    float min_distance = 100;
    engine::TemplateRef bullet;
    engine::TemplateRef rocket;
    engine::ObjectRef bullet_pos;  // the muzzle point
    bool has_rocket = false;

    void start() override;
    void update() override;

    // Sent by the vehicle when it stops.
    void start_firing();

    // The HUD component of the object tagged "ingamegui"; nullptr when there is none.
    InGameGUI* gui_script() const;

    static void reflect(engine::Reflect<enemy_weapon_controller>& r);

  private:
    void shoot();
    void can_fire_change(int limit);
    void set_mode(bool rockets);

    engine::ObjectRef gui_obj_;
    bool have_player_ = false;
};

}  // namespace game
