#pragma once
// What the engine knows about a component type, gathered once per type: its name, how to
// make one, which per-frame hooks it overrides, its message handlers (a table indexed by
// message id) and its editable fields for scene files.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/name_id.h"
#include "platform/scene/value.h"

namespace engine {

class Component;
class LoadContext;

enum Hook : std::uint32_t {
    kHookFixedUpdate = 1u << 0,
    kHookUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
};
constexpr int kHookListCount = 3;

using HandlerFn = void (*)(Component&, const Value&, NameId message);

struct FieldInfo {
    std::string name;
    // Reads a scene-file value into the field; on failure fills `error` and returns false.
    std::function<bool(Component&, const nlohmann::json&, LoadContext&, std::string& error)> read;
    // Checks a scene-file value without an object (used before anything is created).
    std::function<bool(const nlohmann::json&, LoadContext&, std::string& error)> check;
    // The field's current value as scene-file JSON (for dumps and tools).
    std::function<void(const Component&, nlohmann::json& out)> write;
};

struct TypeInfo {
    std::string name;
    std::uint32_t index = 0;  // dense, in registration order
    std::uint32_t hooks = 0;
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    std::vector<HandlerFn> handlers;                     // by message id; null = none
    std::vector<FieldInfo> fields;

    HandlerFn handler(NameId message) const {
        auto i = message.value();
        return i < handlers.size() ? handlers[i] : nullptr;
    }
    const FieldInfo* field(std::string_view field_name) const;
    bool is_a(const TypeInfo& other) const;
};

// All registered types, by name (scene files name their components).
class TypeRegistry {
  public:
    static TypeRegistry& instance();
    const TypeInfo* find(std::string_view name) const;
    const std::vector<TypeInfo*>& all() const { return types_; }
    void add(TypeInfo& type);

  private:
    std::vector<TypeInfo*> types_;
};

// The type's name without namespaces, from the compiler's own spelling of it.
template <class T>
constexpr std::string_view type_name_of() {
    std::string_view p = __PRETTY_FUNCTION__;
    auto start = p.find("T = ") + 4;
    auto end = p.find_first_of(";]", start);
    std::string_view full = p.substr(start, end - start);
    auto colon = full.rfind("::");
    return colon == std::string_view::npos ? full : full.substr(colon + 2);
}

template <class T>
class Reflect;

namespace detail {

template <class T>
void fill_type_info(TypeInfo& info);

template <class T>
concept HasReflect = requires(Reflect<T>& r) {
    T::reflect(r);
};

}  // namespace detail

// The type's info, built (and registered by name) on first use.
template <class T>
TypeInfo& type_of() {
    static TypeInfo* info = [] {
        auto* t = new TypeInfo();  // lives for the whole process
        detail::fill_type_info<T>(*t);
        return t;
    }();
    return *info;
}

// Registers types up front so that scene files can name them.
template <class... T>
void register_types() {
    (type_of<T>(), ...);
}

}  // namespace engine
