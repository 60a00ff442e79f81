#pragma once
// The golden bullet's helpers: the starter that releases the barrel and muzzle-flash pieces
// and starts the flight, the fire, flight and hit sounds, the trail's tint fader, and the
// bullet camera's flight back to the player.

#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace engine {
class AudioSource;
class MeshRenderer;
}  // namespace engine

namespace game {

class golden_bullet_starter : public engine::Component {
  public:
    static constexpr double kMuzzleLifetime = 1.0;
    static constexpr double kBarrelLifetime = 0.5;

    engine::ObjectRef barrel_obj;
    // The approach path, "start" and "end" in scene files (the names clash with the start
    // hook); unused once released.
    engine::ObjectRef start_point;
    engine::ObjectRef end_point;
    engine::ObjectRef muzzle;
    float speed = 20;
    bool reached = false;

    void on_enable() override;
    void start() override;
    void reached_at_point();

    static void reflect(engine::Reflect<golden_bullet_starter>& r);
};

// Plays only while the bullet sounds are on and the player has not muted the game. The
// audio player leaves the bullet at creation so the hit sound outlives it.
class golden_bullet_sounds : public engine::Component {
  public:
    static constexpr double kPlayerLifetimeAfterHit = 0.5;

    engine::AudioClipPtr bullet_fire_sound;
    engine::AudioClipPtr bullet_moving_sound;
    engine::AudioClipPtr bullet_hit_sound;
    engine::ObjectRef audio_player;  // carries the AudioSource; a child at first

    void awake() override;

    void play_fire_sound();
    void play_moving_sound();
    void play_hit_sound();
    void set_non_repeating();
    void set_repeating();

    static bool sound_allowed();

    static void reflect(engine::Reflect<golden_bullet_sounds>& r);

  private:
    engine::AudioSource* source() const;
    void play(const engine::AudioClipPtr& clip);
};

// On the bullet object, which "fade_out" reaches: once told, the tint alpha of the trail's
// renderer (`trail`, else its own) rises by `fade_speed` a game second until `max_alpha`.
class tint_fader : public engine::Component {
  public:
    engine::ObjectRef trail;
    float fade_speed = 0.7f;
    float max_alpha = 0.5f;
    bool fading = false;

    void update() override;
    void fade_out();

    static void reflect(engine::Reflect<tint_fader>& r);

  private:
    engine::MeshRenderer* renderer();
    engine::MeshRenderer* renderer_ = nullptr;
};

// On the bullet camera: after the kill it keeps looking at the bullet while it exists and
// flies to the player; within 5 units it clears the golden-bullet flag and goes.
class goBack_to_player : public engine::Component {
  public:
    static constexpr float kArriveDistance = 5;

    bool start_going_back = false;
    float speed = 300;
    engine::ObjectRef target_obj;
    engine::ObjectRef player_trans;  // the object tagged "Player"

    void update() override;
    void start_backing(engine::GameObject* target_to_look);

    static void reflect(engine::Reflect<goBack_to_player>& r);

  private:
    void arrive();
};

}  // namespace game
