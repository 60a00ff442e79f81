// Sound files: WAV and Ogg Vorbis decoding, broken files, the clip library and clip fields
// in scene files.

#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/scene/log.h"
#include "platform/scene/scene_manager.h"
#include "sound_files.h"

namespace audiotest {
namespace {

using engine::AudioClip;
using engine::AudioClipLibrary;
using engine::AudioClipPtr;
using engine::Log;

AudioClipPtr decode(const std::vector<std::uint8_t>& bytes, std::string& error) {
    return AudioClip::decode("test", bytes, error);
}

struct GoodWav {
    const char* label;
    // Filled in the order channels, sample rate, bits per sample, WAVE format tag. Tag 1 is plain
    // PCM and 0xFFFE the extensible form.
    WavSpec spec;
    double seconds;
};

TEST(WavDecode, ReadsEveryPcmLayout) {
    const GoodWav cases[] = {
        {"mono 16-bit 48 kHz", {1, 48000, 16, 1}, 0.1},
        {"stereo 16-bit 44.1 kHz", {2, 44100, 16, 1}, 0.05},
        {"mono 8-bit 8 kHz", {1, 8000, 8, 1}, 0.25},
        {"stereo 8-bit 11025 Hz", {2, 11025, 8, 1}, 0.2},
        {"extensible stereo 16-bit", {2, 22050, 16, 0xFFFE}, 0.1},
    };
    for (const GoodWav& c : cases) {
        SCOPED_TRACE(c.label);
        const auto samples = tone(c.spec.channels, c.spec.rate, c.seconds);
        std::string error;
        AudioClipPtr clip = decode(wav(c.spec, samples), error);
        ASSERT_EQ(error, "");
        EXPECT_EQ(clip->channels(), c.spec.channels);
        EXPECT_EQ(clip->sample_rate(), c.spec.rate);
        // samples() counts every channel while length() counts frames: 0.05 s of stereo at 44100
        // Hz is 2205 frames but 4410 samples.
        EXPECT_EQ(clip->samples().size(), samples.size());
        EXPECT_NEAR(clip->length(), c.seconds, 1.0 / c.spec.rate);
        // 8-bit keeps the top byte of each sample.
        const int tolerance = c.spec.bits == 8 ? 256 : 0;
        // An odd step visits both channels of a stereo clip in turn (0, 37, 74); an even one would
        // only ever look at the left.
        for (std::size_t i = 0; i < samples.size(); i += 37) {
            ASSERT_NEAR(clip->samples()[i], samples[i], tolerance) << "sample " << i;
        }
    }
}

TEST(WavDecode, SkipsOtherChunksAndTakesFmtAfterData) {
    const WavSpec s{2, 16000, 16, 1};
    const std::vector<std::int16_t> samples = {100, -100, 200, -200, 300, -300};
    // An odd-sized chunk (padded), a LIST chunk, and fmt after data: all legal.
    auto bytes = riff({chunk("junk", {1, 2, 3}), chunk("data", pcm(s, samples)),
                       chunk("LIST", {'I', 'N', 'F', 'O'}), fmt_chunk(s)});
    // One byte is too short for a chunk header and must be ignored, not reported as an error.
    bytes.push_back(0);  // stray trailing byte
    std::string error;
    AudioClipPtr clip = decode(bytes, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(clip->samples(), samples);
    EXPECT_EQ(clip->frames(), 3u);
}

TEST(WavDecode, AnOddDataSizeKeepsWholeFrames) {
    const WavSpec s{2, 8000, 16, 1};
    // A stereo 16-bit frame is 4 bytes. Four samples make 8 bytes and the extra one 9, so two
    // whole frames remain.
    auto data = pcm(s, {1, 2, 3, 4});
    data.push_back(7);  // a partial frame
    std::string error;
    AudioClipPtr clip = decode(riff({fmt_chunk(s), chunk("data", data)}), error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(clip->frames(), 2u);
}

struct BadFile {
    const char* label;
    std::vector<std::uint8_t> bytes;
    // A fragment of the expected message, so the wording around it can change freely.
    const char* error_part;
};

std::vector<BadFile> bad_files() {
    const WavSpec mono{1, 8000, 16, 1};
    const auto good = wav(mono, tone(1, 8000, 0.05));
    std::vector<BadFile> out;
    out.push_back({"empty", {}, "empty"});
    out.push_back(
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a WAV"});
    // The first 12 bytes are the RIFF tag, the size and the WAVE tag, so the file is recognised
    // but has no chunks.
    out.push_back({"RIFF header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 12),
                   "no fmt chunk"});
    out.push_back({"cut in the data", std::vector<std::uint8_t>(good.begin(), good.end() - 100),
                   "truncated"});
    // The RIFF header and the chunk header take 20 bytes, which leaves 10 of the fmt chunk's body.
    out.push_back({"cut in the fmt chunk",
                   std::vector<std::uint8_t>(good.begin(), good.begin() + 30), "runs past"});
    out.push_back({"no data chunk", riff({fmt_chunk(mono)}), "no data chunk"});
    out.push_back({"no fmt chunk", riff({chunk("data", {0, 0, 0, 0})}), "no fmt chunk"});
    out.push_back({"no samples", riff({fmt_chunk(mono), chunk("data", {})}), "no samples"});
    // These unsupported formats carry no samples, yet the message must name the format: the layout
    // is judged before the lack of data.
    out.push_back({"24-bit", wav({1, 8000, 24, 1}, {}), "24-bit"});
    out.push_back({"float", wav({1, 8000, 32, 3}, {}), "float"});
    out.push_back({"ADPCM", wav({1, 8000, 4, 2}, {}), "compressed"});
    out.push_back({"six channels", wav({6, 8000, 16, 1}, {}), "6 channels"});
    out.push_back({"zero rate", wav({1, 0, 16, 1}, {0, 0}), "sample rate"});
    // The data header is written by hand to make its size a lie. It claims 4294967295 bytes where
    // 64 follow, and adding such a size to a 32-bit offset would wrap round and seem to fit.
    auto huge = riff({fmt_chunk(mono)});
    put_tag(huge, "data");
    put32(huge, 0xFFFFFFFFu);
    huge.insert(huge.end(), 64, 0);
    out.push_back({"data size past the end", huge, "truncated"});
    // The body holds only the format tag and the channel count, 4 bytes where PCM needs 16.
    auto short_fmt = riff({chunk("fmt ", {1, 0, 1, 0}), chunk("data", {0, 0})});
    out.push_back({"fmt too short", short_fmt, "too short"});
    // The leading tag is right, so the bytes get as far as the Ogg decoder and must fail there.
    out.push_back({"bad Ogg", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Ogg"});
    return out;
}

TEST(WavDecode, BrokenFilesGiveAnEmptyClipAndAReason) {
    for (const BadFile& c : bad_files()) {
        SCOPED_TRACE(c.label);
        std::string error;
        AudioClipPtr clip = AudioClip::decode("broken", c.bytes, error);
        // A failed decode still returns a clip, named but empty, so callers need no null check.
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->empty());
        EXPECT_EQ(clip->length(), 0.0f);
        EXPECT_EQ(clip->name(), "broken");
        EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
    }
}

TEST(WavDecode, EveryPrefixAndRandomDamageIsSafe) {
    // Cut a valid file at every length and flip random bytes: never a crash, never a read
    // past the end (the sanitizer build checks that), and a clip is never longer than the
    // data that was there.
    const auto good = wav({2, 8000, 16, 1}, tone(2, 8000, 0.01));
    // The full length is left out, as every shorter one must fail. A WAV cut by a single byte is
    // refused whole, unlike the Ogg streams further down, which may keep their first part.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::string error;
        AudioClipPtr clip =
            decode(std::vector<std::uint8_t>(good.begin(), good.begin() + n), error);
        ASSERT_TRUE(clip->empty()) << "prefix " << n;
        ASSERT_FALSE(error.empty());
    }
    // A fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 500; ++round) {
        auto bytes = good;
        for (int k = 0; k < 4; ++k) {
            // The first 12 bytes are spared. Damage there would mostly end at the first check and
            // never reach the chunk parsing.
            bytes[12 + rng() % (bytes.size() - 12)] = static_cast<std::uint8_t>(rng());
        }
        std::string error;
        AudioClipPtr clip = decode(bytes, error);
        ASSERT_LE(clip->samples().size() * 2, bytes.size());
    }
}

TEST(OggDecode, ReadsMonoAndStereo) {
    struct Case {
        const char* file;
        int channels, rate;
        float seconds;
    } cases[] = {{"tone_mono.ogg", 1, 22050, 0.25f}, {"tone_stereo.ogg", 2, 44100, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto bytes = read_file(std::filesystem::path(AUDIO_TEST_DATA) / c.file);
        ASSERT_FALSE(bytes.empty()) << "run tools/make_test_sounds.sh";
        std::string error;
        AudioClipPtr clip = decode(bytes, error);
        ASSERT_EQ(error, "");
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->sample_rate(), c.rate);
        EXPECT_NEAR(clip->length(), c.seconds, 0.01f);
        // A tone at -6 dB: loud, but nowhere near clipping.
        int peak = 0;
        for (std::int16_t v : clip->samples())
            peak = std::max(peak, std::abs(int{v}));
        // -6 dB is about half of full scale, near 16400. A decoder that doubled the level would
        // reach about 32767 and fail the upper bound.
        EXPECT_GT(peak, 8000);
        EXPECT_LT(peak, 24000);
    }
}

TEST(OggDecode, TruncatedStreamsAreSafe) {
    const auto good = read_file(std::filesystem::path(AUDIO_TEST_DATA) / "tone_mono.ogg");
    ASSERT_FALSE(good.empty());
    // Starting at 4 keeps the leading "OggS" tag whole, so each cut is still taken for an Ogg
    // stream.
    for (std::size_t n = 4; n < good.size(); n += 5) {
        std::string error;
        AudioClipPtr clip =
            decode(std::vector<std::uint8_t>(good.begin(), good.begin() + n), error);
        // A cut stream may still yield its first packets; it must never yield more.
        ASSERT_LE(clip->length(), 0.26f);
    }
}

TEST(ClipFromCode, FloatsAreClippedAndFramesWhole) {
    // Five values in two channels give two frames. 2.0 is clipped to 32767, and -1.0 becomes
    // -32767, not -32768, so both signs scale alike. The last value is dropped with its half
    // frame.
    const float in[] = {0.0f, 1.0f, -1.0f, 2.0f, -3.0f};
    AudioClipPtr clip = AudioClip::from_floats("beep", 2, 1000, in);
    EXPECT_EQ(clip->frames(), 2u);  // the odd sample is dropped
    EXPECT_EQ(clip->samples(), (std::vector<std::int16_t>{0, 32767, -32767, 32767}));
    EXPECT_FLOAT_EQ(clip->length(), 0.002f);
    // Ids belong to the clip object: the same name and samples made twice give two ids.
    EXPECT_NE(clip->id(), AudioClip::from_floats("beep", 2, 1000, in)->id());
    // Three channels are not supported, and the result is an empty clip, not null.
    EXPECT_TRUE(AudioClip::from_samples("bad", 3, 1000, {1, 2, 3})->empty());
}

// The library outlives each test, so it is emptied before and after; a clip cached from one
// scratch folder would otherwise answer in the next test. Members are destroyed in reverse order,
// so the world is gone before the folder its content path points to.
class Library : public ::testing::Test {
  protected:
    void SetUp() override {
        AudioClipLibrary::instance().clear();
        Log::clear();
        world.scenes().set_content_dir(dir.str());
    }
    void TearDown() override { AudioClipLibrary::instance().clear(); }
    AudioClipLibrary& lib = AudioClipLibrary::instance();
    ScratchDir dir;
    engine::World world;
};

TEST_F(Library, LoadsByNameFromTheContentFolderOnce) {
    dir.add_sound("shot.wav", wav({1, 8000, 16, 1}, tone(1, 8000, 0.1)));
    // Copied under another name, which shows that a clip is found by its file name and that .ogg
    // is tried when no extension is given.
    std::filesystem::copy_file(std::filesystem::path(AUDIO_TEST_DATA) / "tone_mono.ogg",
                               dir.path() / "sounds" / "music.ogg");
    dir.add_sound("voice/head_shot.wav", wav({1, 8000, 16, 1}, tone(1, 8000, 0.2)));

    AudioClipPtr shot = lib.get("shot");
    EXPECT_EQ(shot->name(), "shot");
    EXPECT_NEAR(shot->length(), 0.1f, 1e-4f);
    EXPECT_NEAR(lib.get("music")->length(), 0.25f, 0.01f);
    EXPECT_NEAR(lib.get("voice/head_shot")->length(), 0.2f, 1e-4f);
    EXPECT_FALSE(lib.get("shot.wav")->empty());

    // With the file gone, only a cached clip can answer, and it must be the same object as before.
    std::filesystem::remove(dir.path() / "sounds" / "shot.wav");
    EXPECT_EQ(lib.get("shot"), shot);  // cached
}

TEST_F(Library, MissingAndBrokenSoundsAreLoggedOnceAndPlayNothing) {
    auto truncated = wav({1, 8000, 16, 1}, tone(1, 8000, 0.1));
    // Half the file keeps its headers, so the data chunk promises more bytes than follow.
    truncated.resize(truncated.size() / 2);
    dir.add_sound("broken.wav", truncated);

    AudioClipPtr broken = lib.get("broken");
    EXPECT_TRUE(broken->empty());
    EXPECT_EQ(Log::count("audio: cannot load sound \"broken\""), 1u);
    EXPECT_TRUE(Log::contains("truncated"));
    lib.get("broken");
    EXPECT_EQ(Log::count("audio: cannot load sound \"broken\""), 1u);

    EXPECT_TRUE(lib.get("nothing_here")->empty());
    lib.get("nothing_here");
    EXPECT_EQ(Log::count("audio: no sound \"nothing_here\""), 1u);
}

TEST_F(Library, NamesCannotLeaveTheSoundsFolder) {
    // A real file one level up that a ".." name would reach.
    write_file(dir.path() / "secret.wav", wav({1, 8000, 16, 1}, tone(1, 8000, 0.1)));
    // Subfolders are allowed, so each part of a name is judged: none may be empty, "." or "..",
    // and a leading or trailing slash or a backslash is refused.
    const char* bad[] = {"../secret", "/etc/passwd", "sounds/../../secret", "a\\b", "", "a//b",
                         "./shot",    "x/"};
    for (const char* name : bad) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(AudioClipLibrary::valid_name(name));
        // get() makes the check itself, so a caller that skips valid_name() still gets an empty
        // clip.
        EXPECT_TRUE(lib.get(name)->empty());
    }
    EXPECT_TRUE(Log::contains("audio: refused the sound name \"../secret\""));
    EXPECT_TRUE(AudioClipLibrary::valid_name("voice/Mission accomplished-2.wav"));
}

TEST_F(Library, ClipsAddedInMemoryWinOverFiles) {
    dir.add_sound("beep.wav", wav({1, 8000, 16, 1}, tone(1, 8000, 0.1)));
    // 500 samples at 1000 Hz last 0.5 s against 0.1 s for the file, so the length tells which one
    // was returned.
    lib.add(AudioClip::from_samples("beep", 1, 1000, std::vector<std::int16_t>(500, 1000)));
    EXPECT_FLOAT_EQ(lib.get("beep")->length(), 0.5f);
}

TEST_F(Library, SceneFilesNameClipsAndLeaveEmptySlotsEmpty) {
    // The types and the audio system must be in place before the load, because a source that plays
    // on awake starts during load_now(), with no step in between.
    engine::register_audio_types();
    engine::AudioSystem audio(world, engine::AudioBackend::Null);
    dir.add_sound("calm.wav", wav({1, 8000, 16, 1}, tone(1, 8000, 0.5)));
    world.scenes().add_scene_source("level", R"({"objects": [
        {"id": 1, "name": "music", "components": [
            {"type": "AudioSource", "clip": "calm", "loop": true, "volume": 0.4}]},
        {"id": 2, "name": "cues", "components": [
            {"type": "AudioSource", "clip": null, "play_on_awake": false}]},
        {"id": 3, "name": "lost", "components": [
            {"type": "AudioSource", "clip": "no_such_sound"}]}
    ]})");
    ASSERT_TRUE(world.scenes().load_now("level"));
    auto* music = world.find("music")->get_component<engine::AudioSource>();
    EXPECT_EQ(music->clip->name(), "calm");
    EXPECT_TRUE(music->loop);
    EXPECT_TRUE(music->is_playing());  // plays on awake
    // A null slot stays a null pointer, so code reading clip has to allow for it. A name with no
    // sound behind it only logs and stays silent, and the scene still loads.
    EXPECT_EQ(world.find("cues")->get_component<engine::AudioSource>()->clip, nullptr);
    EXPECT_FALSE(world.find("lost")->get_component<engine::AudioSource>()->is_playing());
    EXPECT_TRUE(Log::contains("audio: no sound \"no_such_sound\""));

    // The null device keeps a record of what it was told to play, which shows that volume and loop
    // from the scene file got as far as the device.
    const auto* rec = audio.null_device()->last("calm");
    ASSERT_NE(rec, nullptr);
    EXPECT_FLOAT_EQ(rec->volume, 0.4f);
    EXPECT_TRUE(rec->loop);

    // A value of the wrong type is an error in the scene file itself and fails the load, unlike
    // the missing sound above.
    world.scenes().add_scene_source("typo", R"({"objects": [
        {"id": 1, "name": "x", "components": [{"type": "AudioSource", "clip": 5}]}]})");
    EXPECT_FALSE(world.scenes().load_now("typo"));
    EXPECT_TRUE(Log::contains("expected a sound name or null"));
}

}  // namespace
}  // namespace audiotest
