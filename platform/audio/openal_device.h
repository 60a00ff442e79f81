#pragma once
// The OpenAL Soft back end. Sounds are flat (no 3D placement): every voice is a source
// relative to the listener at its position, so a stereo clip keeps its channels and a mono
// clip sounds centred. Clips in memory are uploaded to OpenAL buffers on first play and kept
// while the clip lives. A streamed clip (music) is decoded as it plays: each voice playing
// one keeps kStreamBuffers short buffers queued on its source and refills the ones the
// source has finished at every update (once a frame), going round to the start for a loop.
// A stream found damaged part-way plays what decoded cleanly, then stops, with one logged
// line.

#include <memory>
#include <string>

#include "platform/audio/audio_device.h"

namespace engine {

class OpenALAudioDevice final : public AudioDevice {
  public:
    static constexpr int kStreamBuffers = 4;
    static constexpr float kStreamBufferSeconds = 0.25f;

    struct StreamStats {
        std::uint64_t buffers_queued = 0;  // every buffer handed to a source, first ones too
        std::uint64_t underruns = 0;       // a source ran dry before its next buffer came
        std::uint64_t failures = 0;        // streams stopped because they were damaged
    };

    // The default output device; nullptr (with `error`) when none opens, e.g. on a machine
    // without a sound card.
    static std::unique_ptr<OpenALAudioDevice> open(std::string& error);
    // A device that renders into memory instead of a sound card (ALC_SOFT_loopback):
    // stereo float samples at `sample_rate`, produced by render().
    static std::unique_ptr<OpenALAudioDevice> open_loopback(int sample_rate, std::string& error);
    ~OpenALAudioDevice() override;

    std::string_view name() const override { return "openal"; }
    // The output's own name as OpenAL reports it.
    const std::string& device_name() const;
    bool is_loopback() const;
    // Loopback only: mixes `frames` stereo frames (2 floats each) into `out`.
    void render(float* out, int frames);
    // Uploaded clip buffers currently kept.
    std::size_t buffer_count() const;
    const StreamStats& stream_stats() const;

  protected:
    bool start_voice(int slot, float start_time, bool held) override;
    void stop_voice(int slot) override;
    void apply_settings(int slot) override;
    void hold_voice(int slot, bool held) override;
    bool poll_voice(int slot, float dt) override;
    float voice_time(int slot) const override;
    void seek_voice(int slot, float seconds) override;
    void apply_master_volume() override;

  private:
    struct Impl;
    explicit OpenALAudioDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
