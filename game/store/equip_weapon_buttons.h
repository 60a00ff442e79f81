#pragma once
// The EQUIP / EQUIPPED looks and the PLAY button of one rifle card: PLAY and EQUIPPED show on
// the selected rifle's card, EQUIP on every other. EQUIP asks the screen to select the rifle
// on screen; a rifle not owned shows neither EQUIP nor takes one.

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class equip_weapon_buttons : public engine::Component {
  public:
    engine::ObjectRef equip_btn_obj;
    engine::ObjectRef equiped_btn_obj;
    engine::ObjectRef play_button;
    engine::ObjectRef store_tut_panel;
    int my_weapon_no = -1;
    int weapon_no = 0;

    void start() override;
    void on_enable() override;
    void btn_equip();
    void redraw();

    static void reflect(engine::Reflect<equip_weapon_buttons>& r);
};

}  // namespace game
