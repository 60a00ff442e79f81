/*
 * Binds the route marker's four settings to the names under which level content can set them.
 */
#include "game/vehicles/speed_giver.h"

#include "platform/scene/reflect.h"

namespace game {

void speed_giver::reflect(engine::Reflect<speed_giver>& r) {
    r.field("can_alert", &speed_giver::can_alert);
    r.field("can_fail_level", &speed_giver::can_fail_level);
    r.field("speed", &speed_giver::speed);
    r.field("interjection_point", &speed_giver::interjection_point);
}

}  // namespace game
