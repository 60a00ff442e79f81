#pragma once
// The level's navigation: bakes the mesh from every NavMeshSource, answers path queries, and
// moves every NavMeshAgent once a frame (a Detour crowd: agents follow string-pulled routes,
// keep to the mesh and avoid each other).
//
// One per level. Put it in the level's scene to set the bake (agent radius, height, climb,
// slope, voxel size); without one, the first agent or query makes one with the defaults.
// The mesh is baked at level start when the start-up calls bake(), else on first use, and
// again when sources are enabled or disabled. Bakes are cached on disk by a hash of their
// input (NavMeshCache), so a level seen before loads its mesh instead of baking it. A level
// that names its shipped pack (`shipped`, see NavMeshPack) takes its mesh from there first,
// when the pack holds one baked from exactly the level's geometry.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_mesh.h"
#include "platform/scene/component.h"
#include "platform/scene/world.h"

class dtCrowd;
struct dtCrowdAgent;
struct dtCrowdAgentParams;

namespace engine {

class NavMeshAgent;

struct NavBakeInfo {
    bool ok = false;
    bool from_cache = false;
    bool from_shipped = false;  // from the level's pack shipped with the game
    double milliseconds = 0;
    int polygons = 0;
    int triangles = 0;  // input triangles
    std::uint64_t key = 0;
};

class NavigationWorld : public Component, public System {
  public:
    // Bake settings.
    float agent_radius = 0.5f;
    float agent_height = 2.0f;
    float max_climb = 0.4f;
    float max_slope = 45.0f;
    float cell_size = 0.25f;
    float cell_height = 0.2f;
    // How far from the mesh a destination or an agent may be and still be snapped onto it.
    Vec3 query_extents{2.0f, 4.0f, 2.0f};
    bool use_cache = true;
    // The pack of meshes shipped for this level ("" none); the level start-up names it.
    std::string shipped;

    NavigationWorld();
    ~NavigationWorld() override;
    static void reflect(Reflect<NavigationWorld>& r);

    // The world's navigation, or nullptr.
    static NavigationWorld* find(World& world);
    // The world's navigation, made with the defaults when the level has none.
    static NavigationWorld& of(World& world);

    NavMeshSettings settings() const;
    // Collects the sources and bakes (or loads from the cache) when they changed since the
    // last bake. False when there is no mesh afterwards.
    bool bake();
    // The sources changed: bake again when the mesh is next needed.
    void mark_dirty() { dirty_ = true; }
    bool dirty() const { return dirty_; }
    const NavBakeInfo& last_bake() const { return last_bake_; }
    // Every enabled source's shape, as a bake would take it.
    void collect(NavGeometry& out);

    // Recast bakes made by the whole process (loads from a cache or a pack are not bakes).
    static std::uint64_t bakes_made();
    // Called with the key and bytes of every mesh a bake makes or loads (the build's baker
    // collects the packs with it); an empty function turns it off.
    using MeshObserver = std::function<void(const NavigationWorld&, std::uint64_t,
                                            const std::vector<unsigned char>&)>;
    static void set_mesh_observer(MeshObserver observer);

    // The mesh, baked first if out of date; nullptr when there is none.
    NavMesh* mesh();

    // The corners of the route between the mesh points nearest `from` and `to`. False (and no
    // corners) when either is off the mesh or `to` cannot be reached.
    bool calculate_path(Vec3 from, Vec3 to, std::vector<Vec3>& corners);
    // The nearest mesh point within `max_distance` of `point`.
    bool sample_position(Vec3 point, float max_distance, Vec3& out);

    std::size_t agent_count() const { return agents_.size(); }

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
    void after_update() override;

  private:
    friend class NavMeshAgent;
    struct CrowdFree {
        void operator()(dtCrowd* c) const;
    };

    bool load_shipped(std::uint64_t key, NavMesh& mesh);
    void join_frame();
    void leave_frame();
    bool ready();
    void attach(NavMeshAgent& a);
    void detach(NavMeshAgent& a);
    void detach_all();
    void rebuild_crowd();
    bool place(NavMeshAgent& a, Vec3 feet, bool snap_transform);
    void unplace(NavMeshAgent& a);
    bool plan(NavMeshAgent& a, Vec3 target);
    void clear_path(NavMeshAgent& a);
    void halt(NavMeshAgent& a);
    dtCrowdAgentParams params_for(const NavMeshAgent& a) const;
    void sync_motion(NavMeshAgent& a);
    float route_length(const NavMeshAgent& a);
    float remaining(const NavMeshAgent& a);
    void write_transform(NavMeshAgent& a);
    void before_move(NavMeshAgent& a);
    void after_move(NavMeshAgent& a, float dt);
    dtCrowdAgent* crowd_agent(const NavMeshAgent& a) const;

    World* frame_world_ = nullptr;  // the world whose frame this joined
    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<dtCrowd, CrowdFree> crowd_;
    int crowd_capacity_ = 0;
    std::vector<NavMeshAgent*> agents_;
    bool dirty_ = true;
    bool baked_ = false;
    NavBakeInfo last_bake_;
    NavGeometry geometry_;
    std::vector<unsigned char> data_;
    std::vector<NavPolyRef> polys_;
};

namespace nav {
// Bakes the world's navigation now (the level start-up calls this after loading).
bool bake(World& world);
// Path queries on the current world's navigation.
bool calculate_path(Vec3 from, Vec3 to, std::vector<Vec3>& corners);
bool sample_position(Vec3 point, float max_distance, Vec3& out);
}  // namespace nav

}  // namespace engine
