/*
 * Keeps the tree of objects, places each one through its chain of parents and passes messages
 * along the tree. A transform stores only values local to its parent, and world values are worked
 * out by walking up at each call, so moving a parent needs no pass over its children. Changes of
 * tag, active state, parent and added components are made here first and then reported to the
 * World, which also turns an ObjectRef back into a pointer. Messages sent up or down the tree
 * gather such refs before any handler runs, since a handler may change the tree.
 */
#include "platform/scene/game_object.h"

#include <algorithm>

#include "platform/scene/log.h"
#include "platform/scene/world.h"

namespace engine {

// ---- ObjectRef -------------------------------------------------------------------------

ObjectRef::ObjectRef(const GameObject* obj) {
    if (!obj) return;
    index_ = obj->slot_;
    generation_ = obj->world_->slots_[obj->slot_].generation;
}

GameObject* ObjectRef::get() const {
    if (index_ == 0) return nullptr;
    World* w = World::current_or_null();
    return w ? w->resolve(*this) : nullptr;
}

// ---- Transform -------------------------------------------------------------------------

Transform* Transform::parent() const {
    return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

Vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->local_to_world().transform_point(local_position_) : local_position_;
}

Quat Transform::rotation() const {
    Quat q = local_rotation_;
    // Each ancestor multiplies on the left, giving root * ... * parent * own. Quaternion products
    // depend on order, so the other way round would turn the child about the wrong axes.
    for (const GameObject* o = owner_->parent_; o; o = o->parent_) {
        q = o->transform_.local_rotation_ * q;
    }
    return q;
}

Vec3 Transform::lossy_scale() const {
    Vec3 s = local_scale_;
    for (const GameObject* o = owner_->parent_; o; o = o->parent_) {
        s = scale(s, o->transform_.local_scale_);
    }
    return s;
}

void Transform::set_position(Vec3 p) {
    const Transform* par = parent();
    local_position_ = par ? par->world_to_local().transform_point(p) : p;
    touch();
}

void Transform::set_rotation(Quat q) {
    const Transform* par = parent();
    // Taking the parent's world rotation off on the left leaves the local one: a parent at 90
    // degrees and a wanted 120 about the same axis store 30. Normalizing keeps rounding errors
    // from building up over repeated turns.
    local_rotation_ = (par ? par->rotation().inverse() * q : q).normalized();
    touch();
}

void Transform::look_at(Vec3 target, Vec3 up) {
    Vec3 dir = target - position();
    // The length is squared, so a target closer than 1e-6 leaves the rotation as it was; so short
    // a vector gives no usable direction.
    if (dir.length_sq() < 1e-12f) return;
    set_rotation(Quat::look_rotation(dir, up));
}

void Transform::translate(Vec3 delta, bool world_space) {
    Vec3 d = world_space ? delta : rotation() * delta;
    set_position(position() + d);
}

void Transform::rotate(Vec3 e, bool world_space) {
    Quat q = Quat::euler(e);
    // On the left q turns about the world's axes, on the right about the object's own.
    if (world_space) {
        set_rotation(q * rotation());
    } else {
        local_rotation_ = (local_rotation_ * q).normalized();
        touch();
    }
}

void Transform::rotate_around(Vec3 point, Vec3 axis, float degrees) {
    Quat q = Quat::angle_axis(degrees, axis);
    // The offset from the point is turned, then the object itself by the same angle, so it keeps
    // the same side toward the point. About the origin, 180 degrees around y takes (1, 0, 0) to
    // (-1, 0, 0).
    set_position(point + q * (position() - point));
    set_rotation(q * rotation());
}

Mat4 Transform::local_to_world() const {
    Mat4 m = Mat4::trs(local_position_, local_rotation_, local_scale_);
    for (const GameObject* o = owner_->parent_; o; o = o->parent_) {
        const Transform& t = o->transform_;
        m = Mat4::trs(t.local_position_, t.local_rotation_, t.local_scale_) * m;
    }
    return m;
}

// ---- GameObject ------------------------------------------------------------------------

GameObject::GameObject(World* world, std::string_view name)
    : world_(world), name_(name), transform_(this) {}

GameObject::~GameObject() = default;

std::string GameObject::path() const {
    std::string p = name_;
    for (const GameObject* o = parent_; o; o = o->parent_)
        p = o->name_ + "/" + p;
    return p;
}

void GameObject::set_tag(NameId tag) {
    if (tag == tag_) return;
    NameId old = tag_;
    tag_ = tag;
    world_->on_tag_changed(*this, old);
}

void GameObject::set_active(bool on) {
    if (active_self_ == on) return;
    active_self_ = on;
    world_->on_active_changed(*this);
}

bool GameObject::survives_scene_load() const {
    const GameObject* r = this;
    while (r->parent_)
        r = r->parent_;
    return r->persistent_;
}

GameObject* GameObject::root() {
    GameObject* r = this;
    while (r->parent_)
        r = r->parent_;
    return r;
}

bool GameObject::is_child_of(const GameObject& ancestor) const {
    for (const GameObject* o = parent_; o; o = o->parent_) {
        if (o == &ancestor) return true;
    }
    return false;
}

void GameObject::set_parent(GameObject* new_parent, bool keep_world) {
    if (new_parent == parent_) return;
    // With a loop in the tree the walks up parent_ would never end, so the object itself and its
    // descendants are refused before anything has changed.
    if (new_parent == this || (new_parent && new_parent->is_child_of(*this))) {
        Log::error("cannot parent " + path() + " under its own descendant");
        return;
    }
    // World values, read while the old parent is still linked, as all three are worked out through
    // the parent chain.
    Vec3 pos = transform_.position();
    Quat rot = transform_.rotation();
    Vec3 lossy = transform_.lossy_scale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
    }
    parent_ = new_parent;
    transform_.touch();  // its placement now hangs from another hierarchy
    ++Transform::rehung_;
    if (parent_) {
        parent_->children_.push_back(this);
        persistent_ = false;  // persistence belongs to roots
    }
    if (keep_world) {
        transform_.set_position(pos);
        transform_.set_rotation(rot);
        Vec3 ps = parent_ ? parent_->transform_.lossy_scale() : Vec3::one();
        // A parent scale near zero cannot be divided out, so the wanted value is stored as it is:
        // 6 under 2 gives 3, 6 under 0 stays 6.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
        transform_.local_scale_ = {div(lossy.x, ps.x), div(lossy.y, ps.y), div(lossy.z, ps.z)};
        transform_.touch();
    }
    world_->on_active_changed(*this);
}

