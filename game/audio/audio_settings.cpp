/*
 * Carries the stored audio preferences into the shared values of GameManager1 and into the audio
 * sources. The mute flags come from text preferences and the volumes from numeric ones, and
 * neither is derived from the other.
 */
#include "game/audio/audio_settings.h"

#include "game/core/pref_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

void GameManager1::reflect(engine::Reflect<GameManager1>&) {}

void GameManager1::read_mute_flags() {
    const engine::Prefs& p = engine::Prefs::instance();
    // Just the exact text "yes" mutes; a missing preference reads as "no".
    isMusicMute = p.get_string(keys::music_muted, "no") == "yes";
    isSoundMute = p.get_string(keys::sound_muted, "no") == "yes";
}

void GameManager1::awake() {
    read_mute_flags();
}

void AudioPause::reflect(engine::Reflect<AudioPause>& r) {
    r.field("isMusic", &AudioPause::isMusic);
    r.on<&AudioPause::update_value>("update_value");
}

engine::AudioSource* AudioPause::source() const {
    return game_object().get_component<engine::AudioSource>();
}

void AudioPause::awake() {
    apply_stored_volume();
}

void AudioPause::start() {
    apply_stored_volume();
}

void AudioPause::apply_stored_volume() {
    const float v =
        engine::Prefs::instance().get_float(isMusic ? keys::music_value : keys::sound_value);
    (isMusic ? GameManager1::music_volume : GameManager1::sound_volume) = v;
    // The shared volume is already set at this point, so an object without an audio source still
    // passes the setting on.
    engine::AudioSource* s = source();
    if (s == nullptr) return;
    s->volume = v;
    s->mute = v <= 0;
}

void AudioPause::update_value() {
    if (isMusic) {
        apply_stored_volume();
        return;
    }
    const float v = engine::Prefs::instance().get_float(keys::sound_value);
    GameManager1::sound_volume = v;
    engine::AudioSource* s = source();
    if (s == nullptr) return;
    s->mute = v <= 0;
    // The stored level works as a switch here: 0.4 gives volume 1, where apply_stored_volume would
    // give 0.4.
    s->volume = v <= 0 ? 0.0f : 1.0f;
}

void update_audio_pauses(engine::World& world) {
    for (AudioPause* a : world.find_objects_of_type<AudioPause>(true))
        a->update_value();
}

}  // namespace game
