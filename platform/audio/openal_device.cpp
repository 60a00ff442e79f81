/*
 * Plays voices through OpenAL, one source per voice slot. A clip held whole is uploaded once into
 * a buffer kept by clip id, while a streamed clip is decoded piece by piece into a small ring of
 * buffers belonging to its slot. start_voice chooses between the two ways, and poll_voice must
 * then be called regularly, since that is where a stream gets its next buffers. The current OpenAL
 * context is shared by the whole process, so the device's methods call bind before they touch
 * sources or buffers. Teardown runs from sources to buffers to context to device.
 */
#include "platform/audio/openal_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/audio/ogg_stream.h"
#include "platform/scene/log.h"

namespace engine {
namespace {

// Saves a context switch on each call. Code that changes the current context in another way must
// reset this, as start and close do, or bind would wrongly skip the switch.
ALCcontext* g_bound = nullptr;  // the context last made current by any device

const char* al_error_text(ALenum e) {
    switch (e) {
        case AL_INVALID_NAME:
            return "invalid name";
        case AL_INVALID_ENUM:
            return "invalid enum";
        case AL_INVALID_VALUE:
            return "invalid value";
        case AL_INVALID_OPERATION:
            return "invalid operation";
        case AL_OUT_OF_MEMORY:
            return "out of memory";
        default:
            return "unknown error";
    }
}

}  // namespace

// A voice playing a streamed clip: its decoder and a short queue of OpenAL buffers that
// are refilled as the source finishes them. Kept per voice slot and reused, so a voice that
// starts a stream again allocates only its decoder.
struct StreamVoice {
    static constexpr int kBuffers = OpenALAudioDevice::kStreamBuffers;
    std::unique_ptr<OggStream> decoder;
    // Made together by stream_for and kept until close, also while the slot plays whole clips or
    // nothing.
    std::array<ALuint, kBuffers> ids{};          // every buffer of this voice
    std::array<ALuint, kBuffers> queue{};        // the queued ones, oldest first (a ring)
    std::array<std::int64_t, kBuffers> first{};  // clip frame each queued buffer starts at
    std::array<int, kBuffers> count{};           // frames in each queued buffer
    // Index of the oldest queued entry in queue, first and count, which share their indexes. The
    // next free entry is (head + queued) % kBuffers: in a ring of four, head 3 and queued 2 mean
    // entries 3 and 0 are in use and 1 is next.
    int head = 0;
    int queued = 0;
    std::vector<std::int16_t> pcm;  // one buffer's samples
    int buffer_frames = 0;
    std::int64_t next_frame = 0;  // the clip frame the decoder reads next
    bool ended = false;           // the decoder reached the end of a clip that does not loop
    // Set when decoding or queueing fails. queue_one then adds nothing more until start_stream
    // clears it for a new clip.
    bool failed = false;
};

struct OpenALAudioDevice::Impl {
    struct Buffer {
        // Weak, so this table does not keep a clip in memory; once it has expired, purge_buffers
        // may delete the OpenAL buffer.
        std::weak_ptr<const AudioClip> clip;
        ALuint id = 0;
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    std::string name;
    // Indexed by voice slot. The size is settled in start, and the number of voices follows from
    // it.
    std::vector<ALuint> sources;
    std::unordered_map<std::uint64_t, Buffer> buffers;  // by clip id
    // Set for loopback devices alone; render returns before using it on others.
    LPALCRENDERSAMPLESSOFT render_samples = nullptr;
    bool warned = false;
    std::vector<std::unique_ptr<StreamVoice>> streams;  // by voice slot, made on first use
    StreamStats stats;

    void bind() {
        if (g_bound != context) {
            alcMakeContextCurrent(context);
            g_bound = context;
        }
    }

    // Logs the first OpenAL error only, so a failing driver cannot flood the log.
    bool check(const char* what) {
        // Reading the error also clears it, and OpenAL keeps the first one until it is read, so
        // the failure may come from a call earlier than the one named in what. The result is false
        // even when nothing is logged.
        const ALenum e = alGetError();
        if (e == AL_NO_ERROR) return true;
        if (!warned) {
            warned = true;
            Log::error(std::string("audio: OpenAL ") + what + " failed: " + al_error_text(e));
        }
        return false;
    }

