// The OpenAL Soft back end: a real device with the "null" driver (which outputs nothing),
// and a loopback device that mixes into memory so the levels can be checked.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/openal_device.h"
#include "platform/scene/log.h"
#include "sound_files.h"

namespace audiotest {
namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::AudioSystem;
using engine::Log;
using engine::OpenALAudioDevice;

constexpr float kStep = 1.0f / 60.0f;

class OpenAL : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Read by OpenAL Soft when it first starts, so before any device in this process.
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    void SetUp() override {
        engine::register_audio_types();
        Log::clear();
    }
    AudioSource& source() {
        auto* s = world.create("speaker").add_component<AudioSource>();
        s->play_on_awake = false;
        return *s;
    }
    engine::World world;
};

TEST_F(OpenAL, OpensARealDeviceAndPlaysAClip) {
    AudioSystem audio(world, engine::AudioBackend::OpenAL);
    if (audio.device().name() != "openal") GTEST_SKIP() << "no OpenAL device opens here";
    EXPECT_TRUE(Log::contains("audio: playing through OpenAL"));
    EXPECT_GT(audio.device().voice_count(), 8);

    AudioSource& s = source();
    s.clip = AudioClip::from_samples("blip", 1, 22050, tone(1, 22050, 0.05));
    s.volume = 0.7f;
    s.play();
    s.play_one_shot(s.clip, 0.5f);
    world.step(kStep);
    EXPECT_TRUE(s.is_playing());

    // The driver mixes in real time: after the clip's length in real time it has ended.
    for (int i = 0; i < 100 && s.is_playing(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        world.step(kStep);
    }
    EXPECT_FALSE(s.is_playing());

    s.loop = true;
    s.play();
    audio.set_paused(true);
    audio.set_master_volume(0.5f);
    world.step(kStep);
    audio.set_paused(false);
    s.stop();
    world.step(kStep);
    EXPECT_FALSE(s.is_playing());
    EXPECT_FALSE(Log::contains("audio: OpenAL"));  // no OpenAL call failed
}

// The loudest sample of the next `frames` stereo frames the device mixes.
float peak(OpenALAudioDevice& dev, int frames) {
    std::vector<float> buf(static_cast<std::size_t>(frames) * 2);
    dev.render(buf.data(), frames);
    float p = 0;
    for (float v : buf)
        p = std::max(p, std::abs(v));
    return p;
}

TEST_F(OpenAL, LoopbackMixesAtTheSourcesAndListenersVolume) {
    std::string error;
    auto owned = OpenALAudioDevice::open_loopback(48000, error);
    if (!owned) GTEST_SKIP() << error;
    OpenALAudioDevice& dev = *owned;
    AudioSystem audio(world, std::move(owned));
    AudioSource& s = source();
    s.clip = AudioClip::from_samples("hum", 1, 48000, tone(1, 48000, 0.5, 1000, 0.5));
    s.loop = true;
    s.play();
    world.step(kStep);

    // Each change is settled over the first block (OpenAL ramps gains), measured over the
    // second.
    auto level = [&] {
        world.step(kStep);
        peak(dev, 1024);
        return peak(dev, 1024);
    };
    const float full = level();
    ASSERT_GT(full, 0.1f);
    s.volume = 0.5f;
    EXPECT_NEAR(level() / full, 0.5f, 0.05f);
    s.mute = true;
    EXPECT_LT(level(), 1e-4f);
    EXPECT_TRUE(s.is_playing());
    s.mute = false;
    s.volume = 1;
    audio.set_master_volume(0.25f);
    EXPECT_NEAR(level() / full, 0.25f, 0.05f);
    audio.set_master_volume(1);
    audio.set_paused(true);
    EXPECT_LT(level(), 1e-4f);
    audio.set_paused(false);
    EXPECT_NEAR(level() / full, 1.0f, 0.05f);

    // Once: the clip ends after its length in mixed samples, and is seen to end.
    s.loop = false;
    s.play();
    world.step(kStep);
    EXPECT_TRUE(s.is_playing());
    EXPECT_GT(peak(dev, 12000), 0.1f);
    EXPECT_NEAR(s.time(), 0.25f, 0.01f);
    world.step(kStep);
    EXPECT_TRUE(s.is_playing());
    peak(dev, 13000);
    world.step(kStep);
    EXPECT_FALSE(s.is_playing());
    EXPECT_LT(peak(dev, 1024), 1e-4f);

    // Clips are uploaded once and freed once nothing uses them.
    s.play();
    s.play_one_shot(s.clip);
    EXPECT_EQ(dev.buffer_count(), 1u);
    s.stop();
    s.clip.reset();
    s.play_one_shot(AudioClip::from_samples("other", 1, 8000, tone(1, 8000, 0.1)));
    EXPECT_EQ(dev.buffer_count(), 1u);
    EXPECT_FALSE(Log::contains("audio: OpenAL"));
}

}  // namespace
}  // namespace audiotest
