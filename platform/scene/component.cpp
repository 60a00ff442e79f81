/*
 * Connects a component to its object's world and keeps the registry of component types. A
 * component holds no world pointer: calls go through object_, which is null until
 * GameObject::add_component sets it, so a constructor must not use them. Sequences and delayed
 * calls go to the world's scheduler with this component as owner, and the stop-all and cancel-all
 * calls select by that owner.
 */
#include "platform/scene/component.h"

#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"

namespace engine {

Transform& Component::transform() const {
    return object_->transform();
}
World& Component::world() const {
    return object_->world();
}

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    object_->world().on_enabled_changed(*this);
}

// Also needs enable_called_, so an enabled component on an active object still reports false until
// its on_enable has been called.
bool Component::is_active_and_enabled() const {
    return enabled_ && object_->active_in_hierarchy() && enable_called_;
}

// Refusal gives back an empty handle and a warning; the delayed calls below make no such check.
CoroutineHandle Component::start_coroutine(Task task) {
    if (!object_->active_in_hierarchy() || object_->is_destroying()) {
        Log::warning("coroutine not started: " + object_->path() + " is inactive");
        return {};
    }
    return world().scheduler().start(this, std::move(task));
}

void Component::stop_coroutine(CoroutineHandle h) {
    world().scheduler().stop(h);
}
void Component::stop_all_coroutines() {
    world().scheduler().stop_all(this);
}

InvokeHandle Component::invoke(std::function<void()> fn, double delay) {
    return world().scheduler().invoke(this, std::move(fn), delay);
}

InvokeHandle Component::invoke_repeating(std::function<void()> fn, double delay, double period) {
    return world().scheduler().invoke(this, std::move(fn), delay, period);
}

void Component::cancel_invoke(InvokeHandle h) {
    world().scheduler().cancel(h);
}
void Component::cancel_invokes() {
    world().scheduler().cancel_all(this);
}
bool Component::is_invoking() const {
    return world().scheduler().pending_invokes(this) > 0;
}

// ---- type info -------------------------------------------------------------------------

const FieldInfo* TypeInfo::field(std::string_view field_name) const {
    for (auto& f : fields) {
        if (f.name == field_name) return &f;
    }
    return nullptr;
}

// Types compare by address, so each type needs exactly one TypeInfo. A type counts as its own
// kind.
bool TypeInfo::is_a(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        if (t == &other) return true;
    }
    return false;
}

TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry r;
    return r;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    for (TypeInfo* t : types_) {
        if (t->name == name) return t;
    }
    return nullptr;
}

void TypeRegistry::add(TypeInfo& type) {
    // The index is the position in types_, so it must be taken before the push.
    type.index = static_cast<std::uint32_t>(types_.size());
    types_.push_back(&type);
}

namespace detail {

void register_type(TypeInfo& info, std::string_view name) {
    info.name = name;
    // Looked up before adding, or the type would find itself. A duplicate is still added, but
    // find() keeps returning the first.
    if (TypeRegistry::instance().find(name)) {
        Log::error("component type name registered twice: " + info.name);
    }
    TypeRegistry::instance().add(info);
}

void log_bad_argument(NameId message, const TypeInfo& type, const Value& v, const char* wanted) {
    Log::error("message " + message.str() + " to " + type.name + " wants " + wanted + ", got " +
               v.describe());
}

}  // namespace detail

}  // namespace engine