    // Frees the buffers of clips that no longer exist (no voice can hold them: voices keep
    // their clip alive).
    void purge_buffers() {
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.id);
                it = buffers.erase(it);
            } else {
                ++it;
            }
        }
    }

    ALuint buffer_for(const AudioClipPtr& clip) {
        if (auto it = buffers.find(clip->id()); it != buffers.end()) return it->second.id;
        // Done only when a clip has no buffer yet, so replaying a known clip costs one lookup.
        // Buffers of clips that are gone stay until the next such miss or until close.
        purge_buffers();
        const auto bytes = clip->samples().size() * sizeof(std::int16_t);
        // OpenAL takes the size as a signed 32-bit number. 0 is no buffer's name, so it serves as
        // the failure result and start_voice gives up on it.
        if (bytes > 0x7fffffff) return 0;
        ALuint id = 0;
        alGenBuffers(1, &id);
        if (!check("buffer creation")) return 0;
        alBufferData(id, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     clip->samples().data(), static_cast<ALsizei>(bytes), clip->sample_rate());
        if (!check("buffer upload")) {
            alDeleteBuffers(1, &id);
            return 0;
        }
        buffers.emplace(clip->id(), Buffer{clip, id});
        return id;
    }

    // ---- streamed clips ----

    StreamVoice* stream_for(int slot) {
        auto& st = streams[static_cast<std::size_t>(slot)];
        if (!st) {
            auto made = std::make_unique<StreamVoice>();
            alGenBuffers(StreamVoice::kBuffers, made->ids.data());
            // made is dropped on failure and the slot stays empty, so the next stream on it tries
            // again from the beginning.
            if (!check("stream buffer creation")) return nullptr;
            st = std::move(made);
        }
        return st.get();
    }

    void fail(StreamVoice& st, const AudioClip& clip, const std::string& why) {
        st.failed = true;
        ++stats.failures;
        char at[32];
        // This is how far the decoder has come, not what is being heard: buffers queued before
        // still play. Frame 66150 at 44100 Hz is shown as 1.50.
        std::snprintf(at, sizeof at, "%.2f",
                      static_cast<double>(st.next_frame) / clip.sample_rate());
        Log::error("audio: the sound \"" + clip.name() + "\" is damaged at " + at + " s (" + why +
                   "); it stops there");
    }

    // Decodes the next buffer's worth into st.pcm, going round to the start when the clip
    // loops. The frames decoded: 0 at the end of the clip or where it is damaged.
    int decode_next(StreamVoice& st, const AudioClip& clip, bool loop) {
        const int ch = clip.channels();
        int done = 0;
        bool went_round = false;
        std::string error;
        // Fills across the loop point, so the join falls inside a buffer and leaves no gap. With
        // room for 1000 frames and 100 left in a longer clip, it takes those 100, seeks to 0 and
        // takes 900 more. On damage, the frames gathered so far are still returned and queued.
        while (done < st.buffer_frames) {
            const int n = st.decoder->read(st.pcm.data() + static_cast<std::size_t>(done) * ch,
                                           st.buffer_frames - done, error);
            if (n < 0) {
                fail(st, clip, error);
                break;
            }
            if (n > 0) {
                done += n;
                st.next_frame += n;
                // Cleared by each read that yields frames, so a clip shorter than one buffer can
                // go round several times in one call.
                went_round = false;
                continue;
            }
            // The end: a looping clip starts over (once in a row: a stream that gives nothing
            // after its start is over).
            if (!loop || went_round) {
                st.ended = true;
                break;
            }
            if (!st.decoder->seek(0, error)) {
                fail(st, clip, error);
                break;
            }
            st.next_frame = 0;
            went_round = true;
        }
        return done;
    }

    // Decodes and queues one more buffer on `source`; false when none was queued.
    bool queue_one(StreamVoice& st, ALuint source, const AudioClip& clip, bool loop) {
        // These conditions are what end the fill loops in refill_from and poll_stream, which call
        // this until it returns false.
        if (st.ended || st.failed || st.queued == StreamVoice::kBuffers) return false;
        // Taken before decoding, which moves next_frame and may wrap it back towards 0;
        // stream_time needs the frame this buffer begins with.
        const std::int64_t start = st.next_frame;
        const int n = decode_next(st, clip, loop);
        if (n <= 0) return false;
        const int tail = (st.head + st.queued) % StreamVoice::kBuffers;
        // The buffers not queued are the ones after the queue in `ids` order of use: keep it
        // simple and find one that is not in the queue.
        ALuint id = 0;
        // One is free because queued is below kBuffers here. Writing to a buffer that is still on
        // a source is an error in OpenAL, so the ring must match what the source really holds.
        for (ALuint cand : st.ids) {
            bool used = false;
            for (int i = 0; i < st.queued; ++i)
                used |= st.queue[static_cast<std::size_t>((st.head + i) % StreamVoice::kBuffers)] ==
                        cand;
            if (!used) {
                id = cand;
                break;
            }
        }
        // Uploads the n frames decoded, not the whole of pcm: the last buffer of a clip may be
        // short, and 300 stereo frames make 1200 bytes.
        alBufferData(id, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     st.pcm.data(), static_cast<ALsizei>(n * clip.channels() * 2),
                     clip.sample_rate());
        alSourceQueueBuffers(source, 1, &id);
        if (!check("stream queue")) {
            st.failed = true;
            return false;
        }
        // Recorded only once OpenAL has accepted the buffer, so a failed call leaves the ring as
        // it was.
        st.queue[static_cast<std::size_t>(tail)] = id;
        st.first[static_cast<std::size_t>(tail)] = start;
        st.count[static_cast<std::size_t>(tail)] = n;
        ++st.queued;
        ++stats.buffers_queued;
        return true;
    }

    // Takes every buffer off the source and forgets the queue.
    void clear_queue(StreamVoice& st, ALuint source) {
        // Stopping must come first: OpenAL refuses to change AL_BUFFER on a playing or paused
        // source. Setting it to 0 then releases the whole queue at once, played or not.
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        st.head = 0;
        st.queued = 0;
    }

    // Reads the stream from `frame` and fills the queue; false when nothing could be queued.
    bool refill_from(StreamVoice& st, ALuint source, const AudioClip& clip, bool loop,
                     std::int64_t frame) {
        clear_queue(st, source);
        // The new place may lie before the end that was reached, and queue_one would refuse to
        // work with this still set.
        st.ended = false;
        std::string error;
        if (frame > 0 && !st.decoder->seek(frame, error)) {
            fail(st, clip, error);
            return false;
        }
        // Asked of the decoder instead of copied from frame, because seek limits the frame to the
        // clip's length and may stop early when the stream is shorter than it claims.
        st.next_frame = st.decoder->position();
        while (queue_one(st, source, clip, loop)) {
        }
        return st.queued > 0;
    }

    bool start_stream(int slot, const AudioClip& clip, bool loop, float start_time) {
        StreamVoice* st = stream_for(slot);
        if (!st) return false;
        std::string error;
        // The clip already knows these values, so open need not look up the length again each time
        // the sound starts.
        const OggInfo known{clip.channels(), clip.sample_rate(),
                            static_cast<std::int64_t>(clip.frames())};
        st->decoder = OggStream::open(clip.encoded(), error, &known);
        st->failed = false;
        if (!st->decoder) {
            Log::error("audio: cannot stream the sound \"" + clip.name() + "\": " + error);
            return false;
        }
        // At least one frame, since a size of 0 would let decode_next return nothing without ever
        // reaching the end. pcm is sized from it below, and decode_next writes up to buffer_frames
        // frames there.
        st->buffer_frames =
            std::max(1, static_cast<int>(std::lround(clip.sample_rate() * kStreamBufferSeconds)));
        st->pcm.resize(static_cast<std::size_t>(st->buffer_frames) * clip.channels());
        const auto frame = static_cast<std::int64_t>(std::llround(start_time * clip.sample_rate()));
        // Nothing is queued when, for example, a clip that does not loop is started at its very
        // end. Without a decoder, the slot counts as having no stream for polling, time and
        // seeking.
        if (!refill_from(*st, sources[static_cast<std::size_t>(slot)], clip, loop, frame)) {
            st->decoder.reset();
            return false;
        }
        return true;
    }

    void stop_stream(int slot) {
        StreamVoice* st = streams[static_cast<std::size_t>(slot)].get();
        // stop_voice comes here for whole clips too, and a slot that has never streamed has
        // nothing to stop. For the others only the decoder is freed; the buffers and pcm wait for
        // the next stream.
        if (!st) return;
        clear_queue(*st, sources[static_cast<std::size_t>(slot)]);
        st->decoder.reset();
    }

    // Once a frame: takes back the buffers the source has played and queues new ones.
    bool poll_stream(int slot, const AudioClip& clip, bool loop) {
        StreamVoice* st = streams[static_cast<std::size_t>(slot)].get();
        if (!st || !st->decoder) return false;
        const ALuint s = sources[static_cast<std::size_t>(slot)];
        ALint processed = 0;
        alGetSourcei(s, AL_BUFFERS_PROCESSED, &processed);
        // Sources give buffers back in the order they were queued, so moving head by one keeps the
        // ring in step. This has to come before the refill, which can use only entries that are no
        // longer queued.
        for (; processed > 0 && st->queued > 0; --processed) {
            ALuint id = 0;
            alSourceUnqueueBuffers(s, 1, &id);
            st->head = (st->head + 1) % StreamVoice::kBuffers;
            --st->queued;
        }
        while (queue_one(*st, s, clip, loop)) {
        }
        ALint state = AL_STOPPED;
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        // Playing, paused and not yet started all count as alive, so a voice started held is not
        // taken for finished.
        if (state != AL_STOPPED) return true;
        if (st->queued > 0 && !st->failed) {
            // It ran dry before the next buffer came (a long frame): it goes on.
            ++stats.underruns;
            // A source that ran out stays stopped even when buffers are added, so it has to be
            // started again by hand.
            alSourcePlay(s);
            return true;
        }
        return false;  // played to the end, or to where it is damaged
    }

    float stream_time(int slot, const AudioClip& clip) const {
        const StreamVoice* st = streams[static_cast<std::size_t>(slot)].get();
        if (!st || !st->decoder) return 0;
        ALint offset = 0;
        alGetSourcei(sources[static_cast<std::size_t>(slot)], AL_SAMPLE_OFFSET, &offset);
        // The offset counts from the oldest buffer still queued.
        std::int64_t pos = std::max(0, offset);
        // The answer when the queue is empty or the offset lies beyond it: the place the decoder
        // has reached.
        std::int64_t frame = st->next_frame;
        for (int i = 0; i < st->queued; ++i) {
            const auto k = static_cast<std::size_t>((st->head + i) % StreamVoice::kBuffers);
            // With two queued buffers of 1000 frames starting at 5000 and 6000, an offset of 1200
            // skips the first, leaves 200 and gives frame 6200.
            if (pos < st->count[k]) {
                frame = st->first[k] + pos;
                break;
            }
            pos -= st->count[k];
        }
        // A buffer that crosses the loop point counts on past the end: in a clip of 10000 frames,
        // 300 frames into a buffer that starts at 9900 is 10200, which is really frame 200.
        if (clip.frames() > 0) frame %= static_cast<std::int64_t>(clip.frames());
        return static_cast<float>(static_cast<double>(frame) / clip.sample_rate());
    }

    void seek_stream(int slot, const AudioClip& clip, bool loop, float seconds) {
        StreamVoice* st = streams[static_cast<std::size_t>(slot)].get();
        if (!st || !st->decoder || st->failed) return;
        const ALuint s = sources[static_cast<std::size_t>(slot)];
        ALint state = AL_STOPPED;
        // Read before refill_from, which stops the source and would hide that it was playing.
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        const auto frame = static_cast<std::int64_t>(std::llround(seconds * clip.sample_rate()));
        if (refill_from(*st, s, clip, loop, frame) && state == AL_PLAYING) alSourcePlay(s);
    }

    void close() {
        // The null checks let this run after a start that failed halfway, with or without a
        // context.
        if (context) {
            bind();
            if (!sources.empty()) {
                alSourceStopv(static_cast<ALsizei>(sources.size()), sources.data());
                // Buffers still attached to a source cannot be deleted, so the sources let go of
                // them first.
                for (ALuint s : sources)
                    alSourcei(s, AL_BUFFER, 0);
                alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
            }
            for (auto& [id, b] : buffers)
                alDeleteBuffers(1, &b.id);
            buffers.clear();
            for (auto& st : streams) {
                // Slots that never streamed hold no StreamVoice. Stream buffers are not in the
                // buffers table, so they are deleted separately here.
                if (st && st->ids[0] != 0) alDeleteBuffers(StreamVoice::kBuffers, st->ids.data());
            }
            streams.clear();
            sources.clear();
            // The context is released before it is destroyed, since it must not be current then,
            // and forgetting it in g_bound makes the next device's bind switch for real.
            alcMakeContextCurrent(nullptr);
            g_bound = nullptr;
            alcDestroyContext(context);
            context = nullptr;
        }
        if (device) {
            alcCloseDevice(device);
            device = nullptr;
        }
    }

    // Makes the context and the voices' sources; false (with `error`) on failure.
    bool start(const ALCint* attrs, std::string& error) {
        context = alcCreateContext(device, attrs);
        if (!context) {
            error = "OpenAL could not create a context";
            return false;
        }
        // Makes the bind below switch to the new context whatever was remembered. The alGetError
        // after it discards any older error, which would otherwise look like a failed first
        // source.
        g_bound = nullptr;
        bind();
        alGetError();
        // As many sources as the device allows, up to the pool size.
        for (int i = 0; i < kMaxVoices; ++i) {
            ALuint s = 0;
            alGenSources(1, &s);
            // Running out is expected here and simply makes the pool smaller. check is not used,
            // because it would log this and spend the single error message.
            if (alGetError() != AL_NO_ERROR) break;
            // Fixed at the listener with no fall-off over distance, so loudness depends on the
            // gains alone.
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(s, AL_POSITION, 0, 0, 0);
            alSourcef(s, AL_ROLLOFF_FACTOR, 0);
            sources.push_back(s);
        }
        if (sources.empty()) {
            // The context is left for the caller to free through close.
            error = "OpenAL gave no sources";
            return false;
        }
        // One empty entry per source, so a valid slot is a valid index here as well.
        streams.resize(sources.size());
        const ALCchar* n = alcGetString(device, ALC_DEVICE_SPECIFIER);
        name = n ? n : "";
        return true;
    }
};

