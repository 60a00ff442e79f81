#pragma once
// The level's shared counters and its end decision. Sits on the HUD object (tagged
// "ingamegui"): the level is won once every wave has been sent, no soldier tagged
// "enemy_soldier" is left and the level's humvee and helicopter quotas are destroyed; it is
// lost when the player dies or a fleeing target gets away. Whichever comes first stands, and
// the HUD hears it 0.4 s later as "game_is_ended".

#include "platform/scene/component.h"

namespace game {

class GameManager : public engine::Component {
  public:
    // The current level, 1-based; lives for the whole process.
    static inline int level_no = 0;
    // This attempt's counters, reset when the level starts.
    static inline int soldier_killed = 0;
    static inline int humvee_destroyed = 0;
    static inline int heli_destroyed = 0;
    static inline bool waves_completed = false;

    int counter = 0;
    bool is_game_end = false;
    int max_humvee = 0;
    int max_heli = 0;
    bool game_end_called = false;
    bool is_game_status = false;

    // Win checks run on every this many frames.
    static constexpr int kCheckEvery = 6;
    static constexpr double kEndMessageDelay = 0.4;

    void awake() override;
    void start() override;
    void update() override;

    void player_dead();
    void game_lost_called();
    void call_game_end();
    void send_msg_for_game_end();
    bool is_game_ended() const { return game_end_called; }

    // Resets the attempt's counters (not the level number).
    static void reset_level_counters();

    static void reflect(engine::Reflect<GameManager>& r);

  private:
    void read_vehicle_quotas();
};

}  // namespace game
