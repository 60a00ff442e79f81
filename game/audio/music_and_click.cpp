/*
 * Plays the level's music track and the button click, each through the audio source on its own
 * object, looked up at every use. The music side swaps the source's clip and restarts it, while
 * the click is a one-shot that leaves the source's clip alone.
 */
#include "game/audio/music_and_click.h"

#include "game/core/pref_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_field.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"

namespace game {

void ingame_music::reflect(engine::Reflect<ingame_music>& r) {
    r.field("clip1", &ingame_music::clip1);
    r.field("clip2", &ingame_music::clip2);
    r.on<&ingame_music::change_music>("change_music");
}

engine::AudioSource* ingame_music::source() const {
    return game_object().get_component<engine::AudioSource>();
}

void ingame_music::start() {
    engine::AudioSource* s = source();
    if (s == nullptr) {
        engine::Log::warning("ingame_music: no audio source");
        return;
    }
    // A clip already set on the source wins; clip1 just fills an empty slot.
    if (!s->clip) s->clip = clip1;
    s->play();
}

void ingame_music::change_music(int i) {
    engine::AudioSource* s = source();
    if (s == nullptr) return;
    // Stopping first makes the track begin from its start, even when the same one is chosen again.
    s->stop();
    s->clip = i == 1 ? clip1 : clip2;
    s->play();
}

const engine::AudioClip* ingame_music::playing() const {
    const engine::AudioSource* s = source();
    return s != nullptr && s->clip && s->is_playing() ? s->clip.get() : nullptr;
}

void play_fx::reflect(engine::Reflect<play_fx>& r) {
    r.field("click_sound", &play_fx::click_sound);
    r.on<&play_fx::play_click_sound>("play_click_sound");
    r.on<&play_fx::Click>("Click");
}

void play_fx::play_click_sound() {
    // Reads the preference itself, not GameManager1::isSoundMute, so a stored change counts from
    // the next click without refreshing the flag.
    if (engine::Prefs::instance().get_string(keys::sound_muted) == "yes") return;
    if (auto* s = game_object().get_component<engine::AudioSource>())
        s->play_one_shot(click_sound, 1);
}

void play_fx::Click() {
    play_click_sound();
}

}  // namespace game