// Goes down one level for each part, taking the first child of that name and never backing up to
// try a later one of the same name. "Hips/Spine" looks for Hips among the children, then for Spine
// under it; an empty path gives the object itself.
GameObject* GameObject::find_child(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (GameObject* c : cur->children_) {
            if (c->name_ == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

Component* GameObject::add_component(const TypeInfo& type) {
    if (!type.create) {
        Log::error("cannot add component " + type.name + " to " + path() + ": abstract type");
        return nullptr;
    }
    std::unique_ptr<Component> c = type.create();
    Component* raw = c.get();
    raw->object_ = this;
    raw->type_ = &type;
    const bool new_type = std::none_of(first_of_type_.begin(), first_of_type_.end(),
                                       [&](const Component* f) { return f->type_ == &type; });
    components_.push_back(std::move(c));
    if (new_type) first_of_type_.push_back(raw);
    world_->on_component_added(*raw);
    return raw;
}

// The first component of a wanted type is the first of its own exact type, so the walk
// goes over the few types an object has, not over every component: a component that looks
// for a neighbour at creation costs the same on an object with thousands of others.
Component* GameObject::get_component(const TypeInfo& type) const {
    for (Component* c : first_of_type_) {
        if (c->type_->is_a(type)) return c;
    }
    return nullptr;
}

void GameObject::forget_component(const Component* gone) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [&](auto& p) { return p.get() == gone; });
    if (it == components_.end()) return;
    components_.erase(it);
    if (std::find(first_of_type_.begin(), first_of_type_.end(), gone) == first_of_type_.end())
        return;
    // Rebuilt from what is left, so the next component of the same type moves up: with A1, B1, A2
    // held, losing A1 leaves B1, A2.
    first_of_type_.clear();
    for (auto& c : components_) {
        const TypeInfo* t = c->type_;
        if (std::none_of(first_of_type_.begin(), first_of_type_.end(),
                         [&](const Component* f) { return f->type_ == t; }))
            first_of_type_.push_back(c.get());
    }
}

Component* GameObject::get_component_in_children(const TypeInfo& type,
                                                 bool include_inactive) const {
    Component* found = nullptr;
    visit([&](const GameObject& o) {
        if (found) return false;
        if (!include_inactive && !o.active_in_hierarchy_) return false;
        found = o.get_component(type);
        return !found;
    });
    return found;
}

// True when some component had a handler, whatever that handler did. The size is read anew on
// every pass, so a component added during the loop gets the message too.
bool GameObject::deliver(NameId message, const Value& v) {
    bool any = false;
    // Index loop: a handler may add components to this object.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (HandlerFn h = c->type_->handler(message)) {
            any = true;
            h(*c, v, message);
            if (!active_in_hierarchy_) break;  // a handler switched the object off
        }
    }
    return any;
}

namespace {
void log_no_receiver(NameId message, const GameObject& obj) {
    Log::error("SendMessage " + message.str() + " has no receiver! (" + obj.path() + ")");
}
}  // namespace

bool GameObject::send_message(NameId message, const Value& v, SendOptions opt) {
    // An inactive object counts as having no receiver, so RequireReceiver logs an error even if a
    // component has a handler.
    bool any = active_in_hierarchy_ && deliver(message, v);
    if (!any && opt == SendOptions::RequireReceiver) log_no_receiver(message, *this);
    return any;
}

bool GameObject::send_message_upwards(NameId message, const Value& v, SendOptions opt) {
    bool any = false;
    // Collect the chain first: a handler may re-parent objects.
    ObjectRef chain[64];
    int n = 0;
    // At most 64 levels, counted from this object; ancestors above them do not get the message.
    for (GameObject* o = this; o && n < 64; o = o->parent_)
        chain[n++] = ObjectRef(o);
    for (int i = 0; i < n; ++i) {
        GameObject* o = chain[i].get();
        // deliver stands left of ||, so it runs even when `any` is already true. An inactive
        // object is passed over, but the ones above it still get their turn.
        if (o && o->active_in_hierarchy_) any = o->deliver(message, v) || any;
    }
    if (!any && opt == SendOptions::RequireReceiver) log_no_receiver(message, *this);
    return any;
}

bool GameObject::broadcast_message(NameId message, const Value& v, SendOptions opt) {
    std::vector<ObjectRef> all;
    visit([&](const GameObject& o) {
        if (!o.active_in_hierarchy_) return false;
        all.push_back(ObjectRef(&o));
        return true;
    });
    bool any = false;
    // The list is fixed by now, yet each entry is checked again: an earlier handler may have
    // switched off or removed an object still to come.
    for (ObjectRef r : all) {
        GameObject* o = r.get();
        if (o && o->active_in_hierarchy_) any = o->deliver(message, v) || any;
    }
    if (!any && opt == SendOptions::RequireReceiver) log_no_receiver(message, *this);
    return any;
}

}  // namespace engine
