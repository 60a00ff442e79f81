/*
 * Plays sounds for one scene object by holding voice ids, not the voices themselves: main_ for the
 * looping or single clip and shots_ for the one-shots. Starting a sound gets the device from the
 * world's AudioSystem and then calls track, which puts the source on the system's active list.
 * While it is there, sync passes changed fields to the voices and reap drops ids whose voices have
 * ended. The source leaves the list when reap finds nothing left, on stop, or by detach when the
 * system goes away.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio_system.h"
#include "platform/audio/clip_field.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace engine {

void AudioSource::reflect(Reflect<AudioSource>& r) {
    r.field("clip", &AudioSource::clip);
    r.field("volume", &AudioSource::volume);
    r.field("pitch", &AudioSource::pitch);
    r.field("loop", &AudioSource::loop);
    r.field("mute", &AudioSource::mute);
    r.field("play_on_awake", &AudioSource::play_on_awake);
}

// While tracked the stored pointer serves; otherwise the system is looked up by world. The static
// flag is shared by all sources, so the warning appears once per run.
AudioSystem* AudioSource::system(bool warn) const {
    if (system_) return system_;
    AudioSystem* s = AudioSystem::of(world());
    if (!s && warn) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            Log::warning("audio: no audio system in this world; sounds are silent");
        }
    }
    return s;
}

AudioDevice* AudioSource::device() const {
    AudioSystem* s = system(false);
    return s ? &s->device() : nullptr;
}

VoiceSettings AudioSource::settings(float scale, bool looping) const {
    VoiceSettings s;
    s.volume = volume * scale;
    s.pitch = pitch;
    s.loop = looping;
    s.muted = mute;
    return s;
}

// A newly tracked source records the settings its voice was just given. One already tracked keeps
// the old pushed_, because earlier one-shots may still have those settings and sync must see the
// difference.
void AudioSource::track() {
    if (system_) return;
    if (AudioSystem* s = system(false)) s->track(*this);
    pushed_ = settings(1, loop);
}

void AudioSource::play() {
    AudioSystem* s = system(true);
    if (!s) return;
    AudioDevice& d = s->device();
    // Stopped first, so that a restart frees its own slot before asking for one. Id 0 is ignored
    // by the device.
    d.stop(main_);
    main_ = 0;
    paused_ = false;
    if (!clip || clip->empty()) return;
    main_ = d.play(clip, settings(1, loop), s->context(*this, false));
    if (main_) track();
}

void AudioSource::play_one_shot(const AudioClipPtr& c, float volume_scale) {
    if (!c || c->empty()) return;
    AudioSystem* s = system(true);
    if (!s) return;
    AudioDevice& d = s->device();
    volume_scale = std::max(0.0f, volume_scale);
    // shots_ is kept in start order, so index 0 is the oldest. With 16 sounding it is stopped, the
    // other 15 move down and the new one goes to index 15.
    if (shot_count_ == kMaxOneShots) {
        d.stop(shots_[0].id);
        std::move(shots_.begin() + 1, shots_.end(), shots_.begin());
        --shot_count_;
    }
    const VoiceId id = d.play(c, settings(volume_scale, false), s->context(*this, true));
    if (!id) return;
    shots_[static_cast<std::size_t>(shot_count_++)] = {id, volume_scale};
    track();
}

void AudioSource::stop() {
    paused_ = false;
    AudioDevice* d = device();
    if (!d) return;
    d->stop(main_);
    main_ = 0;
    for (int i = 0; i < shot_count_; ++i)
        d->stop(shots_[static_cast<std::size_t>(i)].id);
    shot_count_ = 0;
    // The system's list holds plain pointers, so a source must leave it before it is destroyed;
    // on_destroy gets here through stop.
    if (system_) system_->untrack(*this);
}

void AudioSource::pause() {
    AudioDevice* d = device();
    if (!d || (!main_ && shot_count_ == 0)) return;
    paused_ = true;
    d->set_voice_paused(main_, true);
    for (int i = 0; i < shot_count_; ++i)
        d->set_voice_paused(shots_[i].id, true);
}

void AudioSource::unpause() {
    if (!paused_) return;
    paused_ = false;
    AudioDevice* d = device();
    if (!d) return;
    d->set_voice_paused(main_, false);
    for (int i = 0; i < shot_count_; ++i)
        d->set_voice_paused(shots_[i].id, false);
}

bool AudioSource::is_playing() const {
    AudioDevice* d = device();
    if (!d) return false;
    if (d->is_playing(main_)) return true;
    for (int i = 0; i < shot_count_; ++i) {
        if (d->is_playing(shots_[static_cast<std::size_t>(i)].id)) return true;
    }
    return false;
}

float AudioSource::time() const {
    AudioDevice* d = device();
    return d ? d->time(main_) : 0.0f;
}

void AudioSource::set_time(float seconds) {
    if (AudioDevice* d = device()) d->seek(main_, seconds);
}

void AudioSource::on_enable() {
    if (play_on_awake && clip) play();
}

void AudioSource::on_disable() {
    stop();
}

void AudioSource::on_destroy() {
    stop();
}

void AudioSource::sync(AudioDevice& d) {
    const VoiceSettings now = settings(1, loop);
    if (now == pushed_) return;
    pushed_ = now;
    d.set_settings(main_, now);
    for (int i = 0; i < shot_count_; ++i) {
        const OneShot& s = shots_[static_cast<std::size_t>(i)];
        // Each one-shot keeps its own scale and never loops: when volume drops to 0.5, a shot with
        // scale 0.4 gets 0.2.
        d.set_settings(s.id, settings(s.scale, false));
    }
}

// Packs the live one-shots to the front in their old order, which play_one_shot relies on to find
// the oldest. A voice taken for another sound counts as ended too.
bool AudioSource::reap(AudioDevice& d) {
    if (!d.is_alive(main_)) main_ = 0;
    int kept = 0;
    for (int i = 0; i < shot_count_; ++i) {
        if (d.is_alive(shots_[static_cast<std::size_t>(i)].id)) {
            shots_[static_cast<std::size_t>(kept++)] = shots_[static_cast<std::size_t>(i)];
        }
    }
    shot_count_ = kept;
    if (main_ == 0 && shot_count_ == 0) paused_ = false;
    return main_ != 0 || shot_count_ > 0;
}

// Leaves the device alone and does not call untrack, since the system's destructor is walking its
// list at that moment.
void AudioSource::detach() {
    main_ = 0;
    shot_count_ = 0;
    paused_ = false;
    system_ = nullptr;
    tracked_slot_ = -1;
}

}  // namespace engine
