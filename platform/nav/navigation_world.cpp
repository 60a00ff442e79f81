/*
 * Turns the level's source geometry into a navigation mesh, keeps a Detour crowd on that mesh and
 * copies the crowd's results to the agents' transforms. A bake tries the shipped pack, then the
 * disk cache, then Recast, and ends by swapping the mesh and building a new crowd. The crowd holds
 * a pointer to the mesh, so the two are replaced together, crowd first. Each frame, after_update
 * hands component changes to the crowd, steps it once and reads back positions, arrival and
 * heading. Path queries and plan() share one scratch polygon buffer, and a query bakes first when
 * the mesh is out of date.
 */
#include "platform/nav/navigation_world.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>

#include <chrono>
#include <cstdio>

#include "platform/nav/nav_bake.h"
#include "platform/nav/nav_cache.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_source.h"
#include "platform/nav/nav_pack.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"

namespace engine {

namespace {

// The smallest crowd capacity; rebuild_crowd doubles it until it holds twice the attached agents.
constexpr int kMinCrowd = 64;
// A crowd corridor holds 256 polygons and needs one spare; longer routes are extended by
// the crowd's own planner as the agent nears the end of the first part.
constexpr int kCorridorPolys = 255;
// With no stopping distance an agent counts as arrived this close to its end.
constexpr float kArriveDistance = 0.05f;

Vec3 vec(const float* p) {
    return {p[0], p[1], p[2]};
}

// Corners are string-pulled through the corridor every frame, so the corridor's own
// visibility shortcut (a ray cast per agent per frame) is left off.
unsigned char crowd_flags(const NavMeshAgent& a) {
    // Topology optimisation stays on for moving agents because routes are set once by plan() and
    // would otherwise keep their first shape while the agent drifts.
    unsigned char f = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
    if (a.avoidance) f |= DT_CROWD_OBSTACLE_AVOIDANCE;
    return f;
}

std::string format_ms(double ms) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", ms);
    return buf;
}

std::uint64_t& bake_count() {
    static std::uint64_t n = 0;
    return n;
}

// A function-local static exists from its first use, so an observer can be set even during static
// initialisation.
NavigationWorld::MeshObserver& mesh_observer() {
    static NavigationWorld::MeshObserver f;
    return f;
}

}  // namespace

std::uint64_t NavigationWorld::bakes_made() {
    return bake_count();
}

void NavigationWorld::set_mesh_observer(MeshObserver observer) {
    mesh_observer() = std::move(observer);
}

void NavigationWorld::CrowdFree::operator()(dtCrowd* c) const {
    // The crowd comes from dtAllocCrowd, which uses Detour's own allocator, so a plain delete
    // would not match it.
    dtFreeCrowd(c);
}

NavigationWorld::NavigationWorld() {
    // Sized once to the longest search, since both find_polys callers write into it through a raw
    // pointer. kCorridorPolys must not exceed this size.
    polys_.resize(NavMesh::kMaxPathPolys);
}

NavigationWorld::~NavigationWorld() {
    // Agents are detached while the crowd still exists, because unplace() removes them from it,
    // and so that none keeps a pointer to this object.
    detach_all();
    leave_frame();
}

void NavigationWorld::reflect(Reflect<NavigationWorld>& r) {
    r.field("agent_radius", &NavigationWorld::agent_radius);
    r.field("agent_height", &NavigationWorld::agent_height);
    r.field("max_climb", &NavigationWorld::max_climb);
    r.field("max_slope", &NavigationWorld::max_slope);
    r.field("cell_size", &NavigationWorld::cell_size);
    r.field("cell_height", &NavigationWorld::cell_height);
    r.field("query_extents", &NavigationWorld::query_extents);
    r.field("use_cache", &NavigationWorld::use_cache);
    r.field("shipped", &NavigationWorld::shipped);
}

NavigationWorld* NavigationWorld::find(World& world) {
    return world.find_object_of_type<NavigationWorld>();
}

