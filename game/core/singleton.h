#pragma once
// The generic find-or-create lookup of a process-wide component: one slot per type.
//
//   game_data* d = Singleton<game_data>::mInstance();   (nullptr only without a world)
//
// The slot is read first; then the loaded scenes are searched. Exactly one found is taken
// (and its object renamed after the type). More than one is an error: all of them go and a
// fresh one is made. None found: a new object named after the type, carrying a T, is made
// and marked to survive scene loads (a T with made_by_singleton() is then told so).

#include <string>
#include <vector>

#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"

namespace game {

template <class T>
class Singleton {
  public:
    static T* mInstance() {
        if (T* held = held_instance()) return held;
        engine::World* current = engine::World::current_or_null();
        if (!current) {
            engine::Log::error("Singleton: no world to look in");
            return nullptr;
        }
        engine::World& world = *current;
        const std::string& type_name = engine::type_of<T>().name;

        std::vector<T*> found;
        for (T* c : world.find_objects_of_type<T>()) {
            if (!c->game_object().is_destroying()) found.push_back(c);
        }
        if (found.size() == 1) {
            found.front()->game_object().set_name(type_name);
            store(found.front());
            return found.front();
        }
        if (found.size() > 1) {
            engine::Log::error("You have more than one " + type_name +
                               " in the scene. You only need 1, it's a singleton!");
            for (T* c : found)
                world.destroy(c->game_object());
        }
        engine::GameObject& obj = world.create(type_name);
        T* made = obj.add_component<T>();
        if constexpr (requires { made->made_by_singleton(); }) made->made_by_singleton();
        world.dont_destroy_on_load(obj);
        store(made);
        return made;
    }

    // Puts a given instance in the slot (nullptr empties it).
    static void set_mInstance(T* instance) { store(instance); }

  private:
    // The slot names the object, not the component: a handle reads empty once the object
    // has gone, and the component is looked up again so a stale slot never hands out
    // freed memory.
    static T* held_instance() {
        engine::GameObject* obj = slot().get();
        if (!obj || obj->is_destroying()) return nullptr;
        return obj->template get_component<T>();
    }
    static void store(T* instance) {
        slot() = instance ? engine::ObjectRef(&instance->game_object()) : engine::ObjectRef();
    }
    static engine::ObjectRef& slot() {
        static engine::ObjectRef ref;
        return ref;
    }
};

}  // namespace game
