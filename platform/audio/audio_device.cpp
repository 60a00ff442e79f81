/*
 * Runs the pool of voices shared by the back ends, and the null back end that keeps time without
 * sound. play picks a slot, fills its Voice, calls the back end's hook and returns an id made of
 * slot and generation. Later calls go through slot_of, which gives -1 for a stale id, so they
 * change nothing. A voice ends in release, whether through stop, through update once poll_voice
 * reports the end, or because pick_slot needs the slot; there the generation moves on and old ids
 * stop matching.
 */
#include "platform/audio/audio_device.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/log.h"

namespace engine {
namespace {

constexpr int kSlotBits = 8;  // up to 256 voices
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;

// The same limits on every back end (OpenAL refuses a pitch of 0).
VoiceSettings sanitized(VoiceSettings s) {
    s.volume = std::isfinite(s.volume) ? std::clamp(s.volume, 0.0f, 1.0f) : 0.0f;
    s.pitch = std::isfinite(s.pitch)
                  ? std::clamp(s.pitch, AudioDevice::kMinPitch, AudioDevice::kMaxPitch)
                  : 1.0f;
    return s;
}

}  // namespace

void AudioDevice::init_voices(int count) {
    // At most 256, because a slot has to fit in the low 8 bits of an id.
    voices_.assign(static_cast<std::size_t>(std::clamp(count, 0, 1 << kSlotBits)), Voice{});
}

// Id 0x203 means slot 3, generation 2. It is valid only while slot 3 is in use and still at that
// generation.
int AudioDevice::slot_of(VoiceId v) const {
    if (v == 0) return -1;
    const std::uint32_t slot = v & kSlotMask;
    if (slot >= voices_.size()) return -1;
    const Voice& voice = voices_[slot];
    return voice.used && voice.generation == (v >> kSlotBits) ? static_cast<int>(slot) : -1;
}

// Returns a slot that is ready to fill, or -1. Only `loop` and `order` decide which sound gives
// way, so a paused one can be taken too.
int AudioDevice::pick_slot() {
    int oldest = -1;
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        const Voice& v = voices_[i];
        if (!v.used) return static_cast<int>(i);
        if (!v.settings.loop && (oldest < 0 || v.order < voices_[oldest].order)) {
            oldest = static_cast<int>(i);
        }
    }
    // Every voice is busy: the oldest sound that ends by itself gives way; looping sounds
    // (music, engines) are never cut.
    if (oldest >= 0) {
        release(oldest);
    } else if (!warned_full_) {
        warned_full_ = true;
        Log::warning("audio: every voice is busy with a looping sound; a sound was dropped");
    }
    return oldest;
}

void AudioDevice::release(int slot) {
    Voice& v = voices_[static_cast<std::size_t>(slot)];
    // Comes first so that the hook still finds the clip in the voice.
    stop_voice(slot);
    v.clip.reset();
    v.used = false;
    v.paused = false;
    // Generations have 24 bits and skip 0 when they wrap, so no id equals 0: slot 0 in generation
    // 1 gives 256.
    v.generation = (v.generation + 1) & (0xffffffffu >> kSlotBits);
    if (v.generation == 0) v.generation = 1;
}

VoiceId AudioDevice::play(const AudioClipPtr& clip, const VoiceSettings& settings,
                          const PlayContext& ctx, float start_time) {
    if (!clip || clip->empty()) return 0;
    const int slot = pick_slot();
    if (slot < 0) return 0;
    Voice& v = voices_[static_cast<std::size_t>(slot)];
    // Filled in before start_voice, since the hooks are handed a slot and look up the clip and
    // settings there.
    v.clip = clip;
    v.settings = sanitized(settings);
    v.used = true;
    v.paused = false;
    v.order = next_order_++;
    const float len = clip->length();
    start_time = std::isfinite(start_time) ? std::clamp(start_time, 0.0f, len) : 0.0f;
    // A start at or past the end plays from the beginning: for a 2-second clip, 5 is clamped to 2
    // and then becomes 0.
    if (start_time >= len) start_time = 0;
    // Passing paused_all_ makes a sound started during a device pause wait for its end. On failure
    // the generation can stay, as no id was handed out for it.
    if (!start_voice(slot, start_time, paused_all_)) {
        v.clip.reset();
        v.used = false;
        return 0;
    }
    on_started(slot, ctx, start_time);
    return id_of(slot);
}

VoiceId AudioDevice::id_of(int slot) const {
    return voices_[static_cast<std::size_t>(slot)].generation << kSlotBits |
           static_cast<std::uint32_t>(slot);
}

void AudioDevice::set_settings(VoiceId id, const VoiceSettings& settings) {
    const int slot = slot_of(id);
    if (slot < 0) return;
    Voice& v = voices_[static_cast<std::size_t>(slot)];
    const VoiceSettings s = sanitized(settings);
    if (v.settings == s) return;
    v.settings = s;
    apply_settings(slot);
}

void AudioDevice::stop(VoiceId id) {
    const int slot = slot_of(id);
    if (slot >= 0) release(slot);
}

void AudioDevice::set_voice_paused(VoiceId id, bool paused) {
    const int slot = slot_of(id);
    if (slot < 0) return;
    Voice& v = voices_[static_cast<std::size_t>(slot)];
    if (v.paused == paused) return;
    v.paused = paused;
    // During a device pause only the flag changes. set_paused reads it later and releases just the
    // voices whose own flag is clear.
    if (!paused_all_) hold_voice(slot, paused);
}