NavigationWorld& NavigationWorld::of(World& world) {
    if (NavigationWorld* n = find(world)) return *n;
    GameObject& o = world.create("NavigationWorld");
    auto* n = o.add_component<NavigationWorld>();
    n->join_frame();  // at once, even while a scene is still being built
    return *n;
}

NavMeshSettings NavigationWorld::settings() const {
    NavMeshSettings s;
    s.agent_radius = agent_radius;
    s.agent_height = agent_height;
    s.max_climb = max_climb;
    s.max_slope = max_slope;
    s.cell_size = cell_size;
    s.cell_height = cell_height;
    // Bakes and their hash both use the sanitized values, not the raw fields.
    return s.sanitized();
}

// ---- frame membership -------------------------------------------------------------------

void NavigationWorld::join_frame() {
    // Joining is asked for from of(), on_enable() and attach(), so this check keeps the system
    // from being added twice.
    if (frame_world_) return;
    frame_world_ = &world();
    frame_world_->add_system(this);
}

void NavigationWorld::leave_frame() {
    if (!frame_world_) return;
    // Removal goes to the world remembered at joining, and a second call, as from on_disable() and
    // then the destructor, does nothing.
    frame_world_->remove_system(this);
    frame_world_ = nullptr;
}

void NavigationWorld::on_enable() {
    join_frame();
    if (world().find_objects_of_type<NavigationWorld>().size() > 1) {
        Log::warning("NavigationWorld on " + game_object().path() +
                     ": the level has more than one; agents use the first found");
    }
}

void NavigationWorld::on_disable() {
    leave_frame();
}

void NavigationWorld::on_destroy() {
    detach_all();
}

// ---- baking -----------------------------------------------------------------------------

void NavigationWorld::collect(NavGeometry& out) {
    out.clear();
    world().for_each_of_type(type_of<NavMeshSource>(), false, [&](Component* c) {
        // A disabled source adds nothing, so switching one off changes the content hash and with
        // it the outcome of the next bake.
        if (c->enabled()) static_cast<NavMeshSource*>(c)->collect(out);
    });
}

// Only an entry baked from this very geometry is taken; every other outcome is reported once
// for this bake, which then goes on to the cache and Recast.
bool NavigationWorld::load_shipped(std::uint64_t key, NavMesh& mesh) {
    const std::string& dir = NavMeshPack::directory();
    // A level without a named pack, or a run without a pack directory, is an ordinary case and
    // gets no warning.
    if (shipped.empty() || dir.empty()) return false;
    // The name has to be a plain file name before it is joined to the directory.
    if (!NavMeshPack::valid_name(shipped)) {
        Log::warning("NavMesh: the shipped mesh name " + quote_for_log(shipped) +
                     " is not a plain file name; baking the level");
        return false;
    }
    const std::string path = NavMeshPack::path_for(dir, shipped);
    std::string problem;
    switch (NavMeshPack::find(path, key, data_, problem)) {
        case NavMeshPack::Find::ok:
            break;
        case NavMeshPack::Find::no_pack:
            Log::warning("NavMesh: no shipped mesh " + path + "; baking the level");
            return false;
        case NavMeshPack::Find::no_match:
            Log::warning("NavMesh: the shipped mesh " + path +
                         " was baked from other geometry than this level's; baking it again");
            return false;
        case NavMeshPack::Find::corrupt:
            Log::warning("NavMesh: the shipped mesh " + path + " is corrupt (" + problem +
                         "); baking the level");
            return false;
    }
    std::string error;
    // Finding the entry is not enough: the mesh must also accept its bytes. On failure the caller
    // goes on with the same mesh object and tries the cache.
    if (mesh.load(data_.data(), data_.size(), error)) return true;
    Log::warning("NavMesh: the shipped mesh " + path + " is corrupt (" + error +
                 "); baking the level");
    return false;
}

