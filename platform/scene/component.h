#pragma once
// The base of every behaviour. The world calls its hooks in a fixed order each frame:
//   physics steps (fixed_update, then contacts), update, resumed sequences and due delayed
//   calls, late_update, end-of-frame destruction, then rendering.
// awake runs once when the object is first active; on_enable/on_disable when the component
// becomes (in)active; start once, before its first fixed_update or update. Only types that
// override fixed_update, update or late_update join those lists.

#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>

#include "platform/scene/math.h"
#include "platform/scene/scheduler.h"
#include "platform/scene/task.h"
#include "platform/scene/type_info.h"

namespace engine {

class GameObject;
class Transform;
class World;

// What a collision reports to each of the two objects.
struct Collision {
    ObjectRef other;
    Vec3 point;
    Vec3 normal;  // pointing toward the receiving object
    Vec3 relative_velocity;
};

class Component {
  public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& game_object() const { return *object_; }
    Transform& transform() const;
    World& world() const;
    const TypeInfo& type() const { return *type_; }

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    bool is_active_and_enabled() const;

    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void fixed_update() {}
    virtual void update() {}
    virtual void late_update() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    virtual void on_trigger_enter(GameObject& /*other*/) {}
    virtual void on_trigger_exit(GameObject& /*other*/) {}
    virtual void on_collision_enter(const Collision& /*c*/) {}
    virtual void on_collision_exit(const Collision& /*c*/) {}

    // Sequences and delayed calls owned by this component.
    CoroutineHandle start_coroutine(Task task);
    void stop_coroutine(CoroutineHandle h);
    void stop_all_coroutines();
    InvokeHandle invoke(std::function<void()> fn, double delay);
    InvokeHandle invoke_repeating(std::function<void()> fn, double delay, double period);
    void cancel_invoke(InvokeHandle h);
    void cancel_invokes();
    bool is_invoking() const;

  private:
    friend class World;
    friend class GameObject;
    friend class Scheduler;
    GameObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    bool enable_called_ = false;  // on_enable ran and on_disable has not
    std::int32_t hook_slot_[kHookListCount] = {-1, -1, -1};
    std::int32_t type_slot_ = -1;
    // Sequences and delayed calls this component owns, so that ending a component that owns
    // none costs nothing.
    std::uint32_t scheduled_ = 0;
};

// Builds a type's info inside its static reflect(Reflect<T>&) function:
//   r.on<&enemy_damage::damage_is>("damage_is");
//   r.field("health", &enemy_damage::health);     (reflect.h)
//   r.base<Parent>();                              inherit a parent type's handlers, fields
template <class T>
class Reflect {
  public:
    explicit Reflect(TypeInfo& info) : info_(info) {}

    template <auto Method>
    void on(std::string_view message);

    template <class Member, class Owner>
    void field(std::string_view name, Member Owner::*member);  // defined in reflect.h
    // A field whose value also has to pass `valid(const Member&, std::string& error)` (a
    // file it names must read, say), checked with the rest of the file before anything is
    // made.
    template <class Member, class Owner, class Valid>
    void field(std::string_view name, Member Owner::*member, Valid valid);

    template <class Parent>
    void base() {
        static_assert(std::is_base_of_v<Parent, T>);
        const TypeInfo& p = type_of<Parent>();
        info_.base = &p;
        if (info_.handlers.size() < p.handlers.size()) info_.handlers.resize(p.handlers.size());
        for (std::size_t i = 0; i < p.handlers.size(); ++i) {
            if (p.handlers[i] && !info_.handlers[i]) info_.handlers[i] = p.handlers[i];
        }
        for (auto& f : p.fields)
            info_.fields.push_back(f);
    }

    TypeInfo& info() { return info_; }

  private:
    TypeInfo& info_;
};

namespace detail {

void log_bad_argument(NameId message, const TypeInfo& type, const Value& v, const char* wanted);

template <class A>
struct ArgOf;
template <>
struct ArgOf<int> {
    static constexpr const char* name = "int";
    static bool get(const Value& v, int& out) { return v.to_int(out); }
};
template <>
struct ArgOf<float> {
    static constexpr const char* name = "float";
    static bool get(const Value& v, float& out) { return v.to_float(out); }
};
template <>
struct ArgOf<bool> {
    static constexpr const char* name = "bool";
    static bool get(const Value& v, bool& out) { return v.to_bool(out); }
};
template <>
struct ArgOf<Vec3> {
    static constexpr const char* name = "vector";
    static bool get(const Value& v, Vec3& out) { return v.to_vector(out); }
};
template <>
struct ArgOf<std::string> {
    static constexpr const char* name = "text";
    static bool get(const Value& v, std::string& out) { return v.to_string(out); }
};
template <>
struct ArgOf<ObjectRef> {
    static constexpr const char* name = "object";
    static bool get(const Value& v, ObjectRef& out) { return v.to_object(out); }
};

template <class F>
struct FnSig;
template <class C>
struct FnSig<void (C::*)()> {
    using Class = C;
    using Arg = void;
};
template <class C, class A>
struct FnSig<void (C::*)(A)> {
    using Class = C;
    using Arg = std::remove_cvref_t<A>;
};

template <auto Method>
void thunk(Component& c, const Value& v, NameId message) {
    using Sig = FnSig<decltype(Method)>;
    auto& self = static_cast<typename Sig::Class&>(c);
    if constexpr (std::is_void_v<typename Sig::Arg>) {
        (void)v;
        (void)message;
        (self.*Method)();
    } else if constexpr (std::is_same_v<typename Sig::Arg, Value>) {
        (void)message;
        (self.*Method)(v);
    } else if constexpr (std::is_same_v<typename Sig::Arg, GameObject*>) {
        ObjectRef r;
        if (!v.to_object(r)) {
            log_bad_argument(message, c.type(), v, "object");
            return;
        }
        (self.*Method)(r.get());
    } else {
        typename Sig::Arg a{};
        if (!ArgOf<typename Sig::Arg>::get(v, a)) {
            log_bad_argument(message, c.type(), v, ArgOf<typename Sig::Arg>::name);
            return;
        }
        (self.*Method)(a);
    }
}

void register_type(TypeInfo& info, std::string_view name);

template <class T>
void fill_type_info(TypeInfo& info) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    // A hook counts as overridden when the member found through T is not Component's own.
    if constexpr (!std::is_same_v<decltype(&T::fixed_update), void (Component::*)()>) {
        info.hooks |= kHookFixedUpdate;
    }
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) {
        info.hooks |= kHookUpdate;
    }
    if constexpr (!std::is_same_v<decltype(&T::late_update), void (Component::*)()>) {
        info.hooks |= kHookLateUpdate;
    }
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    }
    register_type(info, type_name_of<T>());
    if constexpr (HasReflect<T>) {
        Reflect<T> r(info);
        T::reflect(r);
    }
}

}  // namespace detail

template <class T>
template <auto Method>
void Reflect<T>::on(std::string_view message) {
    NameId id(message);
    if (info_.handlers.size() <= id.value()) info_.handlers.resize(id.value() + 1, nullptr);
    info_.handlers[id.value()] = &detail::thunk<Method>;
}

}  // namespace engine
