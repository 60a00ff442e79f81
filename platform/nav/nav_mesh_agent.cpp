/*
 * Gives an object the controls of a walking agent while the navigation world does the planning and
 * moving. nav_ links the two: calls that need the mesh go through attach(), which makes the link
 * on demand, and the readers fall back to zero or false without it. Velocity and state are read
 * live from the Detour crowd agent, whereas the path and stop flags are kept on the component.
 */
#include "platform/nav/nav_mesh_agent.h"

#include <DetourCrowd.h>

#include "platform/nav/navigation_world.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace engine {

void NavMeshAgent::reflect(Reflect<NavMeshAgent>& r) {
    r.field("speed", &NavMeshAgent::speed);
    r.field("acceleration", &NavMeshAgent::acceleration);
    r.field("angular_speed", &NavMeshAgent::angular_speed);
    r.field("stopping_distance", &NavMeshAgent::stopping_distance);
    r.field("radius", &NavMeshAgent::radius);
    r.field("height", &NavMeshAgent::height);
    r.field("base_offset", &NavMeshAgent::base_offset);
    r.field("update_rotation", &NavMeshAgent::update_rotation);
    r.field("avoidance", &NavMeshAgent::avoidance);
}

// An agent can be destroyed while still attached, and the world must let go of it before its
// memory does.
NavMeshAgent::~NavMeshAgent() {
    if (nav_) nav_->detach(*this);
}

// Can be called repeatedly: an agent already attached just gets its world back. Callers must
// handle null, which is what an inactive or disabled agent gets.
NavigationWorld* NavMeshAgent::attach() {
    if (!is_active_and_enabled()) return nullptr;
    if (!nav_) NavigationWorld::of(world()).attach(*this);
    return nav_;
}

void NavMeshAgent::start() {
    started_ = true;
    attach();
}

void NavMeshAgent::on_enable() {
    // Before start() has run, enabling does nothing here and start() attaches instead; later
    // re-enabling attaches at once.
    if (started_) attach();
}

void NavMeshAgent::on_disable() {
    if (nav_) nav_->detach(*this);
}

// If there is no ready mesh it returns before touching the current path; once planning has been
// tried and failed, the old path is cleared.
bool NavMeshAgent::set_destination(Vec3 target) {
    NavigationWorld* n = attach();
    if (!n || !n->ready()) return false;
    n->before_move(*this);  // start from where the object stands now
    if (!is_on_nav_mesh()) {
        // The Transform sits base_offset above the mesh, so the offset is taken off to get the
        // foot point: at height 1.5 with an offset of 0.5, the agent is placed at 1.0.
        n->place(*this, transform().position() - Vec3::up() * base_offset, true);
    }
    if (n->plan(*this, target)) return true;
    n->clear_path(*this);
    return false;
}

// The flag is set before the sync so that the world sees the new value, and it is kept even while
// the agent is detached.
void NavMeshAgent::stop() {
    stopped_ = true;
    if (nav_) nav_->sync_motion(*this);
}

void NavMeshAgent::resume() {
    stopped_ = false;
    if (nav_) nav_->sync_motion(*this);
}

void NavMeshAgent::reset_path() {
    if (nav_) {
        nav_->clear_path(*this);
    } else {
        has_path_ = false;
        arrived_ = false;
    }
}

// These are the crowd's states between asking for a route and having it. Without has_path_ the
// answer is false whatever the crowd is doing.
bool NavMeshAgent::path_pending() const {
    const dtCrowdAgent* ag = nav_ ? nav_->crowd_agent(*this) : nullptr;
    if (!ag || !has_path_) return false;
    return ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

float NavMeshAgent::remaining_distance() const {
    if (!nav_ || !has_path_) return 0;
    const std::uint64_t frame = world().time().frame_count;
    // The length is worked out at most once a frame while remaining_frame_ matches, so repeated
    // calls are cheap. Its starting value of all ones matches no real frame, which forces the
    // first calculation.
    if (remaining_frame_ != frame) {
        remaining_ = nav_->remaining(*this);
        remaining_frame_ = frame;
    }
    return remaining_;
}

Vec3 NavMeshAgent::velocity() const {
    const dtCrowdAgent* ag = nav_ ? nav_->crowd_agent(*this) : nullptr;
    return ag ? Vec3{ag->vel[0], ag->vel[1], ag->vel[2]} : Vec3{};
}

// dvel is the velocity the crowd wants before avoidance and acceleration limits; velocity() reads
// vel, the one really in use.
Vec3 NavMeshAgent::desired_velocity() const {
    const dtCrowdAgent* ag = nav_ ? nav_->crowd_agent(*this) : nullptr;
    return ag ? Vec3{ag->dvel[0], ag->dvel[1], ag->dvel[2]} : Vec3{};
}

bool NavMeshAgent::warp(Vec3 position) {
    NavigationWorld* n = attach();
    if (!n || !n->ready()) return false;
    NavPolyRef ref = 0;
    Vec3 on;
    // Looked up before anything changes, so a position with no mesh near it leaves both the path
    // and the place as they were.
    if (!n->mesh()->nearest(position, n->query_extents, ref, on)) return false;
    n->clear_path(*this);
    n->place(*this, on, true);
    return is_on_nav_mesh();
}

// Being attached is not enough: a crowd agent in any state other than walking, such as invalid,
// counts as off the mesh.
bool NavMeshAgent::is_on_nav_mesh() const {
    const dtCrowdAgent* ag = nav_ ? nav_->crowd_agent(*this) : nullptr;
    return ag && ag->state == DT_CROWDAGENT_STATE_WALKING;
}

}  // namespace engine