bool NavigationWorld::bake() {
    // Cleared before collecting, so a source that marks the mesh dirty during the bake is not
    // forgotten. It also stays clear when the bake fails.
    dirty_ = false;
    collect(geometry_);
    const NavMeshSettings s = settings();
    const std::uint64_t key = geometry_.content_hash(s);
    // An unchanged key keeps the mesh, the crowd and last_bake_ as they are. A failed bake is not
    // retried either until the geometry or the settings change the key.
    if (baked_ && key == last_bake_.key) return mesh_ != nullptr;  // nothing changed

    const auto t0 = std::chrono::steady_clock::now();
    NavBakeInfo info;
    info.key = key;
    info.triangles = geometry_.triangle_count();
    // The new mesh is built beside the old one, which the crowd still points into until the swap
    // below.
    auto next = std::make_unique<NavMesh>();
    std::string error;
    // With no geometry info.ok stays false, so the swap below drops an earlier mesh as well.
    if (geometry_.empty()) {
        Log::warning("NavMesh: the level has no NavMeshSource; agents cannot move");
    } else if (load_shipped(key, *next)) {
        info.ok = info.from_shipped = true;
    } else {
        NavMeshCache cache(use_cache ? NavMeshCache::directory() : std::string());
        if (cache.load(key, data_) == NavMeshCache::Read::ok) {
            if (next->load(data_.data(), data_.size(), error)) {
                info.ok = info.from_cache = true;
            } else {
                Log::warning("NavMesh cache file " + cache.path_for(key) + " is corrupt (" + error +
                             "); rebuilding");
                // The bad file is removed before the rebuild, so it cannot be read again even if
                // the bake below fails and stores nothing.
                cache.discard(key);
            }
        }
        // Reached with ok false both when the cache has no usable entry and when its bytes would
        // not load.
        if (!info.ok) {
            NavBakeStats stats;
            // Counted before the attempt, so failed bakes are included.
            ++bake_count();
            if (bake_nav_mesh_data(geometry_, s, data_, error, &stats) &&
                next->load(data_.data(), data_.size(), error)) {
                info.ok = true;
                // Stored only after the mesh has loaded the bytes, so a result that Detour cannot
                // use does not enter the cache.
                cache.store(key, data_);
            } else {
                Log::error("NavMesh: bake failed: " + error);
            }
        }
    }
    info.polygons = info.ok ? next->polygon_count() : 0;
    info.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (info.ok) {
        const char* how = info.from_shipped ? "loaded from the shipped pack in "
                          : info.from_cache ? "loaded from the cache in "
                                            : "baked in ";
        Log::info("NavMesh: " + std::to_string(info.polygons) + " polygons from " +
                  std::to_string(info.triangles) + " triangles, " + how +
                  format_ms(info.milliseconds) + " ms");
        // data_ still holds the bytes of whichever source succeeded, which is why it is cleared
        // only further down. mesh_ and last_bake_ still describe the previous bake here, so an
        // observer should work from its arguments.
        if (mesh_observer()) mesh_observer()(*this, key, data_);
    }
    last_bake_ = info;
    // Set after a failure too; otherwise mesh() and ready() would bake again on every call.
    baked_ = true;
    // The crowd points into the old mesh: drop it first, then move every agent over.
    crowd_.reset();
    mesh_ = info.ok ? std::move(next) : nullptr;
    // clear() keeps the allocation, so the next bake can reuse it.
    data_.clear();
    rebuild_crowd();
    return mesh_ != nullptr;
}

NavMesh* NavigationWorld::mesh() {
    if (dirty_ || !baked_) bake();
    return mesh_.get();
}

bool NavigationWorld::ready() {
    // The bake runs inside this call, so the first frame or query after a change pays for it. The
    // result is false when there is no mesh or the crowd could not be made.
    if (dirty_ || !baked_) bake();
    return crowd_ != nullptr;
}

