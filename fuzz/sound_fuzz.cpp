// Feeds its bytes to the sound decoders the clip library uses for content/sounds: the whole
// decode (WAV or Ogg Vorbis) and the stream a long Ogg sound plays through (read in pieces,
// then from the start again as a loop does). Ogg input is tried twice: as it is, and with
// every whole page's checksum made right, so that damage reaches the Vorbis decoder itself
// instead of being dropped with its page.
//
//   build-fuzz/fuzz/fuzz_sound -runs=1000000 corpus/ content/sounds/

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/ogg_stream.h"

namespace {

void fix_page_checksums(std::vector<std::uint8_t>& d) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    std::size_t off = 0;
    while (off + 27 <= d.size() && std::memcmp(&d[off], "OggS", 4) == 0) {
        const std::size_t segments = d[off + 26];
        if (off + 27 + segments > d.size()) return;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i)
            body += d[off + 27 + i];
        const std::size_t end = off + 27 + segments + body;
        if (end > d.size()) return;
        std::memset(&d[off + 22], 0, 4);
        std::uint32_t crc = 0;
        for (std::size_t i = off; i < end; ++i)
            crc = crc << 8 ^ table[((crc >> 24) & 0xff) ^ d[i]];
        for (std::size_t i = 0; i < 4; ++i)
            d[off + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
        off = end;
    }
}

void stream(std::span<const std::uint8_t> bytes) {
    std::string error;
    auto s = engine::OggStream::open(bytes, error);
    if (!s) return;
    std::int16_t pcm[2 * 1500];
    // Twice round, in the odd-sized pieces a queue buffer might take, and a seek past the
    // middle; bounded so that a stream claiming hours stays quick.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 64 && s->read(pcm, 1500 - 7 * round, error) > 0; ++i) {
        }
        if (!s->seek(round == 0 ? 0 : s->frames() / 2, error)) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::string error;
    engine::AudioClip::decode("fuzz", bytes, error);
    if (size < 4 || std::memcmp(data, "OggS", 4) != 0) return 0;
    stream(bytes);
    std::vector<std::uint8_t> fixed(data, data + size);
    fix_page_checksums(fixed);
    engine::AudioClip::decode("fuzz", fixed, error);
    stream(fixed);
    engine::AudioClip::load("fuzz", std::move(fixed), error);
    return 0;
}
