#pragma once
// Sharing the game from the end screen and the main menu. A phone hands the three texts to its
// share sheet; the desktop puts the text with the store link on the clipboard and shows a short
// notice saying so; a run without a window only logs it.

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class Share : public engine::Component {
  public:
    static constexpr const char* kHeadline = "Critical Ostrel firing";
    static constexpr const char* kSubject = "Real awesome game";
    static constexpr const char* kText = "Try this game as a challenge ";

    // A widget whose Text (on it or a child) reads the notice; shown for `notice_seconds` of
    // real time (end screens run with time stopped).
    engine::ObjectRef notice;
    float notice_seconds = 3.0f;
    int share_requests = 0;

    void share_game();
    // The fixed texts with this game's store page.
    void CallShare();
    void CallShare(const std::string& handline, const std::string& subject,
                   const std::string& text);

    void update() override;

    static void reflect(engine::Reflect<Share>& r);

  private:
    float notice_left_ = 0;
};

}  // namespace game