void NavigationWorld::rebuild_crowd() {
    crowd_.reset();
    // The old indices belong to the crowd just freed. If they were kept, unplace() would remove
    // whichever agent now has that index in the new crowd.
    for (NavMeshAgent* a : agents_)
        a->crowd_ = -1;
    // Without a mesh the agents stay attached but unplaced, and a later successful bake picks them
    // up.
    if (!mesh_) return;
    float max_radius = std::max(agent_radius, 0.1f);
    for (NavMeshAgent* a : agents_)
        max_radius = std::max(max_radius, a->radius);
    // Room for twice the agents leaves space for newcomers: 32 agents fit the minimum of 64, while
    // 33 need 66 and get 128.
    int capacity = kMinCrowd;
    while (capacity < static_cast<int>(agents_.size()) * 2)
        capacity *= 2;
    crowd_.reset(dtAllocCrowd());
    // The crowd's neighbour grid has cells of three times this radius; cells of at least
    // 3 units keep its lookups few.
    if (!crowd_ || !crowd_->init(capacity, std::max(max_radius, 1.0f), mesh_->detour())) {
        Log::error("NavMesh: cannot make a crowd of " + std::to_string(capacity) + " agents");
        // A null crowd makes ready() false, so frames are skipped and place() returns early
        // instead of trying to build a crowd again.
        crowd_.reset();
        return;
    }
    crowd_capacity_ = capacity;
    // The Detour demo's "medium" avoidance: a good look ahead at a modest cost.
    dtObstacleAvoidanceParams p = *crowd_->getObstacleAvoidanceParams(0);
    p.velBias = 0.5f;
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 1;
    // Set 0 is the one params_for() selects for its agents, so this tuning reaches them all.
    crowd_->setObstacleAvoidanceParams(0, &p);
    for (NavMeshAgent* a : agents_) {
        // The destination lives in the component and outlasts the crowd, so the route can be
        // planned afresh on the new mesh. An agent that can no longer get there loses its path.
        const bool had_path = a->has_path_;
        place(*a, a->transform().position() - Vec3::up() * a->base_offset, true);
        if (had_path && !plan(*a, a->destination_)) clear_path(*a);
    }
}

// ---- queries ----------------------------------------------------------------------------

bool NavigationWorld::calculate_path(Vec3 from, Vec3 to, std::vector<Vec3>& corners) {
    corners.clear();
    NavMesh* m = mesh();
    if (!m) return false;
    NavPolyRef a = 0, b = 0;
    Vec3 pa, pb;
    // Both ends are snapped first, so the route runs between mesh points and may start or stop up
    // to query_extents away from the points asked for.
    if (!m->nearest(from, query_extents, a, pa) || !m->nearest(to, query_extents, b, pb)) {
        return false;
    }
    int n = 0;
    // A route that only gets part of the way counts as a failure, and corners stays empty.
    if (m->find_polys(a, pa, b, pb, polys_.data(), NavMesh::kMaxPathPolys, n) !=
        NavPathResult::complete) {
        return false;
    }
    m->corners(pa, pb, polys_.data(), n, corners);
    return !corners.empty();
}

bool NavigationWorld::sample_position(Vec3 point, float max_distance, Vec3& out) {
    NavMesh* m = mesh();
    // Written as a negated comparison so that NaN is refused along with negative distances.
    if (!m || !(max_distance >= 0)) return false;
    NavPolyRef ref = 0;
    Vec3 on;
    if (!m->nearest(point, {max_distance, max_distance, max_distance}, ref, on)) return false;
    // The search covers a box, whose corners lie beyond the distance: for 1 unit a corner is about
    // 1.73 away. This turns the box into a sphere, and out is left alone on failure.
    if (distance(on, point) > max_distance) return false;
    out = on;
    return true;
}

// ---- agents -----------------------------------------------------------------------------

