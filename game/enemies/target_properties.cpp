/*
 * Exposes the cover settings of a firing position to reflection under their field names, so they
 * can be set by name.
 */
#include "game/enemies/target_properties.h"

#include "platform/scene/reflect.h"

namespace game {

void target_properties::reflect(engine::Reflect<target_properties>& r) {
    r.field("is_blocker", &target_properties::is_blocker);
    r.field("is_pillar", &target_properties::is_pillar);
    r.field("pillar_new_destination", &target_properties::pillar_new_destination);
}

}  // namespace game
