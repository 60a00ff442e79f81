#pragma once
// The analytics events of play: a level's first start, the completion of the highest level
// unlocked, and each failure of the first five levels. Each event name begins with the
// promotion downloader's account code; without the downloader nothing is sent and no counter
// moves. The counters live in the preference store and only grow.

#include "platform/scene/component.h"

namespace game {

// In the level scene: at its first frame reports the level once, the first time the player
// reaches it ("level_start_count" is the next level to report).
class level_Start_analytics : public engine::Component {
  public:
    void start() override;
    static void reflect(engine::Reflect<level_Start_analytics>& r);
};

// On the completion screen: at its first frame reports a completion of a level at or above
// the highest one unlocked. The end screen unlocks the next level before it shows, so the
// comparison is with "levels_unlocked" as it stood when the level started (the level start-up
// notes it); without that note, with the value as it is now.
class level_complete_analytics : public engine::Component {
  public:
    static inline int levels_unlocked_at_start = 0;  // 0: not noted

    void start() override;
    void push_level_complete_data(int level);
    static void reflect(engine::Reflect<level_complete_analytics>& r);
};

// On the failure screen: at its first frame reports a failure of levels 1 to 5 with how many
// times that level has failed.
class Level_Fail_Analytics : public engine::Component {
  public:
    static constexpr int kLastReportedLevel = 5;

    void start() override;
    static void reflect(engine::Reflect<Level_Fail_Analytics>& r);
};

}  // namespace game
