/*
 * Decodes Ogg Vorbis bytes held in memory into interleaved 16-bit samples, a piece at a time.
 * probe opens the bytes as a seekable file, to check the format and find the length, and then
 * drops that decoder. open runs probe unless its result is handed in, and opens the bytes again
 * for reading straight through. After that read moves position_ forward, while seek reopens the
 * decoder and reads up to the wanted frame. Once read or seek meets damage, failed_ makes later
 * calls to both of them fail too.
 */
#include "platform/audio/ogg_stream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

// Shared by the streams of the process and atomic, so streams on different threads can add to it.
// Frames decoded only to be thrown away by seek count as well, since seek goes through read.
std::atomic<std::uint64_t> g_frames_decoded{0};

const char* vorbis_error_text(long code) {
    switch (code) {
        case OV_EREAD:
            return "the stream could not be read";
        case OV_ENOTVORBIS:
            return "not a Vorbis stream";
        case OV_EVERSION:
            return "an unknown Vorbis version";
        case OV_EBADHEADER:
            return "a damaged Vorbis header";
        case OV_EFAULT:
            return "the decoder failed on damaged data";
        case OV_HOLE:
            return "a hole in the stream (a damaged or missing page)";
        case OV_EBADLINK:
            return "a damaged link in the stream";
        case OV_EINVAL:
            return "the stream cannot be read there";
        case OV_ENOSEEK:
            return "the stream cannot be sought";
        default:
            return "damaged data";
    }
}

// The decoder reads the bytes through these, as it would read a file.
struct MemoryReader {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    // Stays within 0..size: mem_read and mem_seek both keep to that, so size - pos cannot wrap
    // round.
    std::size_t pos = 0;
};

// Works like fread: it returns whole items, not bytes, and 0 at the end. With 100 bytes left, a
// request for 4096 items of size 1 copies 100 and returns 100.
std::size_t mem_read(void* ptr, std::size_t size, std::size_t count, void* source) {
    auto* r = static_cast<MemoryReader*>(source);
    if (size == 0 || count == 0) return 0;
    const std::size_t left = r->size - r->pos;
    const std::size_t items = std::min(count, left / size);
    std::memcpy(ptr, r->data + r->pos, items * size);
    r->pos += items * size;
    return items;
}

int mem_seek(void* source, ogg_int64_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<ogg_int64_t>(r->pos);
    } else if (whence == SEEK_END) {
        base = static_cast<ogg_int64_t>(r->size);
    } else if (whence != SEEK_SET) {
        return -1;
    }
    // Compared before adding, so a wild offset from a damaged file cannot overflow. With 100 bytes
    // and SEEK_END, base is 100 and offsets from -100 to 0 pass; -10 gives position 90. A refused
    // seek leaves pos alone.
    if (offset < -base || offset > static_cast<ogg_int64_t>(r->size) - base) return -1;
    r->pos = static_cast<std::size_t>(base + offset);
    return 0;
}

long mem_tell(void* source) {
    // The cast holds even where long has 32 bits: probe, which passes this callback, refuses more
    // than 0x7fffffff bytes first.
    return static_cast<long>(static_cast<MemoryReader*>(source)->pos);
}

}  // namespace

struct OggStream::Impl {
    std::shared_ptr<const std::vector<std::uint8_t>> owned;
    // The decoder keeps the address of this member as its data source, so an Impl must stay where
    // it is while open; OggStream holds it through a unique_ptr for that.
    MemoryReader reader;
    OggVorbis_File file{};
    bool is_open = false;

    void close() {
        // ov_clear may run only on a file that opened, hence the flag; clearing the flag makes a
        // second close harmless.
        if (is_open) ov_clear(&file);
        is_open = false;
    }
    ~Impl() { close(); }

    // Opens the bytes from their start as a stream that is read straight through: the
    // decoder never seeks in it (its seeking code has failed on damaged files: a read after
    // a seek back to the start wrote through a negative length in libogg). 0 or an OV_ code.
    int open_for_decoding() {
        close();
        reader.pos = 0;
        const ov_callbacks straight{mem_read, nullptr, nullptr, nullptr};
        const int code = ov_open_callbacks(&reader, &file, nullptr, 0, straight);
        is_open = code == 0;
        return code;
    }
};

OggStream::OggStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OggStream::~OggStream() = default;

std::unique_ptr<OggStream> OggStream::open(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                           std::string& error, const OggInfo* known) {
    if (!bytes) {
        error = "no bytes";
        return nullptr;
    }
    // The view points into the vector, which stays in place when the shared_ptr is moved into
    // owned below; owned then keeps the bytes alive as long as the decoder.
    const std::span<const std::uint8_t> view(*bytes);
    auto stream = open(view, error, known);
    if (stream) stream->impl_->owned = std::move(bytes);
    return stream;
}

std::unique_ptr<OggStream> OggStream::open(std::span<const std::uint8_t> bytes, std::string& error,
                                           const OggInfo* known) {
    OggInfo info;
    if (known != nullptr) {
        // With known, the size, rate and length limits in probe are not applied again and frames
        // is taken as given, so it must come from a probe of these same bytes.
        info = *known;
    } else if (!probe(bytes, info, error)) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->reader = {bytes.data(), bytes.size(), 0};
    if (const int code = impl->open_for_decoding(); code != 0) {
        error = std::string("not a readable Ogg Vorbis stream: ") + vorbis_error_text(code);
        return nullptr;
    }
    const vorbis_info* vi = ov_info(&impl->file, -1);
    // Ties the second opening to what probe or the caller said: read sizes its output by
    // channels_, so a different channel count must not get through.
    if (vi == nullptr || vi->channels != info.channels || vi->rate != info.sample_rate) {
        error = "not a readable Ogg Vorbis stream: its headers read differently";
        return nullptr;
    }
    std::unique_ptr<OggStream> s(new OggStream(std::move(impl)));
    s->channels_ = info.channels;
    s->rate_ = info.sample_rate;
    s->frames_ = info.frames;
    return s;
}