bool AudioDevice::is_playing(VoiceId id) const {
    const int slot = slot_of(id);
    return slot >= 0 && !voices_[static_cast<std::size_t>(slot)].paused;
}

bool AudioDevice::is_alive(VoiceId id) const {
    return slot_of(id) >= 0;
}

float AudioDevice::time(VoiceId id) const {
    const int slot = slot_of(id);
    return slot >= 0 ? voice_time(slot) : 0.0f;
}

void AudioDevice::seek(VoiceId id, float seconds) {
    const int slot = slot_of(id);
    if (slot < 0 || !std::isfinite(seconds)) return;
    const float len = voices_[static_cast<std::size_t>(slot)].clip->length();
    seek_voice(slot, std::clamp(seconds, 0.0f, std::max(0.0f, len - 1e-6f)));
}

// The pointer leads into the slot itself, so don't keep it: once the voice ends, the slot is
// emptied and may go to another sound.
const AudioClipPtr* AudioDevice::clip(VoiceId id) const {
    const int slot = slot_of(id);
    return slot >= 0 ? &voices_[static_cast<std::size_t>(slot)].clip : nullptr;
}

const VoiceSettings* AudioDevice::settings(VoiceId id) const {
    const int slot = slot_of(id);
    return slot >= 0 ? &voices_[static_cast<std::size_t>(slot)].settings : nullptr;
}

void AudioDevice::set_master_volume(float v) {
    // A value that is not finite means full volume here, but silence for a single voice.
    v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
    if (v == master_volume_) return;
    master_volume_ = v;
    apply_master_volume();
}

void AudioDevice::set_paused(bool paused) {
    if (paused == paused_all_) return;
    paused_all_ = paused;
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        if (voices_[i].used && !voices_[i].paused) hold_voice(static_cast<int>(i), paused);
    }
}

// Paused voices are not polled, so they neither advance nor end. A negative or non-finite step
// counts as 0, which still lets the back end report an ended voice.
void AudioDevice::update(float unscaled_dt) {
    if (paused_all_) return;
    if (!std::isfinite(unscaled_dt) || unscaled_dt < 0) unscaled_dt = 0;
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (!v.used || v.paused) continue;
        if (!poll_voice(static_cast<int>(i), unscaled_dt)) release(static_cast<int>(i));
    }
}

int AudioDevice::active_voices() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.used; }));
}

bool AudioDevice::is_clip_playing(std::string_view clip_name) const {
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) {
        return v.used && !v.paused && v.clip->name() == clip_name;
    });
}

// ---- null device ----------------------------------------------------------------------

NullAudioDevice::NullAudioDevice() {
    // position_ is indexed by the same slots as the voices, so both get kMaxVoices entries.
    init_voices(kMaxVoices);
    position_.assign(kMaxVoices, 0.0);
    records_.reserve(256);
}

// The held flag can be ignored: update polls no paused voice, so its position stands still by
// itself.
bool NullAudioDevice::start_voice(int slot, float start_time, bool) {
    position_[static_cast<std::size_t>(slot)] = start_time;
    return true;
}

void NullAudioDevice::stop_voice(int slot) {
    position_[static_cast<std::size_t>(slot)] = 0;
}

bool NullAudioDevice::poll_voice(int slot, float dt) {
    const Voice& v = voice(slot);
    double& pos = position_[static_cast<std::size_t>(slot)];
    const double len = v.clip->length();
    // Pitch scales the clip's own clock: 0.1 seconds at pitch 2 moves 0.2 seconds into the clip.
    pos += static_cast<double>(dt) * v.settings.pitch;
    // A little slack so that a clip of N frames' length ends after N frames even though
    // the frame times are floats.
    if (pos < len - 1e-6) return true;
    if (!v.settings.loop) return false;
    // The remainder also covers a step longer than the clip: 2.5 in a 1-second loop becomes 0.5.
    pos = std::fmod(pos, len);
    return true;
}

float NullAudioDevice::voice_time(int slot) const {
    return static_cast<float>(position_[static_cast<std::size_t>(slot)]);
}

void NullAudioDevice::seek_voice(int slot, float seconds) {
    position_[static_cast<std::size_t>(slot)] = seconds;
}

void NullAudioDevice::on_started(int slot, const PlayContext& ctx, float start_time) {
    // At 4096 records the oldest 1024 go at once, leaving 3072, so the remaining records are not
    // shifted for each new sound.
    if (records_.size() >= kMaxRecords) {
        records_.erase(records_.begin(), records_.begin() + kMaxRecords / 4);
    }
    const Voice& v = voice(slot);
    PlayRecord& r = records_.emplace_back();
    r.clip = v.clip->name();
    r.volume = v.settings.volume;
    r.pitch = v.settings.pitch;
    r.loop = v.settings.loop;
    r.muted = v.settings.muted;
    r.one_shot = ctx.one_shot;
    r.start_time = start_time;
    r.game_time = ctx.game_time;
    r.frame = ctx.frame;
    r.source = ctx.source;
    r.voice = id_of(slot);
}

std::size_t NullAudioDevice::count(std::string_view clip_name) const {
    return static_cast<std::size_t>(
        std::count_if(records_.begin(), records_.end(),
                      [&](const PlayRecord& r) { return r.clip == clip_name; }));
}

// The pointer leads into records_, so the next recorded sound or clear_records can invalidate it.
const PlayRecord* NullAudioDevice::last(std::string_view clip_name) const {
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
        if (clip_name.empty() || it->clip == clip_name) return &*it;
    }
    return nullptr;
}

}  // namespace engine
