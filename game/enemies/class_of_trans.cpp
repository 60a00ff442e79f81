/*
 * Reads one point from an ordered list by a checked index, so callers can pass 0 even for an empty
 * list.
 */
#include "game/enemies/class_of_trans.h"

#include "platform/scene/reflect.h"

namespace game {

void class_of_trans::reflect(engine::Reflect<class_of_trans>& r) {
    r.field("trasn", &class_of_trans::trasn);
}

engine::GameObject* class_of_trans::point(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return trasn[static_cast<std::size_t>(index)].get();
}

}  // namespace game
