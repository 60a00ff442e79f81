#pragma once
// An object that walks the level's navigation mesh: give it a destination and the navigation
// world moves it there every frame (after update, on scaled time, so a time scale of 0 holds
// it and 0.5 slows it), keeps its Transform on the mesh surface, steers it around other
// agents and turns it toward where it is going.
//
//   auto* agent = soldier.get_component<NavMeshAgent>();
//   agent->speed = 4;
//   if (agent->set_destination(point)) agent->resume();
//   ...
//   animator.set_float("mover_speed", agent->velocity().length() > 0.1f ? 0.2f : 0.1f);
//
// Paths are found at once (path_pending() is true only while a long route is being extended
// in the background). On arrival within stopping_distance the agent halts and keeps its path:
// has_path() stays true and remaining_distance() reads what is left, until reset_path() or a
// new destination. stop() halts at once and keeps the path; resume() walks on.

#include <cstdint>

#include "platform/scene/component.h"

namespace engine {

class NavigationWorld;

class NavMeshAgent : public Component {
  public:
    float speed = 3.5f;            // top speed, units per second
    float acceleration = 8.0f;     // units per second squared
    float angular_speed = 120.0f;  // turning, degrees per second
    float stopping_distance = 0.0f;
    float radius = 0.5f;  // for keeping clear of other agents
    float height = 2.0f;
    float base_offset = 0.0f;     // the Transform sits this far above the mesh
    bool update_rotation = true;  // turn the Transform toward the direction of travel
    bool avoidance = true;        // steer around other agents

    NavMeshAgent() = default;
    ~NavMeshAgent() override;
    static void reflect(Reflect<NavMeshAgent>& r);

    // Plans a route to the mesh point nearest `target`. False, with the path cleared, when
    // the target is off the mesh or cannot be reached (an island), or the agent is not on it.
    bool set_destination(Vec3 target);
    // The requested target (valid while has_path()).
    Vec3 destination() const { return destination_; }
    // Where the route ends on the mesh.
    Vec3 path_end() const { return path_end_; }

    void stop();
    void resume();
    bool is_stopped() const { return stopped_; }
    void reset_path();
    bool has_path() const { return has_path_; }
    bool path_pending() const;
    // True once the agent has come within stopping_distance of its path's end.
    bool has_arrived() const { return arrived_; }
    // Distance left along the route; 0 without a path.
    float remaining_distance() const;
    Vec3 velocity() const;
    Vec3 desired_velocity() const;
    // Moves the agent (and its Transform) onto the mesh point nearest `position`, clearing its
    // path. False, leaving it where it was, when no mesh is near.
    bool warp(Vec3 position);
    bool is_on_nav_mesh() const;

    void start() override;
    void on_enable() override;
    void on_disable() override;

  private:
    friend class NavigationWorld;
    NavigationWorld* attach();

    NavigationWorld* nav_ = nullptr;
    int slot_ = -1;   // index in the navigation world's agent list
    int crowd_ = -1;  // index of its crowd agent
    bool started_ = false;
    bool has_path_ = false;
    bool stopped_ = false;
    bool arrived_ = false;
    Vec3 destination_;
    Vec3 path_end_;
    Vec3 mesh_pos_;  // where the crowd last put it
    Vec3 written_;   // the Transform position written for it
    bool written_valid_ = false;
    bool warned_off_mesh_ = false;
    float held_remaining_ = 0;  // the route left when it stopped or arrived
    mutable float remaining_ = 0;
    mutable std::uint64_t remaining_frame_ = ~0ull;
};

}  // namespace engine
