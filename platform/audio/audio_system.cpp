/*
 * Ties the audio device to a world and keeps the list of sources that have sounds. Each system
 * enters itself in a process-wide list, where AudioSystem::of finds it by world. begin_frame
 * advances the device and then drops sources with nothing left to play; end_frame passes on the
 * settings changed since. The AudioListener functions forward to the system of the current world.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/audio/audio_source.h"
#include "platform/audio/openal_device.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"

namespace engine {
namespace {

std::vector<AudioSystem*>& systems() {
    static std::vector<AudioSystem*> all;
    return all;
}

// Does not return null: if OpenAL cannot be opened, the null device takes over and play calls
// still work, silently. For Auto, any environment value other than "null" selects OpenAL.
std::unique_ptr<AudioDevice> open_device(AudioBackend backend) {
    if (backend == AudioBackend::Auto) {
        const char* env = std::getenv("SNIPER_AUDIO");
        backend =
            env && std::string_view(env) == "null" ? AudioBackend::Null : AudioBackend::OpenAL;
    }
    if (backend == AudioBackend::Null) return std::make_unique<NullAudioDevice>();
    std::string error;
    if (auto dev = OpenALAudioDevice::open(error)) {
        Log::info("audio: playing through OpenAL on \"" + dev->device_name() + "\"");
        return dev;
    }
    Log::warning("audio: " + error + "; sounds are silent");
    return std::make_unique<NullAudioDevice>();
}

}  // namespace

AudioSystem::AudioSystem(World& world, AudioBackend backend)
    : AudioSystem(world, open_device(backend)) {}

AudioSystem::AudioSystem(World& world, std::unique_ptr<AudioDevice> device)
    : world_(world), device_(device ? std::move(device) : std::make_unique<NullAudioDevice>()) {
    active_.reserve(64);
    systems().push_back(this);
    world_.add_system(this);
}

AudioSystem::~AudioSystem() {
    world_.remove_system(this);
    // Sources can outlive the system, so each one forgets its ids and its pointer here, before the
    // device is destroyed along with the members.
    for (AudioSource* s : active_)
        s->detach();
    active_.clear();
    auto& all = systems();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

AudioSystem* AudioSystem::of(const World& world) {
    const auto& all = systems();
    // Searched from the back, so the newest system wins if a world has several.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (&(*it)->world_ == &world) return *it;
    }
    return nullptr;
}

AudioBackend AudioSystem::backend_for(bool headless) {
    return headless ? AudioBackend::Null : AudioBackend::Auto;
}

NullAudioDevice* AudioSystem::null_device() {
    return dynamic_cast<NullAudioDevice*>(device_.get());
}

PlayContext AudioSystem::context(const Component& c, bool one_shot) const {
    PlayContext ctx;
    ctx.source = ObjectRef(&c.game_object());
    ctx.one_shot = one_shot;
    ctx.game_time = world_.time().time;
    ctx.frame = world_.time().frame_count;
    return ctx;
}

// Keeps `active_[s.tracked_slot_] == &s`, which lets untrack find the entry without a search.
void AudioSystem::track(AudioSource& s) {
    if (s.system_) return;
    s.system_ = this;
    s.tracked_slot_ = static_cast<int>(active_.size());
    active_.push_back(&s);
}

void AudioSystem::untrack(AudioSource& s) {
    if (s.system_ != this) return;
    const auto slot = static_cast<std::size_t>(s.tracked_slot_);
    // The last entry fills the gap: removing A from A, B, C leaves C, B, and C's slot becomes 0.
    // If s is itself the last entry, it is copied onto itself, so its slot is reset only
    // afterwards.
    active_[slot] = active_.back();
    active_[slot]->tracked_slot_ = static_cast<int>(slot);
    active_.pop_back();
    s.system_ = nullptr;
    s.tracked_slot_ = -1;
}

void AudioSystem::begin_frame() {
    // Has to run before reap, so that voices ending in this step are already released when the
    // sources check their ids.
    device_->update(world_.time().unscaled_delta_time);
    // Goes backwards because untrack moves the last entry into position i; that entry has already
    // been visited, so none is skipped.
    for (std::size_t i = active_.size(); i-- > 0;) {
        AudioSource* s = active_[i];
        if (!s->reap(*device_)) untrack(*s);
    }
}

void AudioSystem::end_frame() {
    for (AudioSource* s : active_)
        s->sync(*device_);
}

// Without a current world or a system the value is dropped, not remembered, and volume() then
// reports 1.
void AudioListener::set_volume(float v) {
    World* w = World::current_or_null();
    if (AudioSystem* s = w ? AudioSystem::of(*w) : nullptr) s->set_master_volume(v);
}

float AudioListener::volume() {
    World* w = World::current_or_null();
    AudioSystem* s = w ? AudioSystem::of(*w) : nullptr;
    return s ? s->master_volume() : 1.0f;
}

void AudioListener::set_pause(bool paused) {
    World* w = World::current_or_null();
    if (AudioSystem* s = w ? AudioSystem::of(*w) : nullptr) s->set_paused(paused);
}

// Reports the device-wide pause, which is separate from the pause of a single source.
bool AudioListener::pause() {
    World* w = World::current_or_null();
    AudioSystem* s = w ? AudioSystem::of(*w) : nullptr;
    return s && s->paused();
}

void register_audio_types() {
    register_types<AudioSource>();
}

}  // namespace engine
