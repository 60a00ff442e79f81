/*
 * Runs a scene world: it creates and frees game objects, drives their components' lifecycle and
 * steps the frame. Objects sit in numbered slots whose generation makes stale handles resolve to
 * null. A component goes through awake, enable and a queued start before the per-frame hook lists
 * call it; disabling or releasing it blanks its list entries, which are squeezed out after a walk.
 * Destruction asked for during a step is queued and carried out near the end of the frame. Between
 * begin_build and end_build new objects are only collected, and their hooks wait until the
 * outermost build closes.
 */
#include "platform/scene/world.h"

#include <algorithm>
#include <chrono>

#include "platform/scene/log.h"
#include "platform/scene/scene_manager.h"

namespace engine {
namespace {
World* g_current = nullptr;
}

World::World() : scheduler_(time_), scenes_(std::make_unique<SceneManager>(*this)) {
    slots_.emplace_back();  // slot 0 is the empty handle
    // The first world becomes the current one; a later world has to call make_current.
    if (!g_current) g_current = this;
}

World::~World() {
    World* saved = g_current;
    g_current = this;  // handles resolve against us while we tear down
    clear();
    scenes_.reset();
    // Puts back the world that was current before, or leaves none if it was this one.
    g_current = saved == this ? nullptr : saved;
}

World& World::current() {
    // Needs a current world; callers that may run without one use current_or_null.
    return *g_current;
}
World* World::current_or_null() {
    return g_current;
}
void World::make_current() {
    g_current = this;
}

// ---- objects ---------------------------------------------------------------------------

GameObject& World::create(std::string_view name, GameObject* parent) {
    std::uint32_t slot;
    // A reused slot already had its generation raised in destroy_now, so handles to its former
    // object do not match the new one.
    if (!free_slots_.empty()) {
        slot = free_slots_.back();
        free_slots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    auto* obj = new GameObject(this, name);
    obj->slot_ = slot;
    slots_[slot].obj = obj;
    ++live_objects_;
    // Inside a build the object stays unbuilt, which keeps activation, awake and enable away from
    // it until end_build.
    obj->built_ = building_ == 0;
    if (parent) {
        obj->parent_ = parent;
        parent->children_.push_back(obj);
    }
    if (obj->built_) {
        obj->active_in_hierarchy_ = !parent || parent->active_in_hierarchy_;
    } else {
        built_pending_.push_back(ObjectRef(obj));
    }
    return *obj;
}

// Gives null for the empty handle, an index out of range or a reused slot. A handle to slot 5
// taken at generation 3 stops matching once that object is freed, because the slot then stands at
// 4.
GameObject* World::resolve(ObjectRef r) const {
    if (r.index_ == 0 || r.index_ >= slots_.size()) return nullptr;
    const Slot& s = slots_[r.index_];
    return s.generation == r.generation_ ? s.obj : nullptr;
}

void World::destroy(GameObject& obj, double delay) {
    if (delay > 0) {
        // The call captures a handle instead of a reference: the object may be gone when the delay
        // ends, and resolve then gives null. The null owner keeps the call from being tied to any
        // one component.
        ObjectRef r(&obj);
        scheduler_.invoke(
            nullptr,
            [this, r] {
                if (GameObject* o = resolve(r)) destroy(*o);
            },
            delay);
        return;
    }
    if (obj.destroying_) return;
    // The whole subtree is marked at once, so run_hook and flush_starts skip it from now on
    // although the memory is freed later. Only the top object is queued, since destroy_now
    // collects the rest.
    obj.visit([](const GameObject& o) {
        const_cast<GameObject&>(o).destroying_ = true;
        return true;
    });
    destroy_queue_.push_back(ObjectRef(&obj));
}

// Only queues the component; it keeps receiving its hooks until flush_destroyed. A second request
// for the same component is ignored.
void World::destroy(Component& c) {
    if (std::find(destroy_components_.begin(), destroy_components_.end(), &c) ==
        destroy_components_.end()) {
        destroy_components_.push_back(&c);
    }
}

void World::destroy_immediate(GameObject& obj) {
    if (stepping_ > 0) {
        // Object lists are being walked: fall back to the end of the frame.
        destroy(obj);
        return;
    }
    destroy_now(obj);
}

void World::destroy_now(GameObject& obj) {
    // The subtree goes on a stack shared by nested destructions (on_destroy may destroy).
    const std::size_t base = destroy_tree_.size();
    obj.visit([&](const GameObject& o) {
        // Handles are stored, not pointers, so that both passes below can skip an object that a
        // hook has already freed.
        destroy_tree_.push_back(ObjectRef(&o));
        return true;
    });
    // Fixed before any hook runs. A nested destruction pushes its objects from here up and shrinks
    // the stack back to this size, so the range from base to end stays ours.
    const std::size_t end = destroy_tree_.size();
    // First every hook of the subtree, while all of it still exists.
    for (std::size_t i = base; i < end; ++i) {
        GameObject* o = resolve(destroy_tree_[i]);
        if (!o) continue;
        o->destroying_ = true;
        for (std::size_t k = 0; k < o->components_.size(); ++k)
            disable_component(*o->components_[k]);
        for (std::size_t k = 0; k < o->components_.size(); ++k) {
            Component& c = *o->components_[k];
            // A component that never awoke gets no on_destroy, so the two calls stay paired.
            if (c.awoken_) c.on_destroy();
        }
    }
    // Then unlink and free, children before parents.
    for (std::size_t i = end; i-- > base;) {
        GameObject* o = resolve(destroy_tree_[i]);
        if (!o) continue;
        for (auto& c : o->components_)
            release_component(*c);
        if (in_tag_index(*o)) tag_remove(*o);
        if (o->parent_) {
            auto& sib = o->parent_->children_;
            sib.erase(std::find(sib.begin(), sib.end(), o));
            o->parent_ = nullptr;
        }
        // Freed children have already erased themselves from this list. What is left was attached
        // after the subtree was collected; it is detached and becomes a root.
        for (GameObject* child : o->children_) {
            child->parent_ = nullptr;  // already gone
            child->transform_.touch();
        }
        o->children_.clear();
        Slot& s = slots_[o->slot_];
        s.obj = nullptr;
        // Raising the generation is what invalidates the outstanding handles to this object.
        ++s.generation;
        free_slots_.push_back(o->slot_);
        --live_objects_;
        delete o;
    }
    destroy_tree_.resize(base);
}

// Drops the pointers the world keeps to a component: destroy queues, sequences, delayed calls,
// hook lists, start queue and type index. It must run before the component is freed.
void World::release_component(Component& c) {
    destroy_components_.erase(
        std::remove(destroy_components_.begin(), destroy_components_.end(), &c),
        destroy_components_.end());
    // One already taken for this pass of flush_destroyed is skipped there.
    std::replace(destroy_components_batch_.begin(), destroy_components_batch_.end(), &c,
                 static_cast<Component*>(nullptr));
    scheduler_.stop_all(&c);
    scheduler_.cancel_all(&c);
    for (int h = 0; h < kHookListCount; ++h) {
        if (c.hook_slot_[h] >= 0) {
            // Blanked instead of erased, because run_hook may be walking this list by index right
            // now.
            hooks_[h][c.hook_slot_[h]] = nullptr;
            hook_dirty_[h] = true;
            c.hook_slot_[h] = -1;
        }
    }
    if (c.start_queued_) {
        // Both lists are searched, since flush_starts may be partway through start_batch_ while
        // new entries go to pending_start_.
        std::replace(pending_start_.begin(), pending_start_.end(), &c, (Component*)nullptr);
        std::replace(start_batch_.begin(), start_batch_.end(), &c, (Component*)nullptr);
        c.start_queued_ = false;
    }
    if (c.type_slot_ >= 0) {
        // Removes by moving the last entry into the gap. Taking B out of [A, B, C, D] gives [A, D,
        // C], and D's slot becomes 1. When `c` is itself the last entry, setting its slot to -1 at
        // the end still leaves the right result.
        auto& list = by_type_[c.type_->index];
        Component* last = list.back();
        list[c.type_slot_] = last;
        last->type_slot_ = c.type_slot_;
        list.pop_back();
        c.type_slot_ = -1;
    }
}

void World::flush_destroyed() {
    // An on_destroy may queue more destruction, so passes repeat until both queues are empty.
    // After 16 passes the rest waits for the next call, which stops hooks that keep queuing from
    // hanging the frame.
    for (int guard = 0; guard < 16 && (!destroy_queue_.empty() || !destroy_components_.empty());
         ++guard) {
        std::vector<Component*>& comps = destroy_components_batch_;
        // Swapping lets hooks append to an empty queue while this batch is walked; the batch is a
        // member so that release_component can blank entries in it.
        comps.swap(destroy_components_);
        for (std::size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i];
            if (!c) continue;
            GameObject* o = c->object_;
            if (o->destroying_) continue;  // goes with its object
            disable_component(*c);
            if (c->awoken_) c->on_destroy();
            release_component(*c);
            o->forget_component(c);
        }
        comps.clear();
        std::vector<ObjectRef>& queue = destroy_batch_;
        queue.swap(destroy_queue_);
        for (ObjectRef r : queue) {
            if (GameObject* o = resolve(r)) destroy_now(*o);
        }
        queue.clear();
    }
}

void World::dont_destroy_on_load(GameObject& obj) {
    // The flag goes on the root because unload_scene_objects checks roots only; the whole tree is
    // therefore kept.
    obj.root()->persistent_ = true;
}

// Returns a snapshot in slot order, which is not creation order once slots have been reused.
std::vector<GameObject*> World::roots() const {
    std::vector<GameObject*> out;
    for (const Slot& s : slots_) {
        if (s.obj && !s.obj->parent_) out.push_back(s.obj);
    }
    return out;
}

void World::clear() {
    // Counts as stepping, so a destroy_immediate called from a hook is queued instead of freeing
    // objects in the middle of this walk.
    ++stepping_;
    for (GameObject* r : roots()) {
        if (resolve(ObjectRef(r))) destroy_now(*r);
    }
    --stepping_;
}

// Destroys the root trees that are not persistent at once, without going through the destroy
// queue.
void World::unload_scene_objects() {
    ++stepping_;
    for (GameObject* r : roots()) {
        if (!r->persistent_ && resolve(ObjectRef(r))) destroy_now(*r);
    }
    --stepping_;
}

// ---- building --------------------------------------------------------------------------

void World::begin_build() {
    ++building_;
}

void World::end_build() {
    // Only the outermost call goes on: with two builds open, the first end_build lowers the count
    // to 1 and returns, the second reaches 0. A call without a matching begin_build is ignored.
    if (building_ == 0 || --building_ > 0) return;
    // Builds nest (an awake may instantiate): take this batch off the shared list first.
    std::vector<ObjectRef> pending;
    // Recycles buffers: built_pending_ ends up with the spare storage of built_batch_, and
    // `pending` with the collected objects.
    pending.swap(built_batch_);
    pending.clear();
    pending.swap(built_pending_);
    // Mark everything built first, then run hooks top-down from each batch root.
    for (ObjectRef r : pending) {
        if (GameObject* o = resolve(r)) {
            // Set for the whole batch before any hook, because activate_tree passes over children
            // that are not built.
            o->built_ = true;
            o->in_build_batch_ = true;
        }
    }
    for (ObjectRef r : pending) {
        GameObject* o = resolve(r);
        if (o)
            o->in_build_batch_ = o->in_build_batch_ && !(o->parent_ && o->parent_->in_build_batch_);
    }
    // in_build_batch_ now marks the batch roots.
    for (ObjectRef r : pending) {
        // Resolved again, since hooks run for an earlier entry may have destroyed this object.
        GameObject* o = resolve(r);
        if (!o || !o->in_build_batch_) continue;
        o->in_build_batch_ = false;
        finish_build(*o);
    }
    pending.clear();
    if (built_batch_.capacity() < pending.capacity()) built_batch_.swap(pending);
}

void World::finish_build(GameObject& obj) {
    bool active = obj.active_self_ && (!obj.parent_ || obj.parent_->active_in_hierarchy_);
    if (active) {
        activate_tree(obj, true);
    } else {
        // Only flags change here; no hook runs, so awake is put off until the object is first
        // activated.
        obj.visit([](const GameObject& o) {
            const_cast<GameObject&>(o).active_in_hierarchy_ = false;
            return true;
        });
    }
}

// ---- lifecycle -------------------------------------------------------------------------

void World::on_component_added(Component& c) {
    // Type indices are dense, so the table is simply grown to reach this one.
    auto& list = by_type_.size() > c.type_->index
                     ? by_type_[c.type_->index]
                     : (by_type_.resize(c.type_->index + 1), by_type_[c.type_->index]);
    c.type_slot_ = static_cast<std::int32_t>(list.size());
    list.push_back(&c);
    GameObject& o = *c.object_;
    // Otherwise awake and enable come later, from activate_tree, when the object becomes active.
    if (o.built_ && o.active_in_hierarchy_ && !o.destroying_) {
        awake_component(c);
        // Both flags are read after awake, which may have switched off the component or its
        // object.
        if (c.enabled_ && o.active_in_hierarchy_) enable_component(c);
    }
}

void World::awake_component(Component& c) {
    if (c.awoken_) return;
    // Set before the call, so that an awake which toggles its own component or object does not run
    // a second time.
    c.awoken_ = true;
    c.awake();
}

// Registers the component before calling on_enable, so an on_enable that disables it again finds
// its list entries to undo. List h matches bit h of the type's hooks: a value of 5 (bits 0 and 2)
// joins the fixed-update and late-update lists.
void World::enable_component(Component& c) {
    if (c.enable_called_) return;
    c.enable_called_ = true;
    for (int h = 0; h < kHookListCount; ++h) {
        if ((c.type_->hooks & (1u << h)) && c.hook_slot_[h] < 0) {
            c.hook_slot_[h] = static_cast<std::int32_t>(hooks_[h].size());
            hooks_[h].push_back(&c);
        }
    }
    if (!c.started_ && !c.start_queued_) {
        c.start_queued_ = true;
        pending_start_.push_back(&c);
    }
    c.on_enable();
}

// Leaves a queued start in place; flush_starts drops it when it finds the component disabled.
void World::disable_component(Component& c) {
    if (!c.enable_called_) return;
    c.enable_called_ = false;
    for (int h = 0; h < kHookListCount; ++h) {
        if (c.hook_slot_[h] >= 0) {
            hooks_[h][c.hook_slot_[h]] = nullptr;
            hook_dirty_[h] = true;
            c.hook_slot_[h] = -1;
        }
    }
    c.on_disable();
}

void World::on_enabled_changed(Component& c) {
    GameObject& o = *c.object_;
    // Nothing to do for an inactive or unbuilt object: activate_tree reads enabled_ when the
    // object comes on.
    if (!o.built_ || !o.active_in_hierarchy_ || o.destroying_) return;
    if (c.enabled_) {
        awake_component(c);
        if (c.enabled_) enable_component(c);
    } else {
        disable_component(c);
    }
}

void World::on_active_changed(GameObject& obj) {
    if (!obj.built_) return;
    bool active = obj.active_self_ && (!obj.parent_ || obj.parent_->active_in_hierarchy_);
    // Acts only if the effective state changes; switching a child's own flag under an inactive
    // parent runs no hooks.
    if (active != obj.active_in_hierarchy_) activate_tree(obj, active);
}

void World::activate_tree(GameObject& obj, bool active) {
    ObjectRef self(&obj);
    // Set before the hooks, so they see the new state and a nested switch can be noticed below.
    obj.active_in_hierarchy_ = active;
    if (active) {
        if (!in_tag_index(obj)) tag_add(obj);
        for (std::size_t i = 0; i < obj.components_.size(); ++i) {
            if (!obj.active_in_hierarchy_) return;  // a hook switched it off again
            Component& c = *obj.components_[i];
            awake_component(c);
            if (c.enabled_ && obj.active_in_hierarchy_) enable_component(c);
        }
    } else {
        if (in_tag_index(obj)) tag_remove(obj);
        for (std::size_t i = 0; i < obj.components_.size(); ++i) {
            Component& c = *obj.components_[i];
            disable_component(c);
            scheduler_.stop_all(&c);  // sequences end when their object goes inactive
        }
    }
    // The handle is tested first because `obj` cannot be read once it is gone. If a hook switched
    // the object back, that nested call has already dealt with the children.
    if (!resolve(self) || obj.active_in_hierarchy_ != active) return;
    // Children follow unless their own flag keeps them off. By index: a hook may re-parent,
    // and a child that leaves during its own switch-on must not make its next sibling skipped.
    for (std::size_t i = 0; i < obj.children_.size();) {
        GameObject* k = obj.children_[i];
        bool want = active && k->active_self_;
        if (k->built_ && k->active_in_hierarchy_ != want) activate_tree(*k, want);
        // If A leaves [A, B, C] during its turn, B now sits at index 0, so the index stays; it
        // advances only while the same child is still there.
        if (i < obj.children_.size() && obj.children_[i] == k) ++i;
    }
}

// ---- tags ------------------------------------------------------------------------------

bool World::in_tag_index(const GameObject& obj) const {
    return obj.tag_slot_ >= 0;
}

// Untagged objects are never indexed. The object must not be in the index already, or its earlier
// entry would lose its slot number.
void World::tag_add(GameObject& obj) {
    if (obj.tag_.empty()) return;
    auto id = obj.tag_.value();
    if (tags_.size() <= id) tags_.resize(id + 1);
    obj.tag_slot_ = static_cast<std::int32_t>(tags_[id].size());
    tags_[id].push_back(&obj);
}

// Finds the list through obj.tag_, which must still be the tag the object was filed under. The
// last entry fills the gap, so the order of a tag's objects can change.
void World::tag_remove(GameObject& obj) {
    auto& list = tags_[obj.tag_.value()];
    GameObject* last = list.back();
    list[obj.tag_slot_] = last;
    last->tag_slot_ = obj.tag_slot_;
    list.pop_back();
    obj.tag_slot_ = -1;
}

void World::on_tag_changed(GameObject& obj, NameId old_tag) {
    if (in_tag_index(obj)) {
        NameId now = obj.tag_;
        // The object already carries its new tag here; the old one is put back for a moment so
        // that tag_remove looks in the right list.
        obj.tag_ = old_tag;
        tag_remove(obj);
        obj.tag_ = now;
    }
    if (obj.built_ && obj.active_in_hierarchy_ && !obj.destroying_) tag_add(obj);
}

// Looks among active objects only. One marked for destruction is still found until destroy_now
// removes it from the index.
GameObject* World::find_with_tag(NameId tag) const {
    auto id = tag.value();
    if (id == 0 || id >= tags_.size() || tags_[id].empty()) return nullptr;
    return tags_[id].front();
}

// The span views the live list: activating, retagging or destroying an object with this tag can
// invalidate it. Use find_all_with_tag for a copy when the loop may do that.
std::span<GameObject* const> World::objects_with_tag(NameId tag) const {
    auto id = tag.value();
    if (id == 0 || id >= tags_.size()) return {};
    return {tags_[id].data(), tags_[id].size()};
}

std::size_t World::find_all_with_tag(NameId tag, std::vector<GameObject*>& out) const {
    out.clear();
    auto found = objects_with_tag(tag);
    out.insert(out.end(), found.begin(), found.end());
    return out.size();
}

// A leading slash is optional. "/Level/Door/Lock" picks active roots named "Level" and asks each
// for "Door/Lock"; if one root lacks an active match, the search goes on to the next root of that
// name.
GameObject* World::find(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (const Slot& s : slots_) {
        GameObject* o = s.obj;
        if (!o || o->parent_ || o->name_ != first || !o->active_in_hierarchy_) continue;
        if (slash == std::string_view::npos) return o;
        GameObject* c = o->find_child(path.substr(slash + 1));
        if (c && c->active_in_hierarchy_) return c;
    }
    return nullptr;
}

Component* World::find_object_of_type(const TypeInfo& t, bool include_inactive) const {
    Component* found = nullptr;
    for_each_of_type(t, include_inactive, [&](Component* c) {
        // The callback cannot stop the walk, so later matches are just ignored.
        if (!found) found = c;
    });
    return found;
}

// ---- contacts --------------------------------------------------------------------------

void World::dispatch_trigger(GameObject& obj, GameObject& other, bool enter) {
    if (!obj.active_in_hierarchy_) return;
    for (std::size_t i = 0; i < obj.components_.size(); ++i) {
        Component& c = *obj.components_[i];
        if (enter) {
            c.on_trigger_enter(other);
        } else {
            c.on_trigger_exit(other);
        }
    }
}

// Follows the same rules as dispatch_trigger.
void World::dispatch_collision(GameObject& obj, const Collision& col, bool enter) {
    if (!obj.active_in_hierarchy_) return;
    for (std::size_t i = 0; i < obj.components_.size(); ++i) {
        Component& c = *obj.components_[i];
        if (enter) {
            c.on_collision_enter(col);
        } else {
            c.on_collision_exit(col);
        }
    }
}

// ---- the frame -------------------------------------------------------------------------

void World::add_system(System* s, int order) {
    if (std::find(systems_.begin(), systems_.end(), s) != systems_.end()) return;
    std::size_t at = 0;
    // Keeps ascending order, with equal orders in the order they were added: into [0, 10], a new
    // 10 goes to index 2 and a new 5 to index 1.
    while (at < systems_.size() && system_orders_[at] <= order)
        ++at;
    systems_.insert(systems_.begin() + static_cast<std::ptrdiff_t>(at), s);
    system_orders_.insert(system_orders_.begin() + static_cast<std::ptrdiff_t>(at), order);
}

void World::remove_system(System* s) {
    auto it = std::find(systems_.begin(), systems_.end(), s);
    if (it == systems_.end()) return;
    // The orders go first, because erasing from systems_ invalidates the iterator that gives the
    // position.
    system_orders_.erase(system_orders_.begin() + (it - systems_.begin()));
    systems_.erase(it);
}

void World::flush_starts() {
    // A start may enable further components; they land in pending_start_ and are handled in the
    // next round of this loop.
    while (!pending_start_.empty()) {
        start_batch_.swap(pending_start_);
        for (std::size_t i = 0; i < start_batch_.size(); ++i) {
            Component* c = start_batch_[i];
            if (!c) continue;
            // Cleared even when the start is skipped below, so that a component disabled in the
            // meantime is queued again by its next enable.
            c->start_queued_ = false;
            if (c->started_ || !c->enable_called_ || c->object_->destroying_) continue;
            c->started_ = true;
            c->start();
        }
        start_batch_.clear();
    }
}

void World::run_hook(int list, void (Component::*fn)()) {
    using Clock = std::chrono::steady_clock;
    auto& l = hooks_[list];
    // The size is read each time round, so entries appended by a hook are reached, but they are
    // skipped until their start has run.
    for (std::size_t i = 0; i < l.size(); ++i) {
        Component* c = l[i];
        if (!c || !c->started_ || c->object_->destroying_) continue;
        if (!hook_profile_) {
            (c->*fn)();
            continue;
        }
        // Read before the hook, so the component itself is not touched afterwards. The measured
        // time includes whatever the hook calls.
        const std::uint32_t type = c->type().index;
        const auto t0 = Clock::now();
        (c->*fn)();
        const auto spent = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0);
        auto& by_type = hook_profile_->nanoseconds;
        if (type >= by_type.size()) by_type.resize(type + 1, 0);
        by_type[type] += spent.count();
    }
    if (hook_dirty_[list]) compact_hook_list(list);
}

