#pragma once
// The air strike's jet. Created beside the player by the in-level store, it moves to its run's
// start behind the player, calls for air support, waits 1.5 s, then sweeps past at 120 units
// a second while every soldier of the level, as listed when the sweep begins, dies one after
// another at 0.1 s intervals. The jet goes 8 s after it came, whatever is left of the list.

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object_ref.h"
#include "platform/scene/task.h"

namespace game {

class air_strike_movement : public engine::Component {
  public:
    static constexpr double kAnnounceTime = 1.5;
    static constexpr double kLifetime = 8;
    static constexpr double kKillInterval = 0.1;
    static constexpr float kSpeed = 120;
    static constexpr float kRunBehind = 50;  // the run starts this far behind the player...
    static constexpr float kRunAhead = 150;  // ...and ends this far beyond

    // Jets that came in since the game started.
    static inline int air_strikes_used = 0;

    engine::ObjectRef player_trans;
    engine::Vec3 start_pos{};
    engine::Vec3 final_pos{};
    bool can_move = false;
    bool call_destruction = false;

    void start() override;
    void update() override;

    void make_runable() { can_move = true; }

    static void reflect(engine::Reflect<air_strike_movement>& r);

  private:
    engine::Task kill_all();

    std::vector<engine::ObjectRef> targets_;
};

}  // namespace game
