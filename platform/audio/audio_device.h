#pragma once
// Where sounds go. A device plays clips on a fixed pool of voices; the voice bookkeeping
// (handles, pause, pause-all, master volume, stealing when the pool is full, finished
// voices) is shared here so both back ends behave alike, and each back end supplies only the
// low-level start/stop/poll. Back ends: OpenAL Soft (openal_device.h) and the null device
// below, which plays nothing, keeps time with the frame's unscaled delta time and records
// every sound started so tests and headless runs can check what played.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/scene/object_ref.h"

namespace engine {

// A playing sound: slot index and generation, 0 for none. Stale handles are ignored.
using VoiceId = std::uint32_t;

struct VoiceSettings {
    float volume = 1;  // 0..1
    float pitch = 1;   // playback speed, 1 = as recorded
    bool loop = false;
    bool muted = false;  // silent, but keeps playing and keeps its time
    bool operator==(const VoiceSettings&) const = default;
};

// Who started a sound and when (for the null device's record).
struct PlayContext {
    ObjectRef source;
    bool one_shot = false;
    double game_time = 0;
    std::uint64_t frame = 0;
};

class AudioDevice {
  public:
    static constexpr int kMaxVoices = 64;
    // Settings are clamped to volume 0..1 and pitch kMinPitch..kMaxPitch.
    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 3.0f;

    virtual ~AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    virtual std::string_view name() const = 0;

    // Starts `clip` from `start_time` seconds. 0 when nothing was started (no clip, an empty
    // clip, or every voice busy with a looping sound).
    VoiceId play(const AudioClipPtr& clip, const VoiceSettings& settings, const PlayContext& ctx,
                 float start_time = 0);
    void set_settings(VoiceId v, const VoiceSettings& settings);
    void stop(VoiceId v);
    void set_voice_paused(VoiceId v, bool paused);
    // True from play until the sound ends or is stopped, and while the whole device is
    // paused; false while the voice itself is paused.
    bool is_playing(VoiceId v) const;
    // Playing or paused (not yet finished or stopped).
    bool is_alive(VoiceId v) const;
    // Seconds into the clip (0 for a finished voice).
    float time(VoiceId v) const;
    void seek(VoiceId v, float seconds);
    const AudioClipPtr* clip(VoiceId v) const;
    // The voice's settings as the back end has them (after clamping), or nullptr.
    const VoiceSettings* settings(VoiceId v) const;

    void set_master_volume(float v);
    float master_volume() const { return master_volume_; }
    // Holds every voice (and any started meanwhile) until released.
    void set_paused(bool paused);
    bool paused() const { return paused_all_; }

    // Once a frame, with the frame's unscaled seconds: frees the voices that have ended.
    void update(float unscaled_dt);

    int voice_count() const { return static_cast<int>(voices_.size()); }
    int active_voices() const;
    // A voice is playing this clip (by clip name).
    bool is_clip_playing(std::string_view clip_name) const;

  protected:
    struct Voice {
        AudioClipPtr clip;
        VoiceSettings settings;
        std::uint32_t generation = 1;
        std::uint64_t order = 0;  // start order, for stealing the oldest
        bool used = false;
        bool paused = false;  // by the voice itself
    };

    AudioDevice() = default;
    void init_voices(int count);
    const Voice& voice(int slot) const { return voices_[static_cast<std::size_t>(slot)]; }
    VoiceId id_of(int slot) const;

    // Back-end hooks, by slot. start_voice begins held (not sounding) when `held`.
    virtual bool start_voice(int slot, float start_time, bool held) = 0;
    virtual void stop_voice(int slot) = 0;
    virtual void apply_settings(int slot) = 0;
    virtual void hold_voice(int slot, bool held) = 0;
    // Advances a sounding voice by `dt`; false once it has ended.
    virtual bool poll_voice(int slot, float dt) = 0;
    virtual float voice_time(int slot) const = 0;
    virtual void seek_voice(int slot, float seconds) = 0;
    virtual void apply_master_volume() = 0;
    virtual void on_started(int /*slot*/, const PlayContext& /*ctx*/, float /*start_time*/) {}

  private:
    int slot_of(VoiceId v) const;
    void release(int slot);
    int pick_slot();

    std::vector<Voice> voices_;
    std::uint64_t next_order_ = 1;
    float master_volume_ = 1;
    bool paused_all_ = false;
    bool warned_full_ = false;
};

// One sound the null device started.
struct PlayRecord {
    std::string clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool muted = false;
    bool one_shot = false;
    float start_time = 0;
    double game_time = 0;
    std::uint64_t frame = 0;
    ObjectRef source;
    VoiceId voice = 0;  // to ask the device about it while it lasts
};

class NullAudioDevice final : public AudioDevice {
  public:
    // The newest records are kept; older ones drop off past this many.
    static constexpr std::size_t kMaxRecords = 4096;

    NullAudioDevice();
    std::string_view name() const override { return "null"; }

    const std::vector<PlayRecord>& records() const { return records_; }
    void clear_records() { records_.clear(); }
    // How many recorded plays used this clip.
    std::size_t count(std::string_view clip_name) const;
    // The newest record of this clip (any clip when empty), or nullptr.
    const PlayRecord* last(std::string_view clip_name = {}) const;

  protected:
    bool start_voice(int slot, float start_time, bool held) override;
    void stop_voice(int slot) override;
    void apply_settings(int) override {}
    void hold_voice(int, bool) override {}
    bool poll_voice(int slot, float dt) override;
    float voice_time(int slot) const override;
    void seek_voice(int slot, float seconds) override;
    void apply_master_volume() override {}
    void on_started(int slot, const PlayContext& ctx, float start_time) override;

  private:
    std::vector<double> position_;  // seconds into the clip, by slot
    std::vector<PlayRecord> records_;
};

}  // namespace engine