OpenALAudioDevice::OpenALAudioDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    // The pool gets exactly as many voices as there are sources, which is why a slot can index
    // sources and streams without a range check.
    init_voices(static_cast<int>(impl_->sources.size()));
}

OpenALAudioDevice::~OpenALAudioDevice() {
    impl_->close();
}

std::unique_ptr<OpenALAudioDevice> OpenALAudioDevice::open(std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->device = alcOpenDevice(nullptr);
    if (!impl->device) {
        error = "OpenAL found no sound device";
        return nullptr;
    }
    if (!impl->start(nullptr, error)) {
        // Impl has no destructor that frees OpenAL objects, so a failed start has to be cleaned up
        // by hand before impl goes.
        impl->close();
        return nullptr;
    }
    return std::unique_ptr<OpenALAudioDevice>(new OpenALAudioDevice(std::move(impl)));
}

std::unique_ptr<OpenALAudioDevice> OpenALAudioDevice::open_loopback(int sample_rate,
                                                                    std::string& error) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "OpenAL has no loopback rendering (ALC_SOFT_loopback)";
        return nullptr;
    }
    // Extension functions are looked up by name at run time, and either may come back null even
    // when the extension is reported, hence the check below.
    auto open_fn = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto impl = std::make_unique<Impl>();
    impl->render_samples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open_fn || !impl->render_samples) {
        error = "OpenAL loopback functions are missing";
        return nullptr;
    }
    impl->device = open_fn(nullptr);
    if (!impl->device) {
        error = "OpenAL could not open a loopback device";
        return nullptr;
    }
    impl->loopback = true;
    // Fixes what render writes: interleaved stereo floats, so 512 frames need room for 1024
    // values. The list ends with 0.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            sample_rate,
                            0};
    if (!impl->start(attrs, error)) {
        impl->close();
        return nullptr;
    }
    return std::unique_ptr<OpenALAudioDevice>(new OpenALAudioDevice(std::move(impl)));
}

