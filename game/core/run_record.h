#pragma once
// What a run notes of each level it plays, for the dump: the level, how it ended, the game
// time from START to the end decision, the kills, the coins the end screen paid, the health
// left, and the resident memory when the level scene came up. A campaign plays many levels
// in one process, so memory that climbs from one level start to the next shows a leak.

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "platform/scene/object_ref.h"

namespace engine {
class World;
}

namespace game {

struct LevelRun {
    enum class Outcome { Running, Won, Lost };
    int level = 0;
    Outcome outcome = Outcome::Running;
    double play_start = -1;  // game time START was pressed; -1 before
    double play_end = -1;    // game time of the end decision; -1 before
    int kills = 0;
    int coins = 0;
    int health = 0;
    long long resident_kib = 0;  // at the level scene's first frame
    std::size_t objects = 0;     // live objects at that frame

    // Game seconds played: from START to the end decision, or to `now` while it runs.
    double play_time(double now) const;
};

class RunRecord {
  public:
    // Once after every frame. A new level HUD is a new level start (a restart too).
    void after_frame(engine::World& world);
    const std::vector<LevelRun>& levels() const { return levels_; }
    void clear();

    // "level_time" (the last level's play time), "levels_played" (one entry per level start)
    // and "memory_per_level" (resident KiB at each level start).
    void add_dump(const engine::World& world, nlohmann::json& out) const;

  private:
    engine::ObjectRef hud_;
    std::vector<LevelRun> levels_;
};

RunRecord& run_record();

}  // namespace game
