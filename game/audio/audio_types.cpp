/*
 * Hands the six audio components to the type registry in one call; a new audio component has to
 * join this list.
 */
#include "game/audio/audio_types.h"

#include "game/audio/audio_settings.h"
#include "game/audio/interactive_sound_player.h"
#include "game/audio/music_and_click.h"
#include "game/audio/radio_subtitles.h"
#include "platform/scene/type_info.h"

namespace game {

void register_audio_types() {
    engine::register_types<GameManager1, AudioPause, interactive_sound_player, ingame_music,
                           play_fx, radio_subtitles>();
}

}  // namespace game
