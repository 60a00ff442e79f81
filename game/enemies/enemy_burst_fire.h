#pragma once
// The navigating soldier's gun. Its bursts are animator states: each pass through a state
// tagged "firing_stand_tag" fires a short burst (3 shots 0.15 s apart) from
// `bullet_fire_pos`, each aimed at the main camera with a random offset of whole units in
// [-5, 4] across and up, every 5th shot of the soldier at the player's position. The muzzle
// flash shows for 0.05 s per shot and "play_fire_sound" goes to the object tagged
// "interactive_sound".
//
// It holds its fire during the golden-bullet flight, once the soldier is dead and once the
// level has ended.

#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/object_ref.h"

namespace engine {
class Animator;
}

namespace game {

class enemy_damage;

class enemy_burst_fire : public engine::Component {
  public:
    static constexpr int kSpread = 5;      // aim offsets are whole units in [-kSpread, kSpread)
    static constexpr int kAimedEvery = 5;  // every 5th shot goes at the player's position
    static constexpr float kMuzzleTime = 0.05f;

    engine::TemplateRef bullet;
    engine::ObjectRef bullet_fire_pos;
    engine::ObjectRef muzzle;  // shown briefly per shot
    int bullet_count = 0;      // shots fired by this soldier
    int shots_per_burst = 3;
    float shot_interval = 0.15f;

    void start() override;
    void update() override;

    static void reflect(engine::Reflect<enemy_burst_fire>& r);

  private:
    void fire_one();
    void show_muzzle(bool on);

    engine::Animator* anim_ = nullptr;
    enemy_damage* damage_ = nullptr;
    engine::ObjectRef player_;
    bool in_burst_ = false;
    float last_normalized_ = 0;
    int shots_this_pass_ = 0;
    float next_shot_in_ = 0;
    float muzzle_left_ = 0;
    bool reported_ = false;
};

}  // namespace game
