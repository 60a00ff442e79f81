#pragma once
// Registers the audio component types (cue player, settings, music, click, radio captions)
// so scene files can name them.

namespace game {

void register_audio_types();

}  // namespace game
