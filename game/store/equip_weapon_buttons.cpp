/*
 * Compares the selected rifle in game_data with the number on this card's guns component and shows
 * the buttons that fit. redraw() refreshes both numbers, and btn_equip() relies on the
 * my_weapon_no it left. Equipping does not write the selection here: it messages the
 * weapon_selection screen.
 */
#include "game/store/equip_weapon_buttons.h"

#include <string>

#include "game/core/game_data.h"
#include "game/core/names.h"
#include "game/core/scene_helpers.h"
#include "game/store/guns.h"
#include "game/store/weapon_selection.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

void equip_weapon_buttons::reflect(engine::Reflect<equip_weapon_buttons>& r) {
    r.field("equip_btn_obj", &equip_weapon_buttons::equip_btn_obj);
    r.field("equiped_btn_obj", &equip_weapon_buttons::equiped_btn_obj);
    r.field("play_button", &equip_weapon_buttons::play_button);
    r.field("store_tut_panel", &equip_weapon_buttons::store_tut_panel);
    r.on<&equip_weapon_buttons::btn_equip>("btn_equip");
}

void equip_weapon_buttons::start() {
    redraw();
}

void equip_weapon_buttons::on_enable() {
    redraw();
}

void equip_weapon_buttons::redraw() {
    game_data* data = game_data::Instance();
    // Without game_data, weapon 1 counts as the selected one.
    weapon_no = data ? data->get_ist_weapon_no() : 1;
    const guns* card = game_object().get_component<guns>();
    my_weapon_no = card ? card->this_weapon_no : -1;
    const bool selected = weapon_no == my_weapon_no;
    show(equiped_btn_obj, selected);
    // A rifle not bought yet shows its BUY in the lock look instead.
    show(equip_btn_obj, !selected && guns::owned(my_weapon_no));
    show(play_button, selected);
}

void equip_weapon_buttons::btn_equip() {
    // Ownership is tested again because btn_equip can be called by name, whatever redraw() last
    // showed.
    if (!guns::owned(my_weapon_no)) {
        engine::Log::info("equip: weapon " + std::to_string(my_weapon_no) + " is not owned");
        return;
    }
    auto* screen = world().find_object_of_type<weapon_selection>();
    if (!screen) {
        engine::Log::info("equip: no weapon selection screen");
        return;
    }
    screen->game_object().send_message(msg::set_game_data_values);
    // Has to follow the message; before it, the old selection would be read. Only this card is
    // redrawn.
    redraw();
}

}  // namespace game