const std::string& OpenALAudioDevice::device_name() const {
    return impl_->name;
}
bool OpenALAudioDevice::is_loopback() const {
    return impl_->loopback;
}
// Counts buffers of whole clips, including those of vanished clips not purged yet; stream buffers
// are not in it.
std::size_t OpenALAudioDevice::buffer_count() const {
    return impl_->buffers.size();
}
const OpenALAudioDevice::StreamStats& OpenALAudioDevice::stream_stats() const {
    return impl_->stats;
}

void OpenALAudioDevice::render(float* out, int frames) {
    if (!impl_->loopback || frames <= 0) return;
    impl_->bind();
    impl_->render_samples(impl_->device, out, frames);
}

bool OpenALAudioDevice::start_voice(int slot, float start_time, bool held) {
    impl_->bind();
    // The clip and settings must already be stored in the voice, since they decide the path taken
    // and what is applied to the source.
    const Voice& v = voice(slot);
    const ALuint s = impl_->sources[static_cast<std::size_t>(slot)];
    if (v.clip->streamed()) {
        if (!impl_->start_stream(slot, *v.clip, v.settings.loop, start_time)) return false;
        apply_settings(slot);
    } else {
        const ALuint buffer = impl_->buffer_for(v.clip);
        if (buffer == 0) return false;
        alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
        // Before playing, because the source still carries the gain, pitch and looping of the
        // slot's previous voice.
        apply_settings(slot);
        if (start_time > 0) alSourcef(s, AL_SEC_OFFSET, start_time);
    }
    // A held voice is fully prepared but silent until hold_voice(slot, false) plays it.
    if (!held) alSourcePlay(s);
    // Also catches errors from the attach, settings and offset calls above, as OpenAL keeps an
    // error until it is read.
    if (!impl_->check("play")) {
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
        return false;
    }
    return true;
}

