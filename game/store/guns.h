#pragma once
// One rifle card of the weapon selection screen: its weapon number and the lock look, shown
// while the rifle is not owned. Weapon 1 is always owned.

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class guns : public engine::Component {
  public:
    int this_weapon_no = 1;
    engine::ObjectRef locked_obj;
    engine::ObjectRef unlocked_obj;
    int max_upgrade_limit = 5;
    std::string weapon_string;

    void awake() override;
    void on_enable() override;

    // Whether the store holds weapon N as owned.
    static bool owned(int weapon);

    static void reflect(engine::Reflect<guns>& r);
};

}  // namespace game