dtCrowdAgent* NavigationWorld::crowd_agent(const NavMeshAgent& a) const {
    if (!crowd_ || a.crowd_ < 0) return nullptr;
    dtCrowdAgent* ag = crowd_->getEditableAgent(a.crowd_);
    // Crowd slots are reused, so an index alone does not prove that an agent is there; the slot
    // must also be active.
    return ag && ag->active ? ag : nullptr;
}

void NavigationWorld::attach(NavMeshAgent& a) {
    if (a.nav_ == this) return;
    if (a.nav_) a.nav_->detach(a);
    a.nav_ = this;
    // slot_ must equal the agent's index in agents_, because detach() relies on it to remove
    // without a search.
    a.slot_ = static_cast<int>(agents_.size());
    agents_.push_back(&a);
    join_frame();
    // The agent is already listed, so if ready() bakes, rebuild_crowd() has placed it once.
    // Placing it again is harmless because place() removes the old crowd entry first.
    if (ready()) place(a, a.transform().position() - Vec3::up() * a.base_offset, true);
}

void NavigationWorld::detach(NavMeshAgent& a) {
    if (a.nav_ != this) return;
    unplace(a);
    const int slot = a.slot_;
    if (slot >= 0 && slot < static_cast<int>(agents_.size())) {
        // The last agent fills the gap: removing A from A, B, C gives C, B with C's slot set to 0.
        // If the agent is itself last it is written onto itself, so its slot_ is cleared only
        // afterwards.
        agents_[slot] = agents_.back();
        agents_[slot]->slot_ = slot;
        agents_.pop_back();
    }
    a.nav_ = nullptr;
    a.slot_ = -1;
}

void NavigationWorld::detach_all() {
    while (!agents_.empty())
        detach(*agents_.back());
}

bool NavigationWorld::place(NavMeshAgent& a, Vec3 feet, bool snap_transform) {
    // Dropping the old crowd entry first keeps one component from holding two crowd slots.
    unplace(a);
    if (!crowd_) return false;
    NavPolyRef ref = 0;
    Vec3 on = feet;
    // A miss does not stop the agent from being added. It keeps a crowd slot but is reported as
    // off the mesh below.
    const bool found = mesh_->nearest(feet, query_extents, ref, on);
    const dtCrowdAgentParams p = params_for(a);
    const float pos[3] = {on.x, on.y, on.z};
    int idx = crowd_->addAgent(pos, &p);
    if (idx < 0) {
        // Full: a crowd twice the size takes every agent over, this one included.
        rebuild_crowd();
        // The rebuild placed this agent through a nested place(), giving it a new index, so the
        // outcome is read back from the crowd.
        const dtCrowdAgent* ag = crowd_agent(a);
        return ag && ag->state == DT_CROWDAGENT_STATE_WALKING;
    }
    a.crowd_ = idx;
    a.remaining_frame_ = ~0ull;
    dtCrowdAgent* ag = crowd_agent(a);
    a.mesh_pos_ = vec(ag->npos);
    if (!found || ag->state != DT_CROWDAGENT_STATE_WALKING) {
        // One warning is given for each spell off the mesh; a successful placement arms it again.
        if (!a.warned_off_mesh_) {
            Log::warning("NavMeshAgent on " + a.game_object().path() +
                         " is not on the navigation mesh");
            a.warned_off_mesh_ = true;
        }
        // Recording the present position lets before_move() notice when something moves the
        // object, which gives it another chance to be placed.
        a.written_ = a.transform().position();
        a.written_valid_ = true;
        return false;
    }
    a.warned_off_mesh_ = false;
    if (snap_transform) write_transform(a);
    return true;
}

void NavigationWorld::unplace(NavMeshAgent& a) {
    if (crowd_ && a.crowd_ >= 0) crowd_->removeAgent(a.crowd_);
    a.crowd_ = -1;
}

