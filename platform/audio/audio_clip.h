#pragma once
// Sound assets, mono or stereo, any sample rate. Most clips are decoded 16-bit PCM held in
// memory; a long Ogg Vorbis sound (the music) is a streamed clip instead: it keeps the
// file's bytes and its length, and is decoded a little ahead of play by the device that plays
// it (nothing is decoded where nothing is heard, e.g. headless).
// Clips come from WAV (PCM 8/16-bit) or Ogg Vorbis files, or are made from samples in code.
// A file that cannot be read gives an empty clip (with one logged line), never an exception:
// an empty clip plays nothing.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
  public:
    // Interleaved samples (left, right, left, ... for stereo).
    static AudioClipPtr from_samples(std::string name, int channels, int sample_rate,
                                     std::vector<std::int16_t> samples);
    // Floats in [-1, 1], clipped outside it.
    static AudioClipPtr from_floats(std::string name, int channels, int sample_rate,
                                    std::span<const float> samples);
    // A clip with no samples (a sound that failed to load keeps its name).
    static AudioClipPtr empty_clip(std::string name);

    // Ogg Vorbis sounds longer than this stream; shorter ones are decoded whole.
    static constexpr float kStreamAboveSeconds = 5.0f;

    // WAV or Ogg Vorbis bytes, told apart by their header, decoded whole. On failure: an
    // empty clip and `error` filled (the caller logs it).
    static AudioClipPtr decode(std::string name, std::span<const std::uint8_t> bytes,
                               std::string& error);
    // As decode, but an Ogg Vorbis sound longer than kStreamAboveSeconds becomes a streamed
    // clip (only its headers are read now).
    static AudioClipPtr load(std::string name, std::vector<std::uint8_t> bytes, std::string& error);
    // Reads and loads a file; logs one line and returns an empty clip on failure.
    static AudioClipPtr load_file(const std::string& path, std::string name);
    // A streamed clip over Ogg Vorbis bytes; an empty clip and `error` when the headers do
    // not read.
    static AudioClipPtr stream(std::string name,
                               std::shared_ptr<const std::vector<std::uint8_t>> ogg_bytes,
                               std::string& error);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int sample_rate() const { return sample_rate_; }
    // Sample frames (one sample per channel each).
    std::size_t frames() const { return frames_; }
    float length() const {
        return sample_rate_ > 0 ? static_cast<float>(frames()) / sample_rate_ : 0.0f;
    }
    bool empty() const { return frames_ == 0; }
    // The decoded samples; none for a streamed clip.
    const std::vector<std::int16_t>& samples() const { return samples_; }
    // A streamed clip: its Ogg Vorbis bytes, decoded while it plays (OggStream).
    bool streamed() const { return encoded_ != nullptr; }
    const std::shared_ptr<const std::vector<std::uint8_t>>& encoded() const { return encoded_; }
    // Unique for the process; back ends key their uploaded copies by it.
    std::uint64_t id() const { return id_; }

    AudioClip(std::string name, int channels, int sample_rate, std::vector<std::int16_t> samples);
    // A streamed clip of `frames` frames.
    AudioClip(std::string name, int channels, int sample_rate, std::size_t frames,
              std::shared_ptr<const std::vector<std::uint8_t>> encoded);

  private:
    std::string name_;
    int channels_ = 0;
    int sample_rate_ = 0;
    std::size_t frames_ = 0;
    std::vector<std::int16_t> samples_;
    std::shared_ptr<const std::vector<std::uint8_t>> encoded_;
    std::uint64_t id_ = 0;
};

// Clips by name, loaded from the content folder's sounds/NAME.wav or sounds/NAME.ogg on first
// use and kept. Clips added in memory (tests, generated sounds) win over files. A name that
// is not found, or a file that is broken, gives an empty clip and one logged line; the
// failure is remembered so the log is not flooded.
class AudioClipLibrary {
  public:
    static AudioClipLibrary& instance();

    // The clip for `name` (never null), from the current world's content folder.
    AudioClipPtr get(std::string_view name);
    // Same, from an explicit content folder.
    AudioClipPtr get(std::string_view name, const std::string& content_dir);
    void add(AudioClipPtr clip);
    // Forgets every loaded and added clip (clips in use stay alive with their users).
    void clear();
    std::size_t size() const { return cache_.size() + added_.size(); }
    // Forgets the loaded clips nothing uses now (they load again when next asked for), to
    // give memory back when the system runs short; returns how many went.
    std::size_t drop_unused();

    // A name is a path below sounds/: letters, digits, '_', '-', '.', ' ' and '/' between
    // parts; no "..", no leading '/', no backslash.
    static bool valid_name(std::string_view name);

  private:
    std::map<std::string, AudioClipPtr, std::less<>> added_;
    std::map<std::string, AudioClipPtr, std::less<>> cache_;  // by content folder + name
};

}  // namespace engine
