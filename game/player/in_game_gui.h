#pragma once
// The level's screen overlay, in its first cut: the screen state other components consult
// (`Mode`), the level's rocket budget and the end of the level as the end decision announces
// it. Health, power-ups, pause and the end screens come with the HUD itself.

#include "platform/scene/component.h"

namespace game {

class InGameGUI : public engine::Component {
  public:
    // -1 start panel, 0 playing, 1 paused, 2 level ended.
    int Mode = 0;
    int total_level_rockets = 0;
    bool is_game_ended = false;
    bool game_status = false;  // true: won

    void start() override;
    // "game_is_ended" from the level's end decision, with the outcome.
    void game_is_ended(bool status);
    void make_game_end_mode();
    // A soldier died: the kill counter shows GameManager::soldier_killed.
    void update_soldier_killed();
    int soldier_killed_shown = 0;

    static void reflect(engine::Reflect<InGameGUI>& r);
};

}  // namespace game
