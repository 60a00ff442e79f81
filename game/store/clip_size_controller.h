#pragma once
// A rifle's clip-size level shown as blips (blip i, from 1, lit at level i or more), with
// the next level's price while there is one. It only displays; the upgrade row buys.

#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class clip_size_controller : public engine::Component {
  public:
    int weapon_number = 1;
    int initial_value = 1;
    int final_value = 3;
    engine::ObjectRef upgrade_price_text;
    engine::ObjectRef upgrade_btn;
    std::vector<engine::ObjectRef> blips;
    std::vector<int> upgrade_prices;
    std::string weapon_name;

    void awake() override;
    void on_enable() override;
    void redraw();

    static void reflect(engine::Reflect<clip_size_controller>& r);
};

}  // namespace game
