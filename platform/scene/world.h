#pragma once
// The world owns every scene object and runs the frame. One world is current at a time
// (the game's statics and ObjectRef handles reach it through World::current()).
//
// Frame order (step):
//   1. time advances (scaled by time_scale)
//   2. physics steps at the fixed step: fixed_update, then systems' fixed_step (contacts)
//   3. update
//   4. resumed sequences, then due delayed calls
//   5. late_update
//   6. end-of-frame destruction, then a pending scene load
//   7. systems' end_frame (rendering)
// Pending start() calls run before steps 2 and 3, so start always precedes a component's
// first fixed_update or update; a component made during update (or later in the frame)
// starts on the next frame and gets no late_update before that.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/scene/game_object.h"
#include "platform/scene/random.h"
#include "platform/scene/scheduler.h"
#include "platform/scene/time.h"

namespace engine {

class SceneManager;

// An engine facility that joins the frame (physics, navigation, audio, rendering...).
class System {
  public:
    virtual ~System() = default;
    virtual void begin_frame() {}             // before the physics steps (input)
    virtual void fixed_step(float /*dt*/) {}  // after the components' fixed_update
    virtual void after_update() {}            // after update, before sequences
    virtual void end_frame() {}               // after destruction (rendering)
};

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& current();
    static World* current_or_null();
    void make_current();

    // A new active object (at the root, or under `parent` keeping local placement zero).
    GameObject& create(std::string_view name = "GameObject", GameObject* parent = nullptr);
    // Destroys the object and its children at the end of this frame (or after `delay`
    // game seconds). Safe to call more than once.
    void destroy(GameObject& obj, double delay = 0);
    void destroy(Component& c);
    // Now, hooks included; not while the world is stepping its object lists.
    void destroy_immediate(GameObject& obj);

    GameObject* resolve(ObjectRef r) const;
    std::size_t object_count() const { return live_objects_; }

    // Active objects with a tag; cost follows the number found.
    GameObject* find_with_tag(NameId tag) const;
    GameObject* find_with_tag(std::string_view tag) const { return find_with_tag(NameId(tag)); }
    std::span<GameObject* const> objects_with_tag(NameId tag) const;
    // Copies into `out` (cleared first); safe to iterate while tags change.
    std::size_t find_all_with_tag(NameId tag, std::vector<GameObject*>& out) const;
    // An active object by name path from a root, "Canvas/Panel/Button".
    GameObject* find(std::string_view path) const;
    std::vector<GameObject*> roots() const;

    template <class T>
    T* find_object_of_type(bool include_inactive = false) const {
        return static_cast<T*>(find_object_of_type(type_of<T>(), include_inactive));
    }
    Component* find_object_of_type(const TypeInfo& t, bool include_inactive) const;
    template <class T>
    std::vector<T*> find_objects_of_type(bool include_inactive = false) const {
        std::vector<T*> out;
        for_each_of_type(type_of<T>(), include_inactive,
                         [&](Component* c) { out.push_back(static_cast<T*>(c)); });
        return out;
    }
    template <class Fn>
    void for_each_of_type(const TypeInfo& t, bool include_inactive, Fn&& fn) const {
        for (const TypeInfo* type : TypeRegistry::instance().all()) {
            if (type->index >= by_type_.size() || !type->is_a(t)) continue;
            for (Component* c : by_type_[type->index]) {
                if (include_inactive || c->object_->active_in_hierarchy()) fn(c);
            }
        }
    }

    // Marks the object's root to survive scene loads.
    void dont_destroy_on_load(GameObject& obj);
    // Destroys, now, every object that does not survive scene loads.
    void unload_scene_objects();
    // Destroys, now, every object (at shutdown, before the systems go).
    void clear();

    // Objects created between begin_build and end_build run no hooks until end_build, so a
    // whole file can be wired before any awake. Nested calls are counted.
    void begin_build();
    void end_build();

    // One whole frame of `dt` real seconds.
    void step(float dt);

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Scheduler& scheduler() { return scheduler_; }
    Random& random() { return random_; }
    SceneManager& scenes() { return *scenes_; }

    // Time spent in the components' frame hooks (fixed_update, update, late_update), with
    // everything they call, added up per component type (by TypeInfo::index). For
    // benchmarks and profiling: while one is set every hook call is timed; null stops it.
    struct HookProfile {
        std::vector<std::int64_t> nanoseconds;  // by type index
        std::int64_t total() const;
    };
    void set_hook_profile(HookProfile* profile) { hook_profile_ = profile; }

    // Asks the main loop to stop after this frame.
    void quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    // Systems run in ascending `order` (equal orders in the order added): input early
    // (kOrderInput), rendering last (kOrderRender).
    void add_system(System* s, int order = 0);
    static constexpr int kOrderInput = -100;
    static constexpr int kOrderRender = 1000;
    void remove_system(System* s);

    // Engine-facing pieces of the lifecycle (used by GameObject and Component).
    void on_component_added(Component& c);
    void on_active_changed(GameObject& obj);
    void on_enabled_changed(Component& c);
    void on_tag_changed(GameObject& obj, NameId old_tag);

    // Contacts from physics: calls the hook on every component of an active object.
    void dispatch_trigger(GameObject& obj, GameObject& other, bool enter);
    void dispatch_collision(GameObject& obj, const Collision& c, bool enter);

  private:
    friend class ObjectRef;
    friend class GameObject;

    struct Slot {
        GameObject* obj = nullptr;
        std::uint32_t generation = 1;
    };

    void activate_tree(GameObject& obj, bool active);
    void enable_component(Component& c);
    void disable_component(Component& c);
    void awake_component(Component& c);
    void flush_starts();
    void run_hook(int list, void (Component::*fn)());
    void compact_hook_list(int list);
    void flush_destroyed();
    void destroy_now(GameObject& obj);
    void release_component(Component& c);
    void tag_add(GameObject& obj);
    void tag_remove(GameObject& obj);
    void finish_build(GameObject& obj);
    bool in_tag_index(const GameObject& obj) const;

    Time time_;
    Scheduler scheduler_;
    Random random_;
    std::unique_ptr<SceneManager> scenes_;

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_slots_;
    std::size_t live_objects_ = 0;

    std::vector<std::vector<GameObject*>> tags_;    // by tag id
    std::vector<std::vector<Component*>> by_type_;  // by type index
    std::vector<Component*> hooks_[kHookListCount];
    bool hook_dirty_[kHookListCount] = {};
    std::vector<Component*> pending_start_;
    std::vector<Component*> start_batch_;

    std::vector<ObjectRef> destroy_queue_;
    std::vector<Component*> destroy_components_;
    // Scratch lists kept between frames so that steady frames allocate nothing.
    std::vector<ObjectRef> destroy_batch_;
    std::vector<Component*> destroy_components_batch_;
    std::vector<ObjectRef> destroy_tree_;  // a stack: destruction may nest
    int building_ = 0;
    std::vector<ObjectRef> built_pending_;
    std::vector<ObjectRef> built_batch_;
    int stepping_ = 0;
    std::vector<System*> systems_;
    std::vector<int> system_orders_;
    bool quit_requested_ = false;
    HookProfile* hook_profile_ = nullptr;
};

}  // namespace engine
