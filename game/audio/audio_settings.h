#pragma once
// The audio settings every sound component consults: the process-wide mute flags and the
// last volumes applied (`GameManager1`), and `AudioPause`, which gives the audio source it
// sits on the stored sound or music volume ("sound_value", "music_value").

#include "platform/scene/component.h"

namespace engine {
class AudioSource;
class World;
}  // namespace engine

namespace game {

// One set of flags for the process. The component reads the mute preferences when its
// object is created; the mute switches change the flags afterwards.
class GameManager1 : public engine::Component {
  public:
    static inline bool isMusicMute = false;  // "Music" reads "yes"
    static inline bool isSoundMute = false;  // "Sound" reads "yes": every cue is silent
    static inline float sound_volume = 0;
    static inline float music_volume = 0;
    // The main menu opens straight on level selection when this is set.
    static inline bool make_weapon_selection = false;

    // Reads both flags from the preferences.
    static void read_mute_flags();

    void awake() override;

    static void reflect(engine::Reflect<GameManager1>& r);
};

class AudioPause : public engine::Component {
  public:
    bool isMusic = false;  // false: a sound-effect source; true: the music

    void awake() override;
    void start() override;
    // After a switch changed the stored value. A sound source then plays at full volume
    // or is muted; a music source takes the stored value as at start.
    void update_value();

    static void reflect(engine::Reflect<AudioPause>& r);

  private:
    void apply_stored_volume();
    engine::AudioSource* source() const;
};

// Every AudioPause of the world takes the stored value again (after a switch).
void update_audio_pauses(engine::World& world);

}  // namespace game