void OpenALAudioDevice::stop_voice(int slot) {
    impl_->bind();
    const ALuint s = impl_->sources[static_cast<std::size_t>(slot)];
    alSourceStop(s);
    // Detaching matters beyond silence: purge_buffers can delete a clip's buffer only when no
    // source holds it.
    alSourcei(s, AL_BUFFER, 0);
    impl_->stop_stream(slot);
}

void OpenALAudioDevice::apply_settings(int slot) {
    impl_->bind();
    const ALuint s = impl_->sources[static_cast<std::size_t>(slot)];
    const VoiceSettings& st = voice(slot).settings;
    // Muting is a gain of 0, so the voice keeps running and is at the right place when unmuted.
    alSourcef(s, AL_GAIN, st.muted ? 0.0f : st.volume);
    alSourcef(s, AL_PITCH, st.pitch);
    // A stream loops by decoding from the start again; OpenAL looping would repeat the queue.
    const bool streamed = voice(slot).clip && voice(slot).clip->streamed();
    alSourcei(s, AL_LOOPING, st.loop && !streamed ? AL_TRUE : AL_FALSE);
}

void OpenALAudioDevice::hold_voice(int slot, bool held) {
    impl_->bind();
    const ALuint s = impl_->sources[static_cast<std::size_t>(slot)];
    if (held) {
        alSourcePause(s);
    } else {
        alSourcePlay(s);  // resumes a paused source, starts one that was started held
    }
}

