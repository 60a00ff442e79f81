#pragma once
// An enemy humvee. The wave spawner creates it on a humvee spawn point and tells it its spawn
// id ("set_spawn_id"); at start it drives over the navigation mesh toward the matching humvee
// end point (a random one when there is no match), stops a few units short of it and tells
// its mounted gun to open fire. A rocket's "explode" or enough bullet damage kills it once:
// the level's humvee counter goes up, a wreck takes its place and the humvee is removed.

#include "platform/scene/component.h"
#include "platform/scene/load_context.h"
#include "platform/scene/math.h"
#include "platform/scene/object_ref.h"

namespace engine {
class NavMeshAgent;
}

namespace game {

class class_of_trans;

class humvee_controller : public engine::Component {
  public:
    static constexpr int kArrivalCheckFrames = 5;
    static constexpr float kMinSpeed = 7, kMaxSpeed = 9;
    // The humvee stops a whole number of units in [kMinStop, kMaxStop) short of its end point.
    static constexpr int kMinStop = 5, kMaxStop = 15;
    static constexpr double kExplosionLifetime = 3;

    engine::ObjectRef start_pos_script;  // the "humvee_spawn_pos" point list
    engine::ObjectRef end_pos_script;    // the "humvee_end_pos" point list
    engine::NavMeshAgent* agent = nullptr;
    int max_start_pos = 0;
    int max_end_pos = 0;
    bool is_moving = false;
    engine::Vec3 target_point;
    int counter = 0;
    float stopping_distance = 0;
    bool is_destroyed = false;
    int total_health = 100;
    int my_pos_id = -1;
    engine::ObjectRef weapon;  // the mounted gun, told "start_firing" on arrival
    engine::TemplateRef destroyed_car;
    engine::TemplateRef air_strike_explosion;

    void start() override;
    void update() override;

    void set_spawn_id(int id) { my_pos_id = id; }
    void explode();
    void damage(int damage_amount);

    static void reflect(engine::Reflect<humvee_controller>& r);

  private:
    class_of_trans* end_points() const;
    void arrive();
    void leave_wreck();
};

}  // namespace game
