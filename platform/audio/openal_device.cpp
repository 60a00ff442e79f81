/*
 * Implements the audio device hooks on OpenAL, with one OpenAL source standing for each voice
 * slot. open() and open_loopback() build an Impl, and the constructor sizes the voice pool by the
 * sources it obtained. Starting a voice uploads or reuses the clip's buffer, attaches it to the
 * slot's source, applies the settings and plays unless held. OpenAL calls act on the process's
 * current context, so the hooks call bind() first to switch to this device's own. Impl has no
 * destructor, so close() must run before it is dropped.
 */
#include "platform/audio/openal_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/scene/log.h"

namespace engine {
namespace {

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

struct OpenALAudioDevice::Impl {
    // A cached upload. The weak pointer lets the cache notice a dead clip without keeping it
    // alive.
    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        ALuint id = 0;
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    std::string name;
    // Indexed by voice slot; the size is fixed once start() has succeeded.
    std::vector<ALuint> sources;
    std::unordered_map<std::uint64_t, Buffer> buffers;  // by clip id
    // Set only by open_loopback(); render() tests `loopback` before calling through it.
    LPALCRENDERSAMPLESSOFT render_samples = nullptr;
    bool warned = false;

    // Skips the switch when this context was the last one bound. That holds only while context
    // changes go through g_bound, so code that makes a context current must update it too.
    void bind() {
        if (g_bound != context) {
            alcMakeContextCurrent(context);
            g_bound = context;
        }
    }

    // Logs the first OpenAL error only, so a failing driver cannot flood the log.
    bool check(const char* what) {
        // Reading the error also clears it, so each check covers the calls since the previous
        // read. The result is false on every failure, even when nothing more is logged.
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

    // Returns the clip's buffer, uploading it on a miss, or 0 on failure. Dead clips are purged
    // only on a miss, so buffer_count() can include them until the next new clip is played.
    ALuint buffer_for(const AudioClipPtr& clip) {
        if (auto it = buffers.find(clip->id()); it != buffers.end()) return it->second.id;
        purge_buffers();
        const auto bytes = clip->samples().size() * sizeof(std::int16_t);
        // The size is passed as a signed 32-bit ALsizei, which a larger clip would overflow. One
        // second of stereo at 44100 Hz is 88200 samples, or 176400 bytes.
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

    // Releases in dependency order: sources, buffers, context, device. It copes with a half-made
    // Impl, such as a device whose context failed, and a second call finds nothing left to do.
    void close() {
        if (context) {
            bind();
            if (!sources.empty()) {
                // A buffer cannot be deleted while a source uses it, so the sources are stopped
                // and detached first.
                alSourceStopv(static_cast<ALsizei>(sources.size()), sources.data());
                for (ALuint s : sources)
                    alSourcei(s, AL_BUFFER, 0);
                alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
            }
            for (auto& [id, b] : buffers)
                alDeleteBuffers(1, &b.id);
            buffers.clear();
            sources.clear();
            // A context should not be current when it is destroyed. Clearing g_bound as well makes
            // the next bind() of another device really switch.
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
        // Forces the bind below to call OpenAL whatever was cached.
        g_bound = nullptr;
        bind();
        // Drops any older error, which would otherwise end the loop below at its first source.
        alGetError();
        // As many sources as the device allows, up to the pool size.
        for (int i = 0; i < kMaxVoices; ++i) {
            ALuint s = 0;
            alGenSources(1, &s);
            if (alGetError() != AL_NO_ERROR) break;
            // Relative to the listener at zero distance, and with no rolloff, the gain depends
            // only on the voice and master volumes.
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(s, AL_POSITION, 0, 0, 0);
            alSourcef(s, AL_ROLLOFF_FACTOR, 0);
            sources.push_back(s);
        }
        if (sources.empty()) {
            error = "OpenAL gave no sources";
            return false;
        }
        const ALCchar* n = alcGetString(device, ALC_DEVICE_SPECIFIER);
        name = n ? n : "";
        return true;
    }
};

// The voice count equals the number of sources, so a valid slot is also a valid index into
// `sources`.
OpenALAudioDevice::OpenALAudioDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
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
        // Dropping the Impl alone would leak the device and any context made so far.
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
    auto open_fn = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto impl = std::make_unique<Impl>();
    // Both functions are looked up and tested before a device is opened, so the early returns have
    // nothing to close.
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
    // Name and value pairs ended by a zero. Stereo float is the layout render() writes, two floats
    // a frame.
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
std::size_t OpenALAudioDevice::buffer_count() const {
    return impl_->buffers.size();
}

void OpenALAudioDevice::render(float* out, int frames) {
    if (!impl_->loopback || frames <= 0) return;
    impl_->bind();
    impl_->render_samples(impl_->device, out, frames);
}

// Returns false, with no buffer left on the source, when the upload or any call up to the play
// fails. A held voice is prepared but not played; hold_voice(slot, false) starts it later.
bool OpenALAudioDevice::start_voice(int slot, float start_time, bool held) {
    impl_->bind();
    const ALuint buffer = impl_->buffer_for(voice(slot).clip);
    if (buffer == 0) return false;
    const ALuint s = impl_->sources[static_cast<std::size_t>(slot)];
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
    apply_settings(slot);
    // The offset needs the buffer already attached, as it is a position within that sound.
    if (start_time > 0) alSourcef(s, AL_SEC_OFFSET, start_time);
    if (!held) alSourcePlay(s);
    if (!impl_->check("play")) {
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
        return false;
    }
    return true;
}

// Detaching the buffer lets purge_buffers() delete it once the clip is gone.
void OpenALAudioDevice::stop_voice(int slot) {
    impl_->bind();
    const ALuint s = impl_->sources[static_cast<std::size_t>(slot)];
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
}

void OpenALAudioDevice::apply_settings(int slot) {
    impl_->bind();
    const ALuint s = impl_->sources[static_cast<std::size_t>(slot)];
    const VoiceSettings& st = voice(slot).settings;
    // Muting sets the gain to 0 instead of stopping, so the sound keeps its place: a voice at 0.8
    // goes to 0 and returns to 0.8.
    alSourcef(s, AL_GAIN, st.muted ? 0.0f : st.volume);
    alSourcef(s, AL_PITCH, st.pitch);
    alSourcei(s, AL_LOOPING, st.loop ? AL_TRUE : AL_FALSE);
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

// A paused source still counts as live. The state starts as AL_STOPPED, so a failed query reads as
// finished.
bool OpenALAudioDevice::poll_voice(int slot, float) {
    impl_->bind();
    ALint state = AL_STOPPED;
    alGetSourcei(impl_->sources[static_cast<std::size_t>(slot)], AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

float OpenALAudioDevice::voice_time(int slot) const {
    impl_->bind();
    ALfloat t = 0;
    alGetSourcef(impl_->sources[static_cast<std::size_t>(slot)], AL_SEC_OFFSET, &t);
    return t;
}

void OpenALAudioDevice::seek_voice(int slot, float seconds) {
    impl_->bind();
    alSourcef(impl_->sources[static_cast<std::size_t>(slot)], AL_SEC_OFFSET, seconds);
}

void OpenALAudioDevice::apply_master_volume() {
    impl_->bind();
    // The listener's gain scales every source in the context, so the voices' own gains stay
    // untouched.
    alListenerf(AL_GAIN, master_volume());
}

}  // namespace engine
