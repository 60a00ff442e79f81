#pragma once
// The radio caption at the top of the screen: while a radio line plays, its words show in
// `caption_box` (with the Text `caption_text`). The words come from `lines`, one entry per
// clip, written "clip_name|words"; a clip with no entry (a blast, a gunshot) shows nothing
// and leaves a caption that is up in place. The caption keeps real time like the sound
// itself, so it goes on the line's length after it began even while time is slowed.
//
// The pause screen's switch turns captions on and off and keeps the choice in the
// preference "subtitles" (1 on, 0 off; on when absent).

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace engine {
class AudioClip;
class GameObject;
}  // namespace engine

namespace game {

class radio_subtitles : public engine::Component {
  public:
    std::vector<std::string> lines;
    engine::ObjectRef caption_box;
    engine::ObjectRef caption_text;
    // The pause screen's switch; its look is set from the stored choice at start.
    engine::ObjectRef toggle_button;

    static bool enabled();

    void awake() override;
    void start() override;
    void update() override;

    // A clip started on the cue player's source.
    void line_started(const engine::AudioClip& clip);
    // The words for a clip name, or empty.
    std::string_view words_for(std::string_view clip_name) const;
    bool showing() const { return showing_; }
    // The pause screen's switch.
    void subtitles_clicked(engine::GameObject* button);

    static void reflect(engine::Reflect<radio_subtitles>& r);

  private:
    void hide();

    bool showing_ = false;
    double hide_at_ = 0;
};

}  // namespace game