bool OpenALAudioDevice::poll_voice(int slot, float) {
    impl_->bind();
    const Voice& v = voice(slot);
    if (v.clip->streamed()) return impl_->poll_stream(slot, *v.clip, v.settings.loop);
    ALint state = AL_STOPPED;
    alGetSourcei(impl_->sources[static_cast<std::size_t>(slot)], AL_SOURCE_STATE, &state);
    // Paused counts as alive; a whole clip has ended when its source stops by itself.
    return state == AL_PLAYING || state == AL_PAUSED;
}

float OpenALAudioDevice::voice_time(int slot) const {
    impl_->bind();
    if (voice(slot).clip->streamed()) return impl_->stream_time(slot, *voice(slot).clip);
    // For a whole clip the source's own offset is the clip time. For a stream it covers just the
    // queued buffers, so stream_time has to work it out.
    ALfloat t = 0;
    alGetSourcef(impl_->sources[static_cast<std::size_t>(slot)], AL_SEC_OFFSET, &t);
    return t;
}

void OpenALAudioDevice::seek_voice(int slot, float seconds) {
    impl_->bind();
    const Voice& v = voice(slot);
    if (v.clip->streamed()) {
        impl_->seek_stream(slot, *v.clip, v.settings.loop, seconds);
        return;
    }
    alSourcef(impl_->sources[static_cast<std::size_t>(slot)], AL_SEC_OFFSET, seconds);
}

void OpenALAudioDevice::apply_master_volume() {
    impl_->bind();
    // The listener's gain scales all sources of the context at once, so the voices' own volumes
    // stay untouched.
    alListenerf(AL_GAIN, master_volume());
}

}  // namespace engine
