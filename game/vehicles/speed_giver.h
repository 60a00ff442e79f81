#pragma once
// Markers placed in the level content: `speed_giver` on every point of a route (the speed for
// the leg toward it, and what reaching it does), `send_message_to_fire` on a vehicle's gun
// mount so content can tell it apart. Neither has behaviour of its own.

#include "platform/scene/component.h"

namespace game {

class speed_giver : public engine::Component {
  public:
    bool can_alert = false;           // reaching the point sends "start_action" to every soldier
    bool can_fail_level = false;      // reaching the point loses the level
    float speed = 5;                  // units per second on the leg toward the point
    bool interjection_point = false;  // a raised speed ends here

    static void reflect(engine::Reflect<speed_giver>& r);
};

class send_message_to_fire : public engine::Component {
  public:
    static void reflect(engine::Reflect<send_message_to_fire>&) {}
};

}  // namespace game