std::int64_t World::HookProfile::total() const {
    std::int64_t sum = 0;
    for (std::int64_t n : nanoseconds)
        sum += n;
    return sum;
}

// Closes the gaps and keeps the order: [A, null, B] becomes [A, B], with B's slot changed from 2
// to 1. It must not run during a walk of the same list, since entries move.
void World::compact_hook_list(int list) {
    auto& l = hooks_[list];
    std::size_t w = 0;
    for (std::size_t r = 0; r < l.size(); ++r) {
        if (!l[r]) continue;
        l[r]->hook_slot_[list] = static_cast<std::int32_t>(w);
        l[w++] = l[r];
    }
    l.resize(w);
    hook_dirty_[list] = false;
}

void World::step(float dt) {
    ++stepping_;
    Time& t = time_;
    // Negative times become 0 and long frames are cut, for the unscaled clock as well; with the
    // default maximum a half-second frame counts as a third of a second.
    dt = std::clamp(dt, 0.0f, t.maximum_delta_time);
    ++t.frame_count;
    t.unscaled_delta_time = dt;
    t.unscaled_time += dt;
    const float scaled = dt * t.time_scale;
    t.delta_time = scaled;
    t.time += scaled;

    for (System* s : systems_)
        s->begin_frame();

    // Physics steps catch up with game time at the fixed step.
    flush_starts();
    int steps = 0;
    // With the defaults, (1/3) / 0.02 is about 16.7, so at most 17 steps run in one frame.
    const int max_steps = static_cast<int>(t.maximum_delta_time / t.fixed_delta_time) + 1;
    // The small tolerance keeps rounding in the summed steps from delaying a step that is due.
    // Starting level at 0, a game time of 0.05 gives steps at 0.02 and 0.04, and the remaining
    // 0.01 carries over.
    while (t.fixed_time + t.fixed_delta_time <= t.time + 1e-9 && steps < max_steps) {
        t.fixed_time += t.fixed_delta_time;
        t.in_fixed_step = true;
        t.delta_time = t.fixed_delta_time;
        run_hook(0, &Component::fixed_update);
        for (System* s : systems_)
            s->fixed_step(t.fixed_delta_time);
        t.in_fixed_step = false;
        // Components enabled during this step get their start before the next one.
        flush_starts();
        ++steps;
    }
    // At a time scale of 4, a frame of 1/3 s asks for about 66 steps; 17 run and the rest are
    // skipped, so the backlog cannot grow from frame to frame.
    if (steps == max_steps) t.fixed_time = t.time;  // fell behind; drop the debt
    // Hooks after the physics steps expect the frame's own delta again.
    t.delta_time = scaled;

    flush_starts();
    run_hook(1, &Component::update);
    for (System* s : systems_)
        s->after_update();
    scheduler_.run_due();
    // No starts are flushed after update, so a component first enabled during update or run_due is
    // passed over here and starts next frame.
    run_hook(2, &Component::late_update);

    flush_destroyed();
    scenes_->end_of_frame();
    // Handles what end_of_frame queued, so it does not linger into the next frame.
    flush_destroyed();
    // Lowered before end_frame, so a destroy_immediate made by a system there takes effect at
    // once.
    --stepping_;
    for (System* s : systems_)
        s->end_frame();
}

}  // namespace engine
