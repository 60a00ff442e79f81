#pragma once
// The audio facility of a world: owns the device, and once a frame lets the device keep
// time (begin_frame) and hands changed source settings to sounding voices (end_frame).
//
//   engine::AudioSystem audio(world, engine::AudioSystem::backend_for(headless));
//
// Create it after the world and destroy it before the world. The back end is chosen once:
// Null plays nothing and records every sound (headless runs, tests); OpenAL uses the sound
// card and falls back to Null, with one log line, when there is none; Auto is OpenAL unless
// the environment says SNIPER_AUDIO=null.

#include <memory>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/scene/world.h"

namespace engine {

class AudioSource;

enum class AudioBackend { Auto, OpenAL, Null };

class AudioSystem final : public System {
  public:
    explicit AudioSystem(World& world, AudioBackend backend = AudioBackend::Auto);
    // With a device made by the caller (e.g. an OpenAL loopback device in tests).
    AudioSystem(World& world, std::unique_ptr<AudioDevice> device);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The world's audio system (the newest, if several were made), or nullptr.
    static AudioSystem* of(const World& world);
    // Null for headless runs or when SNIPER_AUDIO=null, else Auto.
    static AudioBackend backend_for(bool headless);

    World& world() const { return world_; }
    AudioDevice& device() { return *device_; }
    const AudioDevice& device() const { return *device_; }
    // The recording device when the null back end is in use, else nullptr.
    NullAudioDevice* null_device();

    // The listener's volume over every sound, 0..1.
    void set_master_volume(float v) { device_->set_master_volume(v); }
    float master_volume() const { return device_->master_volume(); }
    // Holds every sound, and any started meanwhile, until released.
    void set_paused(bool paused) {
        paused_ = paused;
        device_->set_paused(paused_ || suspended_);
    }
    bool paused() const { return paused_; }
    // Holds every sound while the app is away (behind another app on a phone), apart from
    // set_paused: the game's own pause is as it was when the app comes back.
    void set_suspended(bool suspended) {
        suspended_ = suspended;
        device_->set_paused(paused_ || suspended_);
    }
    bool suspended() const { return suspended_; }

    void begin_frame() override;
    void end_frame() override;

    // Who and when, for a sound a component starts now.
    PlayContext context(const Component& c, bool one_shot) const;

  private:
    friend class AudioSource;
    void track(AudioSource& s);
    void untrack(AudioSource& s);

    World& world_;
    std::unique_ptr<AudioDevice> device_;
    std::vector<AudioSource*> active_;  // sources with voices
    bool paused_ = false;
    bool suspended_ = false;
};

// The listener of the current world's audio system (does nothing without one).
struct AudioListener {
    static void set_volume(float v);
    static float volume();
    static void set_pause(bool paused);
    static bool pause();
};

// Lets scene files name the audio components.
void register_audio_types();

}  // namespace engine