// Searches the whole route at once and writes it straight into the crowd agent, bypassing the
// crowd's request queue, so the caller knows the result on return. The current route is untouched
// until the search has succeeded.
bool NavigationWorld::plan(NavMeshAgent& a, Vec3 target) {
    a.remaining_frame_ = ~0ull;
    dtCrowdAgent* ag = crowd_agent(a);
    if (!ag || ag->state != DT_CROWDAGENT_STATE_WALKING) return false;
    NavPolyRef end_ref = 0;
    Vec3 end;
    if (!mesh_->nearest(target, query_extents, end_ref, end)) return false;
    int n = 0;
    // The search starts from the corridor's first polygon, the one the crowd has the agent on, so
    // the new corridor begins where the agent stands.
    const NavPathResult r = mesh_->find_polys(ag->corridor.getFirstPoly(), vec(ag->npos), end_ref,
                                              end, polys_.data(), kCorridorPolys, n);
    if (r != NavPathResult::complete) return false;
    // A route longer than the corridor ends, for now, at the last polygon it holds.
    Vec3 corridor_end = end;
    // For a route of 300 polygons only the first 255 are kept, and the corridor's target becomes
    // the point of the 255th nearest to the real end.
    if (polys_[n - 1] != end_ref) mesh_->closest_on_poly(polys_[n - 1], end, corridor_end);
    const float ce[3] = {corridor_end.x, corridor_end.y, corridor_end.z};
    ag->corridor.setCorridor(ce, polys_.data(), n);
    ag->boundary.reset();
    ag->partial = false;
    ag->topologyOptTime = 0;
    // The target names the real end even when the corridor stops short. Comparing it with the
    // corridor's last polygon is how route_length() and after_move() recognise a shortened route.
    ag->targetRef = end_ref;
    ag->targetPos[0] = end.x;
    ag->targetPos[1] = end.y;
    ag->targetPos[2] = end.z;
    // From here the fields are left as after a finished crowd request: nothing queued, no re-plan
    // pending and the target valid.
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0;
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    // Corners of the former route must go, since after_move() judges arrival by them and could
    // otherwise report it too early.
    ag->ncorners = 0;
    a.has_path_ = true;
    // The point asked for is kept, not the snapped one, so a later plan on another mesh snaps it
    // anew.
    a.destination_ = target;
    a.path_end_ = end;
    // An agent already within its stopping distance arrives at once, and sync_motion() then holds
    // it. This needs path_end_ set first, because route_length() may use it.
    a.arrived_ = route_length(a) <= std::max(a.stopping_distance, kArriveDistance);
    sync_motion(a);
    return true;
}

void NavigationWorld::clear_path(NavMeshAgent& a) {
    if (crowd_ && a.crowd_ >= 0) crowd_->resetMoveTarget(a.crowd_);
    // Cleared before sync_motion(), which would otherwise see a path without a target and plan it
    // again.
    a.has_path_ = false;
    a.arrived_ = false;
    a.remaining_frame_ = ~0ull;
    halt(a);
    sync_motion(a);
}

void NavigationWorld::halt(NavMeshAgent& a) {
    if (dtCrowdAgent* ag = crowd_agent(a)) {
        // Zeroing the velocities stops the agent on the spot; otherwise the crowd would slow it
        // down gradually at its acceleration limit.
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
        ag->desiredSpeed = 0;
    }
}

