/*
 * Maps a spawn id to its point list through bounds-checked lookups that give nullptr at whichever
 * step fails.
 */
#include "game/enemies/array_class_of_trans.h"

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"

namespace game {

void array_class_of_trans::reflect(engine::Reflect<array_class_of_trans>& r) {
    r.field("class_of_trans_array", &array_class_of_trans::class_of_trans_array);
}

class_of_trans* array_class_of_trans::list(int spawn_id) const {
    // The negative test must come before the cast, which would turn -1 into a huge index.
    if (spawn_id < 0 || spawn_id >= count()) return nullptr;
    engine::GameObject* o = class_of_trans_array[static_cast<std::size_t>(spawn_id)].get();
    return o ? o->get_component<class_of_trans>() : nullptr;
}

engine::GameObject* array_class_of_trans::first_point(int spawn_id) const {
    class_of_trans* l = list(spawn_id);
    // An empty list gives nullptr as well, since point(0) checks its own range.
    return l ? l->point(0) : nullptr;
}

}  // namespace game