bool OggStream::probe(std::span<const std::uint8_t> bytes, OggInfo& out, std::string& error) {
    error.clear();
    if (bytes.size() > 0x7fffffff) {
        error = "the file is too large";
        return false;
    }
    // Read as a file that can be sought in, so the decoder finds the last page and with it
    // the length; it decodes no sound for that.
    Impl impl;
    impl.reader = {bytes.data(), bytes.size(), 0};
    const ov_callbacks callbacks{mem_read, mem_seek, nullptr, mem_tell};
    const int code = ov_open_callbacks(&impl.reader, &impl.file, nullptr, 0, callbacks);
    if (code != 0) {
        // On failure the decoder has already freed what it took.
        error = std::string("not a readable Ogg Vorbis stream: ") + vorbis_error_text(code);
        return false;
    }
    // From here on the destructor of impl frees the decoder, whichever return is taken.
    impl.is_open = true;
    const vorbis_info* info = ov_info(&impl.file, -1);
    const ogg_int64_t total = ov_pcm_total(&impl.file, -1);
    if (info == nullptr) {
        error = "not a readable Ogg Vorbis stream: no stream information";
        return false;
    }
    if (info->channels != 1 && info->channels != 2) {
        error = std::to_string(info->channels) + " channels (only mono and stereo play)";
        return false;
    }
    if (info->rate <= 0 || info->rate > kMaxSampleRate) {
        error = "bad sample rate " + std::to_string(info->rate);
        return false;
    }
    // Every link of a chained stream must play as the first one does.
    for (long link = 1; link < ov_streams(&impl.file); ++link) {
        const vorbis_info* li = ov_info(&impl.file, static_cast<int>(link));
        if (li == nullptr || li->channels != info->channels || li->rate != info->rate) {
            error = "the stream changes its format at link " + std::to_string(link);
            return false;
        }
    }
    if (total < 0) {
        error = std::string("the length cannot be read: ") + vorbis_error_text(total);
        return false;
    }
    // At 44100 Hz the limit is 44100 * 1800 = 79,380,000 frames; exactly that many still pass.
    if (total > static_cast<ogg_int64_t>(info->rate) * kMaxSeconds) {
        error = "longer than " + std::to_string(kMaxSeconds) + " seconds (a damaged length?)";
        return false;
    }
    // Written only after the checks have passed, so a failed probe leaves out as it was.
    out.channels = info->channels;
    out.sample_rate = static_cast<int>(info->rate);
    out.frames = total;
    return true;
}

int OggStream::read(std::int16_t* out, int max_frames, std::string& error) {
    if (failed_) {
        error = "the stream is damaged";
        return -1;
    }
    int done = 0;
    // ov_read gives at most about one packet per call, often far less than asked, so it is called
    // until the request is full or the stream ends.
    while (done < max_frames) {
        int link = 0;
        // In bytes: 1000 stereo frames still wanted make 1000 * 2 * 2 = 4000. The arguments 0, 2,
        // 1 below ask for little-endian, 16-bit, signed samples.
        const int want = (max_frames - done) * channels_ * 2;
        const long got = ov_read(&impl_->file, reinterpret_cast<char*>(out + done * channels_),
                                 want, 0, 2, 1, &link);
        if (got == 0) break;
        if (got < 0) {
            // A hole ends the stream here, although the library could carry on after one. Frames
            // this call had already written to out are neither returned nor added to position_.
            failed_ = true;
            error = vorbis_error_text(got);
            return -1;
        }
        const vorbis_info* li = ov_info(&impl_->file, link);
        if (li == nullptr || li->channels != channels_ || li->rate != rate_) {
            failed_ = true;
            error = "the stream changes its format at link " + std::to_string(link);
            return -1;
        }
        done += static_cast<int>(got / (2 * channels_));
    }
    position_ += done;
    g_frames_decoded += static_cast<std::uint64_t>(done);
    return done;
}

bool OggStream::seek(std::int64_t frame, std::string& error) {
    if (failed_) {
        error = "the stream is damaged";
        return false;
    }
    // A frame past the end becomes the end, and a negative one the start.
    frame = std::clamp<std::int64_t>(frame, 0, frames_);
    // From the start again, then decoded up to the frame (a loop seeks only to 0).
    if (const int code = impl_->open_for_decoding(); code != 0) {
        failed_ = true;
        error = vorbis_error_text(code);
        return false;
    }
    position_ = 0;
    std::int16_t scratch[4096];
    // Whole frames that fit in scratch: 4096 for mono, 2048 for stereo. A stereo seek to frame
    // 5000 reads 2048, 2048 and 904, so the cost grows with the distance from the start.
    const int piece = 4096 / channels_;
    while (position_ < frame) {
        const int n = read(
            scratch, static_cast<int>(std::min<std::int64_t>(piece, frame - position_)), error);
        if (n < 0) return false;
        if (n == 0) break;  // the stream is shorter than its last page said
    }
    // Also true when the stream ended early, so a caller that needs the real place must ask
    // position().
    return true;
}

std::uint64_t OggStream::frames_decoded_total() {
    return g_frames_decoded.load();
}

}  // namespace engine
