#pragma once
// Ogg Vorbis decoding through libvorbisfile (the reference decoder) over bytes in memory.
// Sound files come from outside the program, so everything here assumes they may be
// damaged: a header that does not parse, a format the game cannot play, a hole in the
// stream (a page whose checksum fails or that is missing) or a bad link all end in an
// error text, never in a crash or an exception.
//
// A stream decodes a little at a time (read), so a long sound can be played while it is
// decoded instead of being decoded whole first; it can start over (seek) for loops.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct OggInfo {
    int channels = 0;
    int sample_rate = 0;
    std::int64_t frames = 0;  // as the last page says
};

class OggStream {
  public:
    static constexpr int kMaxSampleRate = 384000;
    // Longer than this is taken as a damaged length, not as a real sound.
    static constexpr int kMaxSeconds = 30 * 60;

    // Reads the headers (and the last page, for the length) without decoding any sound, and
    // makes the decoder ready at the start. nullptr with `error` set when the bytes are not
    // an Ogg Vorbis stream the game can play: mono or stereo, a sane sample rate and length.
    // `known`: what probe said of these same bytes before, so the length is not looked up
    // again.
    static std::unique_ptr<OggStream> open(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                           std::string& error, const OggInfo* known = nullptr);
    // The same over bytes the caller keeps alive for the stream's whole life.
    static std::unique_ptr<OggStream> open(std::span<const std::uint8_t> bytes, std::string& error,
                                           const OggInfo* known = nullptr);
    // Only the headers and the length (what open checks), with no decoder kept.
    static bool probe(std::span<const std::uint8_t> bytes, OggInfo& out, std::string& error);
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    int channels() const { return channels_; }
    int sample_rate() const { return rate_; }
    // Sample frames in the whole stream, as its last page says.
    std::int64_t frames() const { return frames_; }
    // Frames decoded so far since the last seek (the read position).
    std::int64_t position() const { return position_; }

    // Decodes up to `max_frames` interleaved 16-bit frames into `out` (room for
    // max_frames * channels() samples). Returns the frames written; 0 at the end of the
    // stream; -1 when the stream is damaged there (with `error` set; the stream is then
    // spent and returns -1 again).
    int read(std::int16_t* out, int max_frames, std::string& error);
    // Moves the read position to `frame` (0 starts over): the stream is read again from its
    // start, decoding up to the frame. False with `error` on failure.
    bool seek(std::int64_t frame, std::string& error);

    // Sample frames decoded by every stream of the process (for tests and benchmarks:
    // how much decoding a run did).
    static std::uint64_t frames_decoded_total();

  private:
    struct Impl;
    explicit OggStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    int channels_ = 0;
    int rate_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t position_ = 0;
    bool failed_ = false;
};

}  // namespace engine
