#pragma once
// One upgrade row of one rifle (damage, clip size or stability): the level bar (a fifth per
// level), the next level's price or "UPGRADED", and the upgrade button. The price is read
// back from the label when the button is pressed, and the coins go through buy().

#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class inventory : public engine::Component {
  public:
    static constexpr const char* kUpgraded = "UPGRADED";

    std::string inventory_name;  // "damage", "clipsize" or "stability"
    int weapon_number = 1;
    int initial_value = 1;
    int final_value = 3;
    engine::ObjectRef upgrade_price_text;
    engine::ObjectRef upgrade_btn;
    engine::ObjectRef not_enough_coinobj;
    engine::ObjectRef bar_image;
    std::vector<int> upgrade_prices;  // index i: the price of reaching level i
    std::string weapon_name;          // the preference key
    int next_invent_no = 0;

    void awake() override;
    void on_enable() override;
    void redraw();
    void upgrade_pressed();

    // The stored level of this row.
    int level() const;

    static void reflect(engine::Reflect<inventory>& r);
};

}  // namespace game
