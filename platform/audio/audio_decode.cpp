// WAV (RIFF) and Ogg Vorbis decoding into 16-bit clips. Every length read from a file is
// checked against the bytes that are really there before it is used; Ogg Vorbis goes
// through libvorbisfile (ogg_stream.h), which is safe on damaged input.

#include <algorithm>
#include <cstring>

#include "platform/audio/audio_clip.h"
#include "platform/audio/ogg_stream.h"

namespace engine {
namespace {

constexpr int kMaxSampleRate = OggStream::kMaxSampleRate;

std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
// Each byte is widened before its shift: as an int, a byte of 0x80 or more shifted by 24 would
// land in the sign bit.
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
// Reads four bytes at p, so the caller checks first that they exist.
bool tag_is(const std::uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

std::string chunk_name(const std::uint8_t* p) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>(p[i]);
        s += (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

struct WavFormat {
    int channels = 0;
    int sample_rate = 0;
    int bits = 0;
};

// The sub-format GUID of WAVE_FORMAT_EXTENSIBLE ends with this for every standard format.
constexpr std::uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The comma expressions set `error` and yield false in one statement. After a false return `fmt`
// may hold refused values.
bool read_fmt(const std::uint8_t* p, std::uint32_t size, WavFormat& fmt, std::string& error) {
    if (size < 16) return error = "the fmt chunk is too short", false;
    std::uint16_t tag = u16(p);
    if (tag == 0xFFFE) {  // WAVE_FORMAT_EXTENSIBLE: the real format is in the sub-format
        if (size < 40) return error = "the extensible fmt chunk is too short", false;
        // The sub-format starts at offset 24 with the two-byte format tag; these 14 bytes follow
        // it and end at 40, the size just checked.
        if (std::memcmp(p + 26, kGuidTail, sizeof kGuidTail) != 0) {
            return error = "unknown sample format", false;
        }
        tag = u16(p + 24);
    }
    fmt.channels = u16(p + 2);
    // Capped so that the cast cannot turn negative: 0xFFFFFFFF becomes 2147483647, which the range
    // check below refuses.
    fmt.sample_rate = static_cast<int>(std::min<std::uint32_t>(u32(p + 4), 0x7fffffff));
    fmt.bits = u16(p + 14);
    if (tag == 3) return error = "float samples are not supported (use 8- or 16-bit PCM)", false;
    if (tag != 1)
        return error = "compressed WAV (format " + std::to_string(tag) + ") is not supported",
               false;
    if (fmt.channels != 1 && fmt.channels != 2) {
        return error = std::to_string(fmt.channels) + " channels (only mono and stereo play)",
               false;
    }
    if (fmt.bits != 8 && fmt.bits != 16) {
        return error = std::to_string(fmt.bits) + "-bit samples (only 8 and 16 bits play)", false;
    }
    if (fmt.sample_rate <= 0 || fmt.sample_rate > kMaxSampleRate) {
        return error = "bad sample rate " + std::to_string(fmt.sample_rate), false;
    }
    return true;
}

AudioClipPtr decode_wav(std::string name, std::span<const std::uint8_t> bytes, std::string& error) {
    const std::uint8_t* base = bytes.data();
    const std::size_t size = bytes.size();
    WavFormat fmt;
    bool have_fmt = false;
    const std::uint8_t* data = nullptr;
    std::size_t data_size = 0;

    // The RIFF size field is often wrong in the wild; the real length of the bytes rules.
    std::size_t off = 12;
    // Eight bytes must remain, which also keeps `size - body` from wrapping below zero. The walk
    // goes on after both chunks are found, so fmt may come after data.
    while (off + 8 <= size) {
        const std::uint8_t* chunk = base + off;
        const std::size_t chunk_size = u32(chunk + 4);
        const std::size_t body = off + 8;
        // Compared with the bytes left, because the sum `body + chunk_size` could overflow where
        // size_t has 32 bits.
        if (chunk_size > size - body) {
            if (tag_is(chunk, "data")) {
                error = "the data chunk is cut short (" + std::to_string(size - body) + " of " +
                        std::to_string(chunk_size) + " bytes): the file is truncated";
            } else {
                error = "chunk \"" + chunk_name(chunk) + "\" runs past the end of the file";
            }
            return AudioClip::empty_clip(std::move(name));
        }
        if (tag_is(chunk, "fmt ")) {
            if (!read_fmt(base + body, static_cast<std::uint32_t>(chunk_size), fmt, error)) {
                return AudioClip::empty_clip(std::move(name));
            }
            have_fmt = true;
        } else if (tag_is(chunk, "data") && !data) {
            data = base + body;
            data_size = chunk_size;
        }
        // A 5-byte chunk advances by 6. If the last pad byte is absent, off ends one past size and
        // the loop simply stops.
        off = body + chunk_size + (chunk_size & 1);  // chunks are padded to even sizes
    }
    if (!have_fmt)
        error = "no fmt chunk";
    else if (!data)
        error = "no data chunk";
    if (!error.empty()) return AudioClip::empty_clip(std::move(name));

    // read_fmt has left 1 or 2 channels of 8 or 16 bits, so block is 1, 2 or 4, never zero. The
    // division drops an incomplete last frame: 10 bytes of 16-bit stereo give 2 frames and 2
    // ignored bytes.
    const std::size_t block = static_cast<std::size_t>(fmt.channels) * (fmt.bits / 8);
    const std::size_t frame_count = data_size / block;
    if (frame_count == 0) {
        error = "no samples";
        return AudioClip::empty_clip(std::move(name));
    }
    std::vector<std::int16_t> samples(frame_count * fmt.channels);
    if (fmt.bits == 8) {  // unsigned, centred on 128
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512, so the result fits in 16
            // bits.
            samples[i] = static_cast<std::int16_t>((static_cast<int>(data[i]) - 128) * 256);
        }
    } else {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<std::int16_t>(u16(data + 2 * i));
        }
    }
    return std::make_shared<const AudioClip>(std::move(name), fmt.channels, fmt.sample_rate,
                                             std::move(samples));
}

// The whole stream into memory. A stream that turns out damaged part-way is refused whole
// (a sound with a hole in it is not worth playing half of).
AudioClipPtr decode_ogg(std::string name, std::span<const std::uint8_t> bytes, std::string& error) {
    std::unique_ptr<OggStream> ogg = OggStream::open(bytes, error);
    if (!ogg) return AudioClip::empty_clip(std::move(name));
    const int channels = ogg->channels();
    std::vector<std::int16_t> samples;
    // The length the last page claims is only a hint (it may be damaged); the cap is what
    // OggStream allows.
    samples.reserve(static_cast<std::size_t>(std::min<std::int64_t>(ogg->frames(), 1 << 22)) *
                    static_cast<std::size_t>(channels));
    const std::int64_t max_frames =
        static_cast<std::int64_t>(ogg->sample_rate()) * OggStream::kMaxSeconds;
    std::int16_t block[4096];
    const int block_frames = 4096 / channels;
    for (;;) {
        const int n = ogg->read(block, block_frames, error);
        if (n < 0) {
            error = "the stream is damaged after " + std::to_string(ogg->position()) +
                    " frames: " + error;
            return AudioClip::empty_clip(std::move(name));
        }
        if (n == 0) break;
        samples.insert(samples.end(), block, block + static_cast<std::size_t>(n) * channels);
        if (ogg->position() > max_frames) {
            error = "longer than " + std::to_string(OggStream::kMaxSeconds) + " seconds";
            return AudioClip::empty_clip(std::move(name));
        }
    }
    if (samples.empty()) {
        error = "no samples";
        return AudioClip::empty_clip(std::move(name));
    }
    return std::make_shared<const AudioClip>(std::move(name), channels, ogg->sample_rate(),
                                             std::move(samples));
}

bool is_wav(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 12 && tag_is(bytes.data(), "RIFF") && tag_is(bytes.data() + 8, "WAVE");
}
bool is_ogg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && tag_is(bytes.data(), "OggS");
}

}  // namespace

