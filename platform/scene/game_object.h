#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a place in the hierarchy, a
// Transform and components. Owned by the world; hold ObjectRef handles elsewhere.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/name_id.h"
#include "platform/scene/object_ref.h"
#include "platform/scene/value.h"

namespace engine {

class World;

enum class SendOptions { DontRequireReceiver, RequireReceiver };

class Transform {
  public:
    Vec3 local_position() const { return local_position_; }
    Quat local_rotation() const { return local_rotation_; }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_position(Vec3 p) {
        local_position_ = p;
        touch();
    }
    void set_local_rotation(Quat q) {
        local_rotation_ = q.normalized();
        touch();
    }
    void set_local_scale(Vec3 s) {
        local_scale_ = s;
        touch();
    }
    Vec3 local_euler_angles() const { return local_rotation_.euler_angles(); }
    void set_local_euler_angles(Vec3 e) {
        local_rotation_ = Quat::euler(e);
        touch();
    }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossy_scale() const;
    void set_position(Vec3 p);
    void set_rotation(Quat q);
    Vec3 euler_angles() const { return rotation().euler_angles(); }
    void set_euler_angles(Vec3 e) { set_rotation(Quat::euler(e)); }
    void set_position_and_rotation(Vec3 p, Quat q) {
        set_position(p);
        set_rotation(q);
    }

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    // Turns the forward axis toward a world point, keeping `up` as near as possible.
    void look_at(Vec3 target, Vec3 up = Vec3::up());
    void translate(Vec3 delta, bool world_space = false);
    void rotate(Vec3 euler_degrees, bool world_space = false);
    void rotate_around(Vec3 point, Vec3 axis, float degrees);

    Mat4 local_to_world() const;
    Mat4 world_to_local() const { return local_to_world().inverse(); }
    Vec3 transform_point(Vec3 p) const { return local_to_world().transform_point(p); }
    Vec3 inverse_transform_point(Vec3 p) const { return world_to_local().transform_point(p); }
    Vec3 transform_direction(Vec3 d) const { return rotation() * d; }
    Vec3 inverse_transform_direction(Vec3 d) const { return rotation().inverse() * d; }

    GameObject& game_object() const { return *owner_; }
    Transform* parent() const;

    // When this Transform's local values or parent last changed, on one clock that only runs
    // forward (every write, in any world, takes the next tick). A placement derived from a
    // hierarchy needs recomputing only when some Transform on the way up changed after it.
    std::uint64_t changed_at() const { return changed_at_; }
    // The clock's latest tick.
    static std::uint64_t clock() { return clock_; }
    // Counts the objects hung under another parent (anywhere): while it stands still, every
    // object keeps its parent and the top of its hierarchy.
    static std::uint64_t rehung_count() { return rehung_; }

  private:
    friend class GameObject;
    friend class World;
    explicit Transform(GameObject* owner) : owner_(owner) {}
    void touch() { changed_at_ = ++clock_; }

    inline static std::uint64_t clock_ = 0;
    inline static std::uint64_t rehung_ = 0;
    GameObject* owner_;
    std::uint64_t changed_at_ = ++clock_;
    Vec3 local_position_;
    Quat local_rotation_;
    Vec3 local_scale_{1, 1, 1};
};

class GameObject {
  public:
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& world() const { return *world_; }
    ObjectRef ref() const { return ObjectRef(this); }
    const std::string& name() const { return name_; }
    void set_name(std::string_view n) { name_ = n; }
    // "Root/Child/Grandchild".
    std::string path() const;

    NameId tag() const { return tag_; }
    const std::string& tag_name() const { return tag_.str(); }
    void set_tag(NameId tag);
    void set_tag(std::string_view tag) { set_tag(NameId(tag)); }
    bool compare_tag(NameId tag) const { return tag_ == tag; }
    bool compare_tag(std::string_view tag) const { return tag_.str() == tag; }

    int layer() const { return layer_; }
    void set_layer(int layer) { layer_ = layer & 31; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool on);
    // Set by destroy(); the object goes at the end of the frame.
    bool is_destroying() const { return destroying_; }
    bool survives_scene_load() const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const { return parent_; }
    GameObject* root();
    const std::vector<GameObject*>& children() const { return children_; }
    // Moves under `new_parent` (nullptr: to the root). With keep_world the world placement
    // stays; without it the local values stay.
    void set_parent(GameObject* new_parent, bool keep_world = true);
    // A descendant by name path, "Arm/Hand"; nullptr when absent.
    GameObject* find_child(std::string_view path) const;
    bool is_child_of(const GameObject& ancestor) const;

    template <class T>
    T* add_component() {
        return static_cast<T*>(add_component(type_of<T>()));
    }
    Component* add_component(const TypeInfo& type);
    template <class T>
    T* get_component() const {
        return static_cast<T*>(get_component(type_of<T>()));
    }
    Component* get_component(const TypeInfo& type) const;
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const {
        return static_cast<T*>(get_component_in_children(type_of<T>(), include_inactive));
    }
    Component* get_component_in_children(const TypeInfo& type, bool include_inactive) const;
    template <class T>
    T* get_component_in_parent() const {
        for (const GameObject* o = this; o; o = o->parent_) {
            if (T* c = o->get_component<T>()) return c;
        }
        return nullptr;
    }
    template <class T>
    void get_components_in_children(std::vector<T*>& out, bool include_inactive = false) const {
        const TypeInfo& t = type_of<T>();
        visit([&](const GameObject& o) {
            if (!include_inactive && !o.active_in_hierarchy()) return false;
            for (auto& c : o.components_) {
                if (c->type().is_a(t)) out.push_back(static_cast<T*>(c.get()));
            }
            return true;
        });
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the handler of `message` on every component that has one (enabled or not).
    // An inactive object takes no messages. Returns whether any component received it.
    bool send_message(NameId message, const Value& v = {},
                      SendOptions opt = SendOptions::DontRequireReceiver);
    bool send_message(std::string_view message, const Value& v = {},
                      SendOptions opt = SendOptions::DontRequireReceiver) {
        return send_message(NameId(message), v, opt);
    }
    // To this object, then each parent in turn.
    bool send_message_upwards(NameId message, const Value& v = {},
                              SendOptions opt = SendOptions::DontRequireReceiver);
    bool send_message_upwards(std::string_view message, const Value& v = {},
                              SendOptions opt = SendOptions::DontRequireReceiver) {
        return send_message_upwards(NameId(message), v, opt);
    }
    // To this object and every active descendant.
    bool broadcast_message(NameId message, const Value& v = {},
                           SendOptions opt = SendOptions::DontRequireReceiver);

    // Depth-first over this object and its descendants; `fn` returns false to skip a subtree.
    template <class Fn>
    void visit(Fn&& fn) const {
        if (!fn(*this)) return;
        for (GameObject* c : children_)
            c->visit(fn);
    }

  private:
    friend class World;
    friend class Transform;
    friend class ObjectRef;
    GameObject(World* world, std::string_view name);
    bool deliver(NameId message, const Value& v);
    // Takes a destroyed component out of the list (the world frees it).
    void forget_component(const Component* gone);

    World* world_;
    std::string name_;
    NameId tag_;
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool destroying_ = false;
    bool persistent_ = false;  // survives scene loads (set on roots)
    bool built_ = false;       // lifecycle may run (false while a file is being instantiated)
    bool in_build_batch_ = false;
    std::uint32_t slot_ = 0;  // in the world's object table
    std::int32_t tag_slot_ = -1;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    // The first component of each exact type present, in the order of components_.
    std::vector<Component*> first_of_type_;
};

}  // namespace engine
