#pragma once
// WAV bytes written in code (so every test knows exactly what the file holds), a scratch
// folder per test, and a content folder with a sounds/ directory.

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace audiotest {

// Low byte first, as RIFF stores integers; bits above the sixteenth are dropped, so callers must
// keep `v` within range.
inline void put16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xff));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}
inline void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}
inline void put_tag(std::vector<std::uint8_t>& b, const char* t) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(t[i]));
}

// Only fmt_chunk reads `format`; pcm looks at `bits` alone and writes integers, so a float file
// needs its data bytes built separately.
struct WavSpec {
    int channels = 1;
    int rate = 48000;
    int bits = 16;
    int format = 1;  // 1 PCM, 3 float, 0xFFFE extensible
};

// The fmt chunk (16 bytes, or 40 for the extensible form).
inline std::vector<std::uint8_t> fmt_chunk(const WavSpec& s) {
    std::vector<std::uint8_t> b;
    put_tag(b, "fmt ");
    const bool ext = s.format == 0xFFFE;
    put32(b, ext ? 40 : 16);
    put16(b, static_cast<unsigned>(s.format));
    put16(b, static_cast<unsigned>(s.channels));
    put32(b, static_cast<std::uint32_t>(s.rate));
    // Bytes per frame: stereo at 16 bits gives 2 * 16 / 8 = 4, and at 48000 Hz a byte rate of
    // 192000.
    const unsigned block = static_cast<unsigned>(s.channels * s.bits / 8);
    put32(b, static_cast<std::uint32_t>(s.rate) * block);
    put16(b, block);
    put16(b, static_cast<unsigned>(s.bits));
    if (ext) {
        // Bytes still to come in the extension: 2 for the valid bits, 4 for the mask and 16 for
        // the GUID.
        put16(b, 22);
        put16(b, static_cast<unsigned>(s.bits));
        put32(b, s.channels == 2 ? 3 : 4);  // speaker mask
        const std::uint8_t pcm_guid[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                           0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        b.insert(b.end(), pcm_guid, pcm_guid + 16);
    }
    return b;
}

inline std::vector<std::uint8_t> chunk(const char* tag, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> b;
    put_tag(b, tag);
    put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    // Chunks start on even offsets, so an odd body gets a pad byte that the length above leaves
    // out.
    if (body.size() & 1) b.push_back(0);
    return b;
}

inline std::vector<std::uint8_t> riff(const std::vector<std::vector<std::uint8_t>>& chunks) {
    std::vector<std::uint8_t> b;
    put_tag(b, "RIFF");
    // Starts at 4 for the WAVE tag; the RIFF tag and the size field itself are not counted.
    std::size_t size = 4;
    for (const auto& c : chunks)
        size += c.size();
    put32(b, static_cast<std::uint32_t>(size));
    put_tag(b, "WAVE");
    for (const auto& c : chunks)
        b.insert(b.end(), c.begin(), c.end());
    return b;
}

// Sample bytes for `samples` (interleaved, 16-bit values; 8-bit files keep the top byte).
inline std::vector<std::uint8_t> pcm(const WavSpec& s, const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> b;
    for (std::int16_t v : samples) {
        if (s.bits == 8) {
            // 8-bit WAV samples are unsigned around 128: 0 becomes 128, -32768 becomes 0 and 32767
            // becomes 255.
            b.push_back(static_cast<std::uint8_t>((v >> 8) + 128));
        } else {
            put16(b, static_cast<std::uint16_t>(v));
        }
    }
    return b;
}

inline std::vector<std::uint8_t> wav(const WavSpec& s, const std::vector<std::int16_t>& samples) {
    return riff({fmt_chunk(s), chunk("data", pcm(s, samples))});
}

// A sine of `seconds` at `hz`, amplitude `amp` of full scale, on every channel.
inline std::vector<std::int16_t> tone(int channels, int rate, double seconds, double hz = 440,
                                      double amp = 0.5) {
    const auto frames = static_cast<std::size_t>(std::lround(seconds * rate));
    std::vector<std::int16_t> out(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double v = amp * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate);
        for (int c = 0; c < channels; ++c) {
            out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<std::int16_t>(std::lround(v * 32767));
        }
    }
    return out;
}

inline void write_file(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened gives an empty vector, not an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The Ogg pages of `bytes`: where each starts, its length and its last granule position.
struct OggPage {
    std::size_t offset = 0, size = 0;
    std::int64_t granule = 0;
};
inline std::vector<OggPage> ogg_pages(const std::vector<std::uint8_t>& d) {
    std::vector<OggPage> pages;
    std::size_t off = 0;
    while (off + 27 <= d.size() && d[off] == 'O' && d[off + 1] == 'g' && d[off + 2] == 'g' &&
           d[off + 3] == 'S') {
        const std::size_t segments = d[off + 26];
        if (off + 27 + segments > d.size()) break;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i)
            body += d[off + 27 + i];
        const std::size_t end = off + 27 + segments + body;
        if (end > d.size()) break;
        std::int64_t g = 0;
        for (int i = 7; i >= 0; --i)
            g = g << 8 | d[off + 6 + static_cast<std::size_t>(i)];
        pages.push_back({off, end - off, g});
        off = end;
    }
    return pages;
}

// Makes every whole page's checksum match its bytes again, as a damaged file whose
// checksums were kept right would have them (the decoder then sees the damage itself
// instead of dropping the page).
inline void fix_ogg_checksums(std::vector<std::uint8_t>& d) {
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
    for (const OggPage& p : ogg_pages(d)) {
        for (std::size_t i = 22; i < 26; ++i)
            d[p.offset + i] = 0;
        std::uint32_t crc = 0;
        for (std::size_t i = p.offset; i < p.offset + p.size; ++i)
            crc = crc << 8 ^ table[((crc >> 24) & 0xff) ^ d[i]];
        for (std::size_t i = 0; i < 4; ++i)
            d[p.offset + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    }
}

// A fresh folder under the system's temp dir, removed with the object.
class ScratchDir {
  public:
    ScratchDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("sniper_audio_" + std::to_string(rd()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(path_ / "sounds");
    }
    ~ScratchDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    void add_sound(const std::string& file, const std::vector<std::uint8_t>& bytes) const {
        write_file(path_ / "sounds" / file, bytes);
    }

  private:
    std::filesystem::path path_;
};

}  // namespace audiotest
