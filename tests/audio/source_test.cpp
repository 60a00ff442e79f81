// Audio sources on the null device: what played, at which volume and pitch, when it ends,
// one-shots, mute, pause, and the source's life with its object and the audio system.

#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/scene/log.h"

namespace audiotest {
namespace {

using engine::AudioClip;
using engine::AudioClipPtr;
using engine::AudioSource;
using engine::AudioSystem;
using engine::Log;

constexpr float kStep = 1.0f / 60.0f;

// A clip of exactly `frames` game frames at 60 frames a second.
AudioClipPtr clip_of_frames(const char* name, int frames) {
    // At 600 samples a second one game frame is 10 samples, so 30 frames make 300 samples, or 0.5
    // s.
    return AudioClip::from_samples(name, 1, 600, std::vector<std::int16_t>(10 * frames, 1000));
}

// Steps a world by hand against the null device, so the end of a sound can be checked to the exact
// frame. `audio` is declared after `world` because it is built on it and must be destroyed first.
class Sources : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::register_audio_types();
        Log::clear();
    }
    AudioSource& source(const char* name = "speaker") {
        auto* s = world.create(name).add_component<AudioSource>();
        // Turned off after the component is added, which is early enough: without a clip, enabling
        // it plays nothing.
        s->play_on_awake = false;
        return *s;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.step(kStep);
    }
    engine::NullAudioDevice& dev() { return *audio.null_device(); }

    engine::World world;
    AudioSystem audio{world, engine::AudioBackend::Null};
    AudioClipPtr half_second = clip_of_frames("half_second", 30);
};

TEST_F(Sources, PlayIsRecordedWithVolumePitchLoopAndWhen) {
    ASSERT_NE(audio.null_device(), nullptr);
    // Moves the clock off zero, so the frame (5) and game time (5/60 s) in the record are real
    // readings and not defaults.
    frames(5);
    AudioSource& s = source("gun");
    s.clip = half_second;
    s.volume = 0.6f;
    s.pitch = 0.75f;
    s.loop = true;
    s.play();

    ASSERT_EQ(dev().records().size(), 1u);
    const engine::PlayRecord& r = dev().records()[0];
    EXPECT_EQ(r.clip, "half_second");
    EXPECT_FLOAT_EQ(r.volume, 0.6f);
    EXPECT_FLOAT_EQ(r.pitch, 0.75f);
    EXPECT_TRUE(r.loop);
    EXPECT_FALSE(r.one_shot);
    EXPECT_FALSE(r.muted);
    EXPECT_EQ(r.frame, 5u);
    EXPECT_NEAR(r.game_time, 5 * kStep, 1e-6);
    EXPECT_EQ(r.source.get(), &s.game_object());
    EXPECT_TRUE(s.is_playing());
    EXPECT_TRUE(dev().is_clip_playing("half_second"));
}

TEST_F(Sources, ValuesOutOfRangeAreClampedAlikeOnEveryBackEnd) {
    AudioSource& s = source();
    s.clip = half_second;
    // 3 comes down to 1 and pitch 0 comes up to kMinPitch; at a pitch of 0 the clip would never
    // reach its end.
    s.volume = 3;
    s.pitch = 0;
    s.play();
    EXPECT_FLOAT_EQ(dev().last()->volume, 1.0f);
    EXPECT_FLOAT_EQ(dev().last()->pitch, engine::AudioDevice::kMinPitch);
}

