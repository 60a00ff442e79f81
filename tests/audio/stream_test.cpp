// Ogg Vorbis through the reference decoder: damaged files (those that crashed the earlier
// decoder, and damage with the page checksums kept right), long sounds that stream - decoded
// a little ahead of play into a short queue of OpenAL buffers - with loops, seeks and track
// switches, the null device that decodes nothing, and a stream damaged part-way.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/ogg_stream.h"
#include "platform/audio/openal_device.h"
#include "platform/scene/log.h"
#include "sound_files.h"

namespace audiotest {
namespace {

using engine::AudioClip;
using engine::AudioClipPtr;
using engine::AudioSource;
using engine::AudioSystem;
using engine::Log;
using engine::OggStream;
using engine::OpenALAudioDevice;

constexpr float kStep = 1.0f / 60.0f;

std::vector<std::uint8_t> data_file(const char* name) {
    auto bytes = read_file(std::filesystem::path(AUDIO_TEST_DATA) / name);
    EXPECT_FALSE(bytes.empty()) << name << ": run tools/make_test_sounds.sh";
    return bytes;
}

std::shared_ptr<const std::vector<std::uint8_t>> shared(std::vector<std::uint8_t> bytes) {
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

// Inputs a fuzzer found that made the earlier decoder (stb_vorbis) write to a wild address
// as it read the headers: a shipped track's headers with a damaged codebook and its page
// checksums kept right, and the same headers cut down to a broken first page.
TEST(OggDamage, FilesThatCrashedTheEarlierDecoderAreRefused) {
    for (const char* file : {"damaged_setup.ogg", "damaged_framing.ogg"}) {
        SCOPED_TRACE(file);
        const auto bytes = data_file(file);
        std::string error;
        AudioClipPtr clip = AudioClip::decode("damaged", bytes, error);
        EXPECT_TRUE(clip->empty());
        EXPECT_NE(error.find("not a readable Ogg Vorbis stream"), std::string::npos) << error;
        clip = AudioClip::load("damaged", bytes, error);
        EXPECT_TRUE(clip->empty());
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(OggStream::open(bytes, error), nullptr);
    }
}

// A track whose pages after the headers are damaged: read to its end and sent back to the
// start, as a looping track is, the decoder's own seeking wrote through a negative length
// (in libogg). Going round is safe, and comes out the same each time.
TEST(OggDamage, GoingRoundADamagedTrackIsSafe) {
    const auto bytes = data_file("damaged_loop.ogg");
    std::string error;
    auto s = OggStream::open(bytes, error);
    ASSERT_NE(s, nullptr) << error;
    std::vector<std::int16_t> buf(2 * 1500);
    std::int64_t first_round = -1;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::int64_t frames = 0;
        int n = 0;
        while ((n = s->read(buf.data(), 1500, error)) > 0)
            frames += n;
        if (n < 0) break;  // refused where the damage is: nothing more to go round
        if (first_round < 0) first_round = frames;
        EXPECT_EQ(frames, first_round);
        ASSERT_TRUE(s->seek(0, error)) << error;
    }
}

TEST(OggDamage, LoadingOneLogsWhyAndTheGameGoesOn) {
    ScratchDir dir;
    dir.add_sound("music_calm.ogg", data_file("damaged_setup.ogg"));
    Log::clear();
    AudioClipPtr clip =
        AudioClip::load_file((dir.path() / "sounds" / "music_calm.ogg").string(), "music_calm");
    EXPECT_TRUE(clip->empty());
    EXPECT_EQ(Log::count("audio: cannot load sound \"music_calm\""), 1u);
    EXPECT_TRUE(Log::contains("a damaged Vorbis header")) << Log::contains("Vorbis");
}

// Random damage with the checksums made right again, so that the decoder itself meets it:
// a clip may come out or be refused, but never longer than the file, and never a crash
// (the sanitizer build checks every read and write).
TEST(OggDamage, RandomDamageBehindGoodChecksumsIsSafe) {
    struct Case {
        const char* file;
        float seconds;
    } cases[] = {{"tone_mono.ogg", 0.25f}, {"tone_stereo.ogg", 0.1f}};
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto good = data_file(c.file);
        for (int round = 0; round < 300; ++round) {
            auto bytes = good;
            const int flips = 1 + static_cast<int>(rng() % 6);
            for (int k = 0; k < flips; ++k)
                bytes[rng() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
            fix_ogg_checksums(bytes);
            std::string error;
            AudioClipPtr clip = AudioClip::decode("damaged", bytes, error);
            ASSERT_EQ(clip->empty(), !error.empty()) << error;
            ASSERT_LE(clip->length(), c.seconds + 0.01f);
        }
    }
}

TEST(OggStreamRead, PiecesAddUpToTheWholeDecodeAndSeekStartsOver) {
    const auto bytes = data_file("tone_long.ogg");
    std::string error;
    AudioClipPtr whole = AudioClip::decode("whole", bytes, error);
    ASSERT_EQ(error, "");
    auto s = OggStream::open(bytes, error);
    ASSERT_NE(s, nullptr) << error;
    EXPECT_EQ(s->channels(), 2);
    EXPECT_EQ(s->sample_rate(), 11025);
    EXPECT_EQ(s->frames(), static_cast<std::int64_t>(whole->frames()));

    std::vector<std::int16_t> pieces;
    std::vector<std::int16_t> buf(2 * 777);
    for (int n; (n = s->read(buf.data(), 777, error)) > 0;)
        pieces.insert(pieces.end(), buf.begin(), buf.begin() + 2 * n);
    EXPECT_EQ(error, "");
    EXPECT_EQ(pieces, whole->samples());
    EXPECT_EQ(s->read(buf.data(), 777, error), 0);  // the end stays the end

    ASSERT_TRUE(s->seek(0, error)) << error;
    ASSERT_EQ(s->read(buf.data(), 777, error), 777);
    EXPECT_TRUE(std::equal(buf.begin(), buf.end(), whole->samples().begin()));
    ASSERT_TRUE(s->seek(11025 * 3, error));
    ASSERT_EQ(s->read(buf.data(), 100, error), 100);
    EXPECT_TRUE(
        std::equal(buf.begin(), buf.begin() + 200, whole->samples().begin() + 2 * 11025 * 3));
}

TEST(OggStreamRead, LongSoundsStreamShortOnesDecodeWhole) {
    struct Case {
        const char* file;
        bool streamed;
        float seconds;
    } cases[] = {{"tone_long.ogg", true, 6.0f}, {"tone_mono.ogg", false, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::uint64_t decoded = OggStream::frames_decoded_total();
        std::string error;
        AudioClipPtr clip = AudioClip::load("sound", data_file(c.file), error);
        ASSERT_EQ(error, "");
        EXPECT_EQ(clip->streamed(), c.streamed);
        EXPECT_NEAR(clip->length(), c.seconds, 0.01f);
        EXPECT_FALSE(clip->empty());
        // Loading a streamed sound reads its headers and decodes nothing.
        EXPECT_EQ(OggStream::frames_decoded_total() == decoded, c.streamed);
        EXPECT_EQ(clip->samples().empty(), c.streamed);
    }
}

TEST(StreamOnNullDevice, KeepsTimeAndLoopsWithoutDecoding) {
    engine::register_audio_types();
    engine::World world;
    AudioSystem audio(world, engine::AudioBackend::Null);
    std::string error;
    AudioClipPtr music = AudioClip::stream("music", shared(data_file("tone_long.ogg")), error);
    ASSERT_TRUE(music->streamed()) << error;
    auto* s = world.create("music").add_component<AudioSource>();
    s->play_on_awake = false;
    s->clip = music;
    const std::uint64_t decoded = OggStream::frames_decoded_total();

    s->play();
    for (int i = 0; i < 359; ++i)
        world.step(kStep);
    EXPECT_TRUE(s->is_playing());
    for (int i = 0; i < 2; ++i)
        world.step(kStep);
    EXPECT_FALSE(s->is_playing());  // six seconds, once

    s->loop = true;
    s->play();
    for (int i = 0; i < 8 * 60; ++i)
        world.step(kStep);
    EXPECT_TRUE(s->is_playing());
    EXPECT_NEAR(s->time(), 2.0f, 0.05f);
    EXPECT_EQ(OggStream::frames_decoded_total(), decoded);
}

class StreamLoopback : public ::testing::Test {
  protected:
    static constexpr int kRate = 48000;
    static constexpr int kFrameSamples = kRate / 60;

    void SetUp() override {
        engine::register_audio_types();
        Log::clear();
        std::string error;
        auto owned = OpenALAudioDevice::open_loopback(kRate, error);
        if (!owned) GTEST_SKIP() << error;
        dev = owned.get();
        audio = std::make_unique<AudioSystem>(world, std::move(owned));
        source = world.create("music").add_component<AudioSource>();
        source->play_on_awake = false;
    }
    void TearDown() override {
        if (audio) {
            EXPECT_FALSE(Log::contains("audio: OpenAL")) << "an OpenAL call failed";
        }
    }

    AudioClipPtr streamed(const char* name, std::vector<std::uint8_t> bytes) {
        std::string error;
        AudioClipPtr c = AudioClip::stream(name, shared(std::move(bytes)), error);
        EXPECT_TRUE(c->streamed()) << error;
        return c;
    }
    // One game frame: the frame's update, then the device mixes the frame's sound. The
    // loudest sample of it.
    float frame() {
        world.step(kStep);
        dev->render(mix.data(), kFrameSamples);
        float p = 0;
        for (float v : mix)
            p = std::max(p, std::abs(v));
        return p;
    }
    // The quietest of the per-half-second peaks over the next `seconds`.
    float quietest_half_second(float seconds) {
        float quietest = 1e9f;
        const int halves = static_cast<int>(std::lround(seconds * 2));
        for (int h = 0; h < halves; ++h) {
            float p = 0;
            for (int i = 0; i < 30; ++i)
                p = std::max(p, frame());
            quietest = std::min(quietest, p);
        }
        return quietest;
    }

    engine::World world;
    OpenALAudioDevice* dev = nullptr;
    std::unique_ptr<AudioSystem> audio;
    AudioSource* source = nullptr;
    std::vector<float> mix = std::vector<float>(2 * kFrameSamples);
};

TEST_F(StreamLoopback, MusicPlaysThroughTheQueueFedWhileItPlays) {
    source->clip = streamed("music", data_file("tone_long.ogg"));
    const std::uint64_t decoded = OggStream::frames_decoded_total();
    source->play();
    ASSERT_TRUE(source->is_playing());
    const auto buffers_at_start = dev->stream_stats().buffers_queued;
    EXPECT_EQ(buffers_at_start, 4u);  // one second queued, not the whole six

    // Five seconds: far past what was queued at the start, every half second is heard, and
    // the decoder never runs more than the queue ahead of what has been mixed.
    for (int second = 1; second <= 5; ++second) {
        EXPECT_GT(quietest_half_second(1.0f), 0.1f) << "second " << second;
        const double ahead =
            static_cast<double>(OggStream::frames_decoded_total() - decoded) / 11025.0 - second;
        EXPECT_LE(ahead, 4 * OpenALAudioDevice::kStreamBufferSeconds + 0.01) << second;
        EXPECT_NEAR(source->time(), static_cast<float>(second), 0.05f);
    }
    EXPECT_GE(dev->stream_stats().buffers_queued, buffers_at_start + 15);
    EXPECT_EQ(dev->stream_stats().underruns, 0u);

    // It ends with the track (6 s) and is silent after.
    for (int i = 0; i < 70; ++i)
        frame();
    EXPECT_FALSE(source->is_playing());
    EXPECT_LT(frame(), 1e-4f);
    EXPECT_EQ(dev->stream_stats().failures, 0u);
}

TEST_F(StreamLoopback, LoopsSeeksAndTrackSwitchesKeepPlaying) {
    AudioClipPtr calm = streamed("calm", data_file("tone_long.ogg"));
    AudioClipPtr alarm = streamed("alarm", data_file("tone_long.ogg"));
    source->clip = calm;
    source->loop = true;
    source->play();
    // Round the end of the track and on: no gap, and the time starts over.
    EXPECT_GT(quietest_half_second(8.0f), 0.1f);
    EXPECT_TRUE(source->is_playing());
    EXPECT_NEAR(source->time(), 2.0f, 0.05f);

    source->set_time(5.5f);
    EXPECT_NEAR(source->time(), 5.5f, 0.01f);
    EXPECT_GT(quietest_half_second(1.5f), 0.1f);
    EXPECT_NEAR(source->time(), 1.0f, 0.05f);

    // The alarm track, as the level music switches: from its start, and still streaming.
    const auto queued = dev->stream_stats().buffers_queued;
    source->stop();
    source->clip = alarm;
    source->play();
    EXPECT_EQ(dev->stream_stats().buffers_queued, queued + 4);
    EXPECT_GT(quietest_half_second(2.0f), 0.1f);
    EXPECT_NEAR(source->time(), 2.0f, 0.05f);
    source->stop();
    EXPECT_LT(frame(), 1e-4f);
    EXPECT_EQ(dev->stream_stats().underruns, 0u);
    EXPECT_EQ(dev->stream_stats().failures, 0u);
}

TEST_F(StreamLoopback, StreamPausedWithTheGameHoldsItsPlace) {
    source->clip = streamed("music", data_file("tone_long.ogg"));
    source->play();
    quietest_half_second(1.0f);
    audio->set_paused(true);
    for (int i = 0; i < 120; ++i)
        EXPECT_LT(frame(), 1e-4f);
    audio->set_paused(false);
    EXPECT_NEAR(source->time(), 1.0f, 0.05f);
    EXPECT_GT(quietest_half_second(2.0f), 0.1f);
    EXPECT_NEAR(source->time(), 3.0f, 0.05f);
}

// A page in the middle of the track is damaged (its checksum no longer matches, so the
// page is lost): the headers are fine, so the track loads and starts; where the hole is,
// it stops, with a line that names the sound. Decoded whole, the same file is refused.
TEST_F(StreamLoopback, DamagedStreamStopsWhereTheDamageIsWithAMessage) {
    auto bytes = data_file("tone_long.ogg");
    std::size_t damaged_at = 0;
    for (const OggPage& p : ogg_pages(bytes)) {
        if (p.granule > 3 * 11025) {
            damaged_at = p.offset + p.size / 2;
            break;
        }
    }
    ASSERT_GT(damaged_at, 0u);
    bytes[damaged_at] ^= 0x55;
    std::string error;
    EXPECT_TRUE(AudioClip::decode("damaged", bytes, error)->empty());
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;

    source->clip = streamed("damaged", bytes);
    source->loop = true;
    source->play();
    EXPECT_GT(quietest_half_second(2.5f), 0.1f);  // the part before the damage plays
    for (int i = 0; i < 4 * 60 && source->is_playing(); ++i)
        frame();
    EXPECT_FALSE(source->is_playing());
    EXPECT_LT(frame(), 1e-4f);
    EXPECT_EQ(dev->stream_stats().failures, 1u);
    EXPECT_EQ(Log::count("audio: the sound \"damaged\" is damaged at"), 1u);
    EXPECT_TRUE(Log::contains("a hole in the stream"));
}

}  // namespace
}  // namespace audiotest
