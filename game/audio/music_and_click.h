#pragma once
// The level's music (`ingame_music`, on the object tagged "ingame_music") and the button
// click of menus and the HUD (`play_fx`, on the main camera's object). Both play on the
// audio source of their own object.

#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"

namespace engine {
class AudioSource;
}

namespace game {

// Starts with the calm track; "change_music" 1 restarts the calm track and any other value
// the alarm track. Nothing switches back by itself.
class ingame_music : public engine::Component {
  public:
    engine::AudioClipPtr clip1;  // calm
    engine::AudioClipPtr clip2;  // alarm

    void start() override;
    void change_music(int i);
    // The clip the source plays, or null.
    const engine::AudioClip* playing() const;

    static void reflect(engine::Reflect<ingame_music>& r);

  private:
    engine::AudioSource* source() const;
};

class play_fx : public engine::Component {
  public:
    engine::AudioClipPtr click_sound;

    // Silent while the preference "Sound" reads "yes".
    void play_click_sound();
    void Click();

    static void reflect(engine::Reflect<play_fx>& r);
};

}  // namespace game