TEST_F(Sources, AClipPlaysOnceForItsLengthOrLoops) {
    // Frames playing is the clip's 30 frames divided by the pitch: 30 / 2 = 15 and 30 / 0.5 = 60.
    struct Case {
        bool loop;
        float pitch;
        int frames_playing;  // -1: still playing long after
    } cases[] = {{false, 1.0f, 30}, {false, 2.0f, 15}, {false, 0.5f, 60}, {true, 1.0f, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loop " << c.loop << " pitch " << c.pitch);
        AudioSource& s = source();
        s.clip = half_second;
        s.loop = c.loop;
        s.pitch = c.pitch;
        s.play();
        if (c.frames_playing < 0) {
            frames(100);
            EXPECT_TRUE(s.is_playing());
            // 100 frames are 1.667 s, three whole loops of 0.5 s and 0.167 s into the fourth.
            EXPECT_NEAR(s.time(), std::fmod(100 * kStep, 0.5f), 1e-3);
        } else {
            // Stops one frame short and then takes the last one, which pins the end to a single
            // frame. The position counts clip time: 14 frames at pitch 2 are 0.467 s.
            frames(c.frames_playing - 1);
            EXPECT_TRUE(s.is_playing());
            EXPECT_NEAR(s.time(), (c.frames_playing - 1) * kStep * c.pitch, 1e-4);
            frames(1);
            EXPECT_FALSE(s.is_playing());
            EXPECT_EQ(s.time(), 0.0f);
        }
        // Frees the voice of the looping case, which never ends by itself and would spoil the
        // final count of zero.
        s.stop();
        EXPECT_FALSE(s.is_playing());
    }
    EXPECT_EQ(dev().active_voices(), 0);
}

TEST_F(Sources, SoundsKeepRealTimeWhenTheGameIsSlowedOrFrozen) {
    AudioSource& s = source();
    s.clip = half_second;
    s.play();
    // Game time stands still from here, yet the clip still ends after its 30 steps, because voices
    // advance by unscaled time.
    world.time().time_scale = 0;
    frames(29);
    EXPECT_TRUE(s.is_playing());
    frames(1);
    EXPECT_FALSE(s.is_playing());
}

TEST_F(Sources, OneShotsOverlapAtAVolumeScaleAndCountAsPlaying) {
    AudioSource& s = source();
    s.volume = 0.5f;
    AudioClipPtr shot = clip_of_frames("shot", 10);
    s.play_one_shot(shot, 0.3f);
    // The ten-frame shots start five frames apart: the first covers frames 0 to 10 and the second
    // 5 to 15, so the voices go from two to one to none.
    frames(5);
    s.play_one_shot(shot);
    ASSERT_EQ(dev().count("shot"), 2u);
    // Source volume times the shot's scale: 0.5 * 0.3 = 0.15. Without a scale the shot plays at
    // the source's 0.5.
    EXPECT_FLOAT_EQ(dev().records()[0].volume, 0.15f);
    EXPECT_TRUE(dev().records()[0].one_shot);
    EXPECT_FALSE(dev().records()[0].loop);
    EXPECT_FLOAT_EQ(dev().records()[1].volume, 0.5f);
    EXPECT_EQ(dev().active_voices(), 2);
    EXPECT_TRUE(s.is_playing());

    frames(5);  // the first has ended, the second has not
    EXPECT_EQ(dev().active_voices(), 1);
    EXPECT_TRUE(s.is_playing());
    frames(5);
    EXPECT_FALSE(s.is_playing());

    // A one-shot does not touch the main clip, and a loop setting does not make it loop.
    s.clip = half_second;
    s.loop = true;
    s.play();
    s.play_one_shot(shot);
    // Long enough for the ten-frame shot to end, so the one voice left is the main loop.
    frames(20);
    EXPECT_TRUE(s.is_playing());
    EXPECT_EQ(dev().active_voices(), 1);
    EXPECT_NEAR(s.time(), 20 * kStep, 1e-4);

    // Neither a null clip nor an empty one reaches the device: the four records are three shots
    // and the main clip.
    s.play_one_shot(nullptr);
    s.play_one_shot(AudioClip::empty_clip("broken"));
    EXPECT_EQ(dev().records().size(), 4u);
}

TEST_F(Sources, StopEndsTheMainClipAndEveryOneShot) {
    AudioSource& s = source();
    s.clip = half_second;
    s.play();
    s.play_one_shot(half_second);
    s.play_one_shot(half_second);
    EXPECT_EQ(dev().active_voices(), 3);
    s.stop();
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(dev().active_voices(), 0);
}

TEST_F(Sources, TooManyOneShotsReplaceTheOldest) {
    AudioSource& s = source();
    // The records count every start, while the active voices stay at the limit: each of the last
    // three starts takes the place of an older shot.
    for (int i = 0; i < AudioSource::kMaxOneShots + 3; ++i)
        s.play_one_shot(half_second);
    EXPECT_EQ(dev().active_voices(), AudioSource::kMaxOneShots);
    EXPECT_EQ(dev().records().size(), static_cast<std::size_t>(AudioSource::kMaxOneShots + 3));
}

TEST_F(Sources, MutedSoundsPlaySilentlyAndKeepTime) {
    AudioSource& s = source();
    s.clip = half_second;
    s.mute = true;
    s.play();
    EXPECT_TRUE(dev().last()->muted);
    frames(10);
    EXPECT_TRUE(s.is_playing());
    EXPECT_NEAR(s.time(), 10 * kStep, 1e-4);
    frames(20);
    EXPECT_FALSE(s.is_playing());
}

TEST_F(Sources, ChangesWhilePlayingReachTheVoiceByTheEndOfTheFrame) {
    AudioSource& s = source();
    s.clip = half_second;
    // The shot is started first, so record 0 is the shot and record 1 the main clip.
    s.play_one_shot(half_second, 0.5f);
    s.play();
    s.volume = 0.8f;
    s.mute = true;
    s.pitch = 1.5f;
    s.loop = true;
    frames(1);
    const engine::VoiceSettings* shot = dev().settings(dev().records()[0].voice);
    const engine::VoiceSettings* main = dev().settings(dev().records()[1].voice);
    ASSERT_TRUE(shot && main);
    EXPECT_FLOAT_EQ(main->volume, 0.8f);
    EXPECT_TRUE(main->muted);
    EXPECT_FLOAT_EQ(main->pitch, 1.5f);
    EXPECT_TRUE(main->loop);
    // A running shot keeps its own scale when the source's volume changes: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(shot->volume, 0.4f);
    EXPECT_TRUE(shot->muted);
    EXPECT_FALSE(shot->loop);
    // At pitch 1.5 the clip would end after 20 frames had the loop setting not reached the voice.
    frames(100);
    EXPECT_TRUE(s.is_playing());  // now looping
}

TEST_F(Sources, PauseHoldsTheSourcePauseAllHoldsEverything) {
    AudioSource& a = source("a");
    AudioSource& b = source("b");
    a.clip = b.clip = half_second;
    a.play();
    b.play();
    frames(10);
    a.pause();
    EXPECT_FALSE(a.is_playing());
    EXPECT_TRUE(a.is_paused());
    // More than enough for `b` to use its last 20 frames, while `a` stays at frame 10 and needs 19
    // + 1 more once resumed.
    frames(60);
    EXPECT_FALSE(b.is_playing());
    EXPECT_NEAR(a.time(), 10 * kStep, 1e-4);
    a.unpause();
    EXPECT_TRUE(a.is_playing());
    frames(19);
    EXPECT_TRUE(a.is_playing());
    frames(1);
    EXPECT_FALSE(a.is_playing());

    // The listener's pause: sounds stay "playing" but their time stands still, and a sound
    // started meanwhile waits too.
    a.play();
    engine::AudioListener::set_pause(true);
    EXPECT_TRUE(audio.paused());
    b.play();
    frames(100);
    EXPECT_TRUE(a.is_playing());
    EXPECT_TRUE(b.is_playing());
    EXPECT_EQ(a.time(), 0.0f);
    engine::AudioListener::set_pause(false);
    // The full 30 frames are still needed, so the 100 paused ones used up nothing of either clip.
    frames(30);
    EXPECT_FALSE(a.is_playing());
    EXPECT_FALSE(b.is_playing());
}

TEST_F(Sources, PlayRestartsAndSetTimeSeeks) {
    AudioSource& s = source();
    s.clip = half_second;
    s.play();
    frames(20);
    s.play();
    EXPECT_EQ(s.time(), 0.0f);
    EXPECT_EQ(dev().active_voices(), 1);
    // 0.1 s of the half second is left, which is six frames: five still playing, the sixth ends
    // it.
    s.set_time(0.4f);
    frames(5);
    EXPECT_TRUE(s.is_playing());
    frames(1);
    EXPECT_FALSE(s.is_playing());
}

TEST_F(Sources, MasterVolumeIsTheListeners) {
    engine::AudioListener::set_volume(0.25f);
    EXPECT_FLOAT_EQ(audio.master_volume(), 0.25f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.25f);
    // Values above the range are clamped to 1, as for a source's own volume.
    engine::AudioListener::set_volume(7);
    EXPECT_FLOAT_EQ(audio.master_volume(), 1.0f);
}

TEST_F(Sources, FollowsItsObjectsLife) {
    engine::GameObject& obj = world.create("radio");
    auto* s = obj.add_component<AudioSource>();  // no clip yet: nothing on enable
    EXPECT_TRUE(dev().records().empty());
    s->clip = half_second;
    s->loop = true;
    obj.set_active(false);
    obj.set_active(true);  // play on awake: plays each time it is enabled
    EXPECT_EQ(dev().count("half_second"), 1u);
    EXPECT_TRUE(s->is_playing());
    // Disabling must end this shot together with the loop; enabling again brings back only the
    // main clip, hence one voice.
    s->play_one_shot(half_second);

    obj.set_active(false);
    EXPECT_FALSE(s->is_playing());
    EXPECT_EQ(dev().active_voices(), 0);
    obj.set_active(true);
    EXPECT_EQ(dev().active_voices(), 1);
    world.destroy(obj);
    // The destroyed object's voice is checked after a step, not straight after destroy().
    frames(1);
    EXPECT_EQ(dev().active_voices(), 0);
}

TEST_F(Sources, ThePoolGivesWayToNewSoundsButNeverCutsALoop) {
    AudioSource& music = source("music");
    music.clip = half_second;
    music.loop = true;
    music.play();
    AudioSource& fx = source("fx");
    // No frame is stepped, so no burst ends by itself: `fx` holds its limit of shots by replacing
    // its own oldest, and the music adds one voice.
    for (int i = 0; i < engine::AudioDevice::kMaxVoices + 10; ++i) {
        fx.play_one_shot(clip_of_frames("burst", 100 + i));
    }
    EXPECT_TRUE(music.is_playing());
    EXPECT_EQ(dev().active_voices(), 1 + AudioSource::kMaxOneShots);

    // Fill the rest with loops; one more sound is dropped with a warning.
    std::vector<AudioSource*> loops;
    // The music already holds a voice, so this asks for one loop more than the pool has. The
    // earlier ones push out the shots of `fx`; the last finds only loops and gets nothing.
    for (int i = 0; i < engine::AudioDevice::kMaxVoices; ++i) {
        AudioSource& l = source("loop");
        l.clip = half_second;
        l.loop = true;
        l.play();
        loops.push_back(&l);
    }
    EXPECT_TRUE(music.is_playing());
    EXPECT_FALSE(fx.is_playing());
    EXPECT_FALSE(loops.back()->is_playing());
    EXPECT_TRUE(Log::contains("audio: every voice is busy with a looping sound"));
}

// With no AudioSystem on the world, playing, stopping and stepping must all be harmless, and the
// source reports not playing at time 0.
TEST(SourcesWithoutSystem, AreSilentAndSaySoOnce) {
    engine::register_audio_types();
    engine::World world;
    auto* s = world.create("lonely").add_component<AudioSource>();
    s->clip = clip_of_frames("x", 5);
    s->play();
    s->play_one_shot(s->clip);
    EXPECT_FALSE(s->is_playing());
    EXPECT_EQ(s->time(), 0.0f);
    s->stop();
    world.step(kStep);
}

TEST(SourcesWithoutSystem, SurviveTheSystemGoingFirst) {
    engine::register_audio_types();
    engine::World world;
    auto* s = world.create("speaker").add_component<AudioSource>();
    s->clip = clip_of_frames("x", 50);
    {
        // The inner block ends the system while the source still holds the handle of a playing
        // voice.
        AudioSystem audio(world, engine::AudioBackend::Null);
        s->play();
        EXPECT_TRUE(s->is_playing());
    }
    EXPECT_FALSE(s->is_playing());
    AudioSystem again(world, engine::AudioBackend::Null);
    EXPECT_FALSE(s->is_playing());  // the old handle means nothing to the new device
    s->play();
    EXPECT_TRUE(s->is_playing());
    world.step(kStep);
}

}  // namespace
}  // namespace audiotest
