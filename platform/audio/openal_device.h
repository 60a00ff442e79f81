#pragma once
// The OpenAL Soft back end. Sounds are flat (no 3D placement): every voice is a source
// relative to the listener at its position, so a stereo clip keeps its channels and a mono
// clip sounds centred. Clips are uploaded to OpenAL buffers on first play and kept while
// the clip lives.

#include <memory>
#include <string>

#include "platform/audio/audio_device.h"

namespace engine {

class OpenALAudioDevice final : public AudioDevice {
  public:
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
