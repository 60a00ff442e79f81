#pragma once
// Route followers: a helicopter, a boat or a fleeing target that flies or drives forward
// along a looping route of points, turning smoothly toward the next one. The route is every
// transform under its container object (the container itself first, never targeted), and
// each point's `speed_giver` sets the speed of the leg toward it and may alert every soldier
// or lose the level when the follower reaches it. "increase_speed" (sent to the player's
// object when a wave is revealed) raises the speed to 10 until the next interjection point.
//
// `bird_movement_1` follows the "heli_wandering_pos" route and reveals the next group of
// enemies ("show_enemy" to the level environment) every time it sets out for a point;
// `bird_movement_Boat` follows "boat_wandering_pos" and reveals only at an interjection point
// reached after a speed-up. Both hold still while the golden bullet flies or the tutorial runs.
//
// An enemy gunship flies its route with a `bird_movement_1` too, once its approach is over;
// its template clears `reveals_enemies`, so its laps reveal nobody (only the ride the player
// sits in uncovers the soldier groups).

#include <vector>

#include "game/tutorial/tutorial.h"
#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/name_id.h"
#include "platform/scene/object_ref.h"

namespace game {

class route_follower : public engine::Component {
  public:
    // The tutorial's flag, set while it runs; route followers hold still meanwhile.
    static inline bool& is_tut_running = tutorial::is_tut_running;

    static constexpr int kArrivalCheckFrames = 5;
    static constexpr float kArrivalDistance = 3.3f;
    static constexpr float kRaisedSpeed = 10;

    std::vector<engine::ObjectRef> way_points;
    float chasing_speed = 10;
    engine::ObjectRef player;
    int current_pt = -1;
    engine::Vec3 current_target;
    bool is_moving = false;
    bool is_effect_called = false;
    int frame_counter = 0;
    float damping = 0.9f;
    engine::Vec3 final_target;
    int rand_pt = 0;
    bool can_alert_local = false;
    bool can_fail_level_local = false;
    bool slow_speed = false;
    bool increase_speed_bool = false;
    bool reveals_enemies = true;  // "show_enemy" at set-outs (the player's ride); off on a gunship

    void start() override;
    void update() override;

    void increase_speed();
    void next_pt();

    // True while route followers must hold still (golden bullet or tutorial).
    static bool held();

  protected:
    struct Kind {
        engine::NameId container;   // tag of the route's container
        const char* missing_route;  // logged when there is no container
        const char* missing_env;    // logged when there is no "env" object
        bool reveals_every_point;   // "show_enemy" at every set-out
    };
    explicit route_follower(const Kind& kind) : kind_(kind) {}

    template <class T>
    static void reflect_route(engine::Reflect<T>& r);

  private:
    void find_route();
    void reached_point();

    Kind kind_;
    bool told_no_giver_ = false;
    std::vector<engine::GameObject*> soldiers_;  // kept to spare a heap allocation per alert
};

class bird_movement_1 : public route_follower {
  public:
    bird_movement_1();
    static void reflect(engine::Reflect<bird_movement_1>& r);
};

class bird_movement_Boat : public route_follower {
  public:
    bird_movement_Boat();
    static void reflect(engine::Reflect<bird_movement_Boat>& r);
};

}  // namespace game
