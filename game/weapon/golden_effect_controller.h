#pragma once
// The golden bullet: the shot on the last soldier plays as a slow-motion bullet with a
// following camera. The gun creates the bullet object and hands it the hit point
// ("set_final_target") and the object hit ("set_final_gb"); from then on this component
// slows the game, freezes the enemies, flies the bullet, delivers a certain kill and hands
// the camera back (goBack_to_player flies it home and clears the flag).
//
// `is_golden_bullet` is read across the game: while it is set, soldiers and fleeing
// targets hold still. `golden_bullet_setter` clears it when a level starts.

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace engine {
class Animation;
}

namespace game {

class golden_effect_controller : public engine::Component {
  public:
    static inline bool is_golden_bullet = false;

    static constexpr float kStartTimeScale = 0.5f;
    static constexpr float kSlowestTimeScale = 0.1f;
    static constexpr float kKillDamage = 10000;
    static constexpr float kFlightDivisor = 14.5f;  // clip length / this = flight seconds
    static constexpr float kCamAnimSpeed = 2.5f;
    static constexpr const char* kCamClip = "cam_anim1";

    engine::ObjectRef cam_object;
    float speed_of_bullet = 200;
    engine::Vec3 final_target;
    engine::ObjectRef final_gb;
    float bullet_damage_value = 10;
    bool start_movement = false;
    engine::ObjectRef zoom_panel;
    engine::Animation* cam_anim = nullptr;
    float speed_lerper = 0;
    float time_of_lerper = 0.25f;
    engine::Vec3 start_position;

    void awake() override;
    void start() override;
    void update() override;

    void set_final_target(engine::Vec3 target_to_set);
    void set_final_gb(engine::GameObject* gb_to_set);
    void start_moving();
    void stop_all_enemies();
    void start_cam_animation();
    void manipulate_final_effect();
    void stop_cam_nullparent();

    static void reflect(engine::Reflect<golden_effect_controller>& r);

  private:
    engine::Animation* camera_animation();
    bool finished_ = false;
};

// Clears the golden-bullet flag when a level starts, so an interrupted camera return
// cannot leave the next level frozen.
class golden_bullet_setter : public engine::Component {
  public:
    void awake() override { golden_effect_controller::is_golden_bullet = false; }

    static void reflect(engine::Reflect<golden_bullet_setter>& r);
};

// The bullet settings the golden bullet and its sounds follow, read from the scene's
// bullet_manager when there is one (sound on and a damage capacity of 100 otherwise).
bool bullet_sound_on();
float bullet_damage_capacity();

}  // namespace game