AudioClipPtr AudioClip::decode(std::string name, std::span<const std::uint8_t> bytes,
                               std::string& error) {
    error.clear();
    if (is_wav(bytes)) return decode_wav(std::move(name), bytes, error);
    if (is_ogg(bytes)) return decode_ogg(std::move(name), bytes, error);
    error = bytes.empty() ? "the file is empty" : "not a WAV or Ogg Vorbis file";
    return empty_clip(std::move(name));
}

AudioClipPtr AudioClip::stream(std::string name,
                               std::shared_ptr<const std::vector<std::uint8_t>> ogg_bytes,
                               std::string& error) {
    error.clear();
    OggInfo info;
    if (!ogg_bytes) {
        error = "no bytes";
        return empty_clip(std::move(name));
    }
    if (!OggStream::probe(*ogg_bytes, info, error)) return empty_clip(std::move(name));
    if (info.frames <= 0) {
        error = "no samples";
        return empty_clip(std::move(name));
    }
    return std::make_shared<const AudioClip>(std::move(name), info.channels, info.sample_rate,
                                             static_cast<std::size_t>(info.frames),
                                             std::move(ogg_bytes));
}

AudioClipPtr AudioClip::load(std::string name, std::vector<std::uint8_t> bytes,
                             std::string& error) {
    error.clear();
    if (is_ogg(bytes)) {
        // The headers say how long the sound is; a long one is decoded as it plays.
        OggInfo info;
        if (!OggStream::probe(bytes, info, error)) return empty_clip(std::move(name));
        const int channels = info.channels;
        const int rate = info.sample_rate;
        const std::int64_t frames = info.frames;
        if (static_cast<double>(frames) > static_cast<double>(kStreamAboveSeconds) * rate) {
            return std::make_shared<const AudioClip>(
                std::move(name), channels, rate, static_cast<std::size_t>(frames),
                std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)));
        }
    }
    return decode(std::move(name), bytes, error);
}

}  // namespace engine
