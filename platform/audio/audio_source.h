#pragma once
// A sound emitter on a scene object: one main clip (play, stop, pause, loop) plus any
// number of overlapping one-shots. Volume, pitch, loop and mute may be changed at any time;
// the audio system applies changes to sounding voices at the end of the frame. is_playing()
// covers the main clip and the one-shots alike, and is false while paused.
//
// Needs an AudioSystem in the world; without one every play is silent (logged once).

#include <array>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/scene/component.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
  public:
    // Overlapping one-shots per source; one more replaces the oldest.
    static constexpr int kMaxOneShots = 16;

    AudioClipPtr clip;
    float volume = 1;  // 0..1
    float pitch = 1;   // playback speed (AudioDevice::kMinPitch..kMaxPitch)
    bool loop = false;
    bool mute = false;          // silent, but keeps playing and keeps time
    bool play_on_awake = true;  // plays `clip` whenever the source becomes enabled

    // Starts `clip` from the beginning (restarting it if it plays).
    void play();
    // Stops the main clip and every one-shot.
    void stop();
    void pause();
    void unpause();
    bool is_paused() const { return paused_; }
    bool is_playing() const;
    // Plays `c` once over whatever is sounding, at volume × volume_scale.
    void play_one_shot(const AudioClipPtr& c, float volume_scale = 1);
    // Seconds into the main clip (0 when it is not playing).
    float time() const;
    void set_time(float seconds);

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

    static void reflect(Reflect<AudioSource>& r);

  private:
    friend class AudioSystem;
    struct OneShot {
        VoiceId id = 0;
        float scale = 1;
    };

    AudioDevice* device() const;
    AudioSystem* system(bool warn) const;
    VoiceSettings settings(float scale, bool looping) const;
    void track();
    // Called by the system: pushes changed settings to the voices.
    void sync(AudioDevice& d);
    // Called by the system: forgets ended voices; false when none remain.
    bool reap(AudioDevice& d);
    // Called by the system as it goes away.
    void detach();

    AudioSystem* system_ = nullptr;  // while tracked
    int tracked_slot_ = -1;
    VoiceId main_ = 0;
    std::array<OneShot, kMaxOneShots> shots_{};
    int shot_count_ = 0;
    VoiceSettings pushed_{};  // what the voices were last given (scale 1)
    bool paused_ = false;
};

}  // namespace engine