dtCrowdAgentParams NavigationWorld::params_for(const NavMeshAgent& a) const {
    const bool held = a.stopped_ || a.arrived_;
    dtCrowdAgentParams p{};
    // The lower limits keep radius and height positive, and the two ranges below follow the
    // radius: 0.5 gives 6 units for neighbours and 15 for path optimisation.
    p.radius = std::max(a.radius, 0.01f);
    p.height = std::max(a.height, 0.01f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = held ? 0.0f : std::max(a.speed, 0.0f);
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 0;
    // A held agent does not steer; the others steer round it.
    p.updateFlags = held ? 0 : crowd_flags(a);
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = const_cast<NavMeshAgent*>(&a);
    return p;
}

// Brings the crowd agent in line with the component: a stopped or arrived agent drops out of
// the crowd's path following (keeping its route here, to plan again on resume), and edited
// fields are passed on.
void NavigationWorld::sync_motion(NavMeshAgent& a) {
    dtCrowdAgent* ag = crowd_agent(a);
    if (!ag) return;
    const bool held = a.stopped_ || a.arrived_;
    // Testing the target state makes this run once, on the change to held, and not on each later
    // frame.
    if (held && ag->targetState != DT_CROWDAGENT_TARGET_NONE) {
        // Measured before the reset, because route_length() returns 0 once the target is gone.
        a.held_remaining_ = a.has_path_ ? route_length(a) : 0;
        crowd_->resetMoveTarget(a.crowd_);
        halt(a);
    } else if (!held && a.has_path_ && ag->targetState == DT_CROWDAGENT_TARGET_NONE) {
        if (!plan(a, a.destination_)) clear_path(a);
        return;  // both end here again
    }
    const dtCrowdAgentParams want = params_for(a);
    const dtCrowdAgentParams& have = ag->params;
    // The parameters are passed on only when one of the fields that can change differs, so an
    // unchanged agent costs just this comparison.
    if (want.maxSpeed != have.maxSpeed || want.maxAcceleration != have.maxAcceleration ||
        want.radius != have.radius || want.height != have.height ||
        want.updateFlags != have.updateFlags) {
        crowd_->updateAgentParameters(a.crowd_, &want);
    }
}

float NavigationWorld::route_length(const NavMeshAgent& a) {
    const dtCrowdAgent* ag = crowd_agent(a);
    if (!ag || ag->targetState == DT_CROWDAGENT_TARGET_NONE || ag->corridor.getPathCount() == 0) {
        return 0;
    }
    const dtPathCorridor& c = ag->corridor;
    float d = mesh_->path_length(vec(ag->npos), vec(c.getTarget()), c.getPath(), c.getPathCount());
    // For a shortened corridor the rest is taken as a straight line, so the total may be too low:
    // 120 along the corridor plus 40 straight gives 160, however winding the rest is.
    if (c.getLastPoly() != ag->targetRef) d += distance(vec(c.getTarget()), a.path_end_);
    return d;
}

float NavigationWorld::remaining(const NavMeshAgent& a) {
    if (!a.has_path_) return 0;
    // A held agent has no live route in the crowd, so the length saved by sync_motion() is
    // returned.
    if (a.stopped_ || a.arrived_) return a.held_remaining_;
    return route_length(a);
}

void NavigationWorld::write_transform(NavMeshAgent& a) {
    Transform& t = a.transform();
    t.set_position(a.mesh_pos_ + Vec3::up() * a.base_offset);
    // Read back from the transform, so that rounding in the conversion is not taken for an outside
    // move by before_move().
    a.written_ = t.position();
    a.written_valid_ = true;
}

// ---- the frame --------------------------------------------------------------------------

void NavigationWorld::before_move(NavMeshAgent& a) {
    // Something else moved the object (a spawner, a teleport): take the agent along.
    const Vec3 now = a.transform().position();
    // The limit is a squared length, so moves of up to 0.001 units are ignored.
    if (a.written_valid_ && (now - a.written_).length_sq() > 1e-6f) {
        const bool had_path = a.has_path_;
        place(a, now - Vec3::up() * a.base_offset, true);
        // If the new place is off the mesh the agent is not walking, plan() fails and the path is
        // given up.
        if (had_path && !plan(a, a.destination_)) clear_path(a);
    }
    // Runs each frame before the crowd steps, so edited speeds, radii and stop requests count in
    // the same frame.
    sync_motion(a);
}

void NavigationWorld::after_move(NavMeshAgent& a, float dt) {
    dtCrowdAgent* ag = crowd_agent(a);
    if (!ag || ag->state != DT_CROWDAGENT_STATE_WALKING) return;
    if (a.has_path_ && ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
        clear_path(a);  // the crowd's own re-plan found no route
    }
    const Vec3 pos = vec(ag->npos);
    // Arrival, from the corners the crowd steered by this frame.
    if (a.has_path_ && !a.arrived_ && !a.stopped_ &&
        ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->ncorners > 0 &&
        (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END) &&
        ag->corridor.getLastPoly() == ag->targetRef) {
        // The conditions above ensure that the last corner is the true end of the route and not
        // the end of a shortened corridor.
        const float stop_at = std::max(a.stopping_distance, kArriveDistance);
        float d = dtVdist(ag->npos, ag->cornerVerts);
        // Adds up the legs between corners and gives up once past the limit. With a stopping
        // distance of 0.3, legs of 0.1 and 0.15 make 0.25, so the agent has arrived.
        for (int i = 1; i < ag->ncorners && d <= stop_at; ++i) {
            d += dtVdist(&ag->cornerVerts[(i - 1) * 3], &ag->cornerVerts[i * 3]);
        }
        if (d <= stop_at) {
            a.arrived_ = true;
            sync_motion(a);
        }
    }
    // An agent that has not moved leaves its transform alone, unless no position was ever recorded
    // for it.
    if (!(pos == a.mesh_pos_) || !a.written_valid_) {
        a.mesh_pos_ = pos;
        write_transform(a);
    }
    if (a.update_rotation && dt > 0) {
        // Height is dropped so the agent stays upright on slopes.
        const Vec3 v{ag->vel[0], 0, ag->vel[2]};
        // Below 0.05 units a second the direction is mostly jitter, so the agent keeps its
        // heading.
        if (v.length_sq() > 0.0025f) {
            Transform& t = a.transform();
            const Quat target = Quat::look_rotation(v, Vec3::up());
            const Quat cur = t.rotation();
            const float angle = angle_between(cur, target);
            // The largest turn this frame, in the unit angle_between() returns. With 90 to turn
            // and a step of 12, the slerp goes 12/90 of the way; a step that covers the angle
            // lands exactly on the target.
            const float step = std::max(a.angular_speed, 0.0f) * dt;
            if (angle > 1e-3f)
                t.set_rotation(angle <= step ? target : slerp(cur, target, step / angle));
        }
    }
}

void NavigationWorld::after_update() {
    // Without agents a dirty mesh is not baked here; it waits for a query or an explicit bake.
    if (agents_.empty()) return;
    if (!ready()) return;
    // Every agent is brought up to date before the single crowd step, because agents steer by each
    // other's state.
    for (NavMeshAgent* a : agents_)
        before_move(*a);
    const float dt = world().time().delta_time;
    // With time stopped the crowd stands still, but teleports and edited fields are still handled
    // around it.
    if (dt > 0) crowd_->update(dt, nullptr);
    for (NavMeshAgent* a : agents_)
        after_move(*a, dt);
}

// ---- free functions ---------------------------------------------------------------------

namespace nav {

bool bake(World& world) {
    // Makes a NavigationWorld with default settings when the level has none.
    return NavigationWorld::of(world).bake();
}

bool calculate_path(Vec3 from, Vec3 to, std::vector<Vec3>& corners) {
    World* w = World::current_or_null();
    if (!w) {
        // Clears the corners as the member function does, so a failed call never leaves an old
        // route behind.
        corners.clear();
        return false;
    }
    return NavigationWorld::of(*w).calculate_path(from, to, corners);
}

bool sample_position(Vec3 point, float max_distance, Vec3& out) {
    World* w = World::current_or_null();
    // Without a current world the result is false and out is not written.
    return w && NavigationWorld::of(*w).sample_position(point, max_distance, out);
}

}  // namespace nav

}  // namespace engine
