#pragma once
// A handle to a scene object that reads as empty once the object is destroyed.

#include <cstdint>

namespace engine {

class GameObject;

class ObjectRef {
  public:
    constexpr ObjectRef() = default;
    ObjectRef(const GameObject* obj);  // NOLINT: a live object converts to its handle

    // The object, or nullptr once it is destroyed (or for an empty handle).
    GameObject* get() const;
    bool alive() const { return get() != nullptr; }
    explicit operator bool() const { return alive(); }
    GameObject* operator->() const { return get(); }
    GameObject& operator*() const { return *get(); }
    bool empty() const { return index_ == 0; }
    void reset() { index_ = generation_ = 0; }

    constexpr bool operator==(const ObjectRef&) const = default;
    std::uint32_t index() const { return index_; }
    std::uint32_t generation() const { return generation_; }

  private:
    friend class World;
    constexpr ObjectRef(std::uint32_t index, std::uint32_t gen) : index_(index), generation_(gen) {}
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
