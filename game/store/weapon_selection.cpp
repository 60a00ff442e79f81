/*
 * Keeps the visible weapon card in step with current_weapon, and copies the chosen weapon's stored
 * upgrade levels into game_data before a level loads. on_enable prepares this state from guns and
 * game_data, so it has to run before the arrows are used. Paging changes only the index and the
 * cards; buying, equipping and NEXT go through hand_over_weapon, which makes a weapon the selected
 * one. After a purchase the cards are rebuilt from that selection. Two small components open the
 * screen and fill game_data when the menu starts.
 */
#include "game/store/weapon_selection.h"

#include <algorithm>
#include <string>

#include "game/core/game_data.h"
#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "game/core/pref_keys.h"
#include "game/core/purchases.h"
#include "game/core/scene_helpers.h"
#include "game/menus/menu_labels.h"
#include "game/player/hud_stand_ins.h"
#include "game/store/clip_size_controller.h"
#include "game/store/guns.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/ui/text.h"

namespace game {

namespace {

void click(engine::World& w) {
    if (engine::GameObject* cam = w.find_with_tag(tag::MainCamera)) cam->send_message(msg::Click);
}

}  // namespace

void hand_over_weapon(int weapon) {
    game_data* data = game_data::Instance();
    if (!data) return;
    data->set_ist_weapon_no(weapon);
    data->ist_clip_size = prefs().get_int(keys::weapon_clipsize(weapon), 0);
    data->ist_damage = prefs().get_int(keys::weapon_damage(weapon), 0);
    // The stability level travels in the field called zoom; weapon_hand_over::start uses the same
    // pairing, so both must change together.
    data->zoom = prefs().get_int(keys::weapon_stability(weapon), 0);
}

// The quoted names are the ones registered for use from outside the class, so renaming a member
// should leave its string as it is.
void weapon_selection::reflect(engine::Reflect<weapon_selection>& r) {
    r.field("total_weapons", &weapon_selection::total_weapons);
    r.field("current_weapon", &weapon_selection::current_weapon);
    r.field("guns", &weapon_selection::guns);
    r.field("total_coins_text", &weapon_selection::total_coins_text);
    r.field("loading_panel", &weapon_selection::loading_panel);
    r.field("not_enough_coinobj", &weapon_selection::not_enough_coinobj);
    r.field("level_sel_panel", &weapon_selection::level_sel_panel);
    r.field("store_panel", &weapon_selection::store_panel);
    r.field("weapon_button", &weapon_selection::weapon_button);
    r.field("upgrade_panel", &weapon_selection::upgrade_panel);
    r.field("upgrade_rows", &weapon_selection::upgrade_rows);
    r.field("no_level_picked", &weapon_selection::no_level_picked);
    r.on<&weapon_selection::next_weapon_btn_click>("next_weapon_btn_click");
    r.on<&weapon_selection::prev_weapon_btn_click>("prev_weapon_btn_click");
    r.on<&weapon_selection::buy_weapon>("buy_weapon");
    r.on<&weapon_selection::set_game_data_values>("set_game_data_values");
    r.on<&weapon_selection::next_pressed>("next_pressed");
    r.on<&weapon_selection::back_pressed>("back_pressed");
    r.on<&weapon_selection::rate_us_pressed>("rate_us_pressed");
    r.on<&weapon_selection::open_store>("open_store");
    r.on<&weapon_selection::upgrade_weapon>("upgrade_weapon");
    r.on<&weapon_selection::back_of_upgrade>("back_of_upgrade");
    r.on<&weapon_selection::show_total_coins>("show_total_coins");
    r.on<&weapon_selection::hide_not_enough_coins>("hide_not_enough_coins");
}

// The notice is hidden here so that one left over from an earlier visit does not greet the player.
// show_selected counts the cards itself and does not need total_weapons to be set first.
void weapon_selection::on_enable() {
    redraw_show_values(world());
    show_selected();
    total_weapons = static_cast<int>(guns.size());
    show(not_enough_coinobj, false);
}

// Numbers outside the list are ignored, which the arrows rely on: with no cards total_weapons is
// 0, and paging back from 1 gives -1.
void weapon_selection::show_card(int weapon, bool on) {
    if (weapon >= 0 && weapon < static_cast<int>(guns.size()))
        show(guns[static_cast<std::size_t>(weapon)], on);
}

void weapon_selection::show_selected() {
    game_data* data = game_data::Instance();
    int s = data ? data->get_ist_weapon_no() : 1;
    const int count = static_cast<int>(guns.size());
    // With three entries in guns the valid numbers are 1 and 2, so a stored 3 is logged and
    // replaced by 1, while 0 is replaced without a log line.
    if (s < 1 || s >= count) {
        // Weapon 0 is shown as weapon 1; a number past the cards (a damaged store) too.
        if (s != 0) engine::Log::info("weapon selection: no card for weapon " + std::to_string(s));
        s = 1;
    }
    for (int i = 1; i < count; ++i)
        show_card(i, i == s);
    current_weapon = s;
    // A replaced number goes to the preference and current_weapon only; game_data keeps its own
    // until the next hand-over.
    prefs().set_int(keys::current_weapon, s);
}

void weapon_selection::next_weapon_btn_click() {
    show_card(current_weapon, false);
    // Wraps past the unused entry 0: with total_weapons 3, weapon 1 goes to 2, and 2 goes back to
    // 1 because 3 is not below 3.
    current_weapon = current_weapon + 1 < total_weapons ? current_weapon + 1 : 1;
    show_card(current_weapon, true);
}

void weapon_selection::prev_weapon_btn_click() {
    show_card(current_weapon, false);
    const int before = current_weapon;
    current_weapon = before - 1;
    // Stepping back from 1 would land on the unused entry 0, so it wraps to the last card: with
    // total_weapons 3, 2 goes to 1 and 1 goes to 2. The second test covers a start from 0, the
    // field's initial value.
    if (before == 1 || current_weapon < 0) current_weapon = total_weapons - 1;
    show_card(current_weapon, true);
}

// The price is read from the text of the label passed in, so the amount charged is the one
// displayed. A null object, a missing Text or a text that yields no price ends the call before any
// coins are spent.
void weapon_selection::buy_weapon(engine::GameObject* price_label) {
    auto* label = price_label ? price_label->get_component<engine::Text>() : nullptr;
    const std::optional<int> price = label ? price_of_label(label->text()) : std::nullopt;
    if (!price) {
        engine::Log::error("weapon selection: weapon " + std::to_string(current_weapon) +
                           " has no price on its card; not sold");
        return;
    }
    // One copy of the number serves the purchase name, the keys and the hand-over, so all of them
    // refer to the same weapon.
    const int n = current_weapon;
    const bool bought = buy("weapon_" + std::to_string(n), *price, [n] {
        prefs().set_int(keys::weapons_unlocked(n), 1);
        // A new rifle comes at the first level of each upgrade; without these its handover
        // would read the absent levels as 0 until its upgrade page was first opened.
        for (const std::string& key :
             {keys::weapon_clipsize(n), keys::weapon_damage(n), keys::weapon_stability(n)}) {
            // Only absent keys are written, so levels already stored for this weapon are not reset
            // to 1.
            if (!prefs().has_key(key)) prefs().set_int(key, 1);
        }
        prefs().set_int(keys::current_weapon, n);
        prefs().set_int(keys::weapon_sel_1, n);
    });
    if (!bought) {
        // A false result from buy() is always presented as a lack of coins, and the selection
        // stays as it was.
        show(not_enough_coinobj, true);
        return;
    }
    // The level gets the bought rifle's levels at once, not only after EQUIP or NEXT.
    hand_over_weapon(n);
    for (int i = 1; i < static_cast<int>(guns.size()); ++i)
        show_card(i, false);
    // The card is chosen from game_data's weapon number, so hand_over_weapon(n) has to come first;
    // otherwise the screen would return to the previously selected rifle.
    show_selected();
    redraw_show_values(world());
}

void weapon_selection::set_game_data_values() {
    // A rifle on screen that is not bought yet is not taken into the level for free.
    if (!guns::owned(current_weapon)) {
        game_data* data = game_data::Instance();
        // With weapon 1 selected and an unowned weapon 2 on screen, weapon 1's levels are handed
        // over. Without game_data the 1 only feeds the log line, since hand_over_weapon then
        // returns at once.
        const int selected = data ? data->get_ist_weapon_no() : 1;
        engine::Log::info("weapon selection: weapon " + std::to_string(current_weapon) +
                          " is not owned; weapon " + std::to_string(selected) + " goes");
        hand_over_weapon(selected);
        return;
    }
    hand_over_weapon(current_weapon);
}

// Works once per opening: clearing the flag keeps a later NEXT from choosing the level again after
// the store already did. A stored value of 0 or less still gives level 1.
void weapon_selection::pick_level_if_none() {
    if (!no_level_picked) return;
    GameManager::level_no = std::max(1, prefs().get_int(keys::levels_unlocked, 1));
    no_level_picked = false;
}

// The weapon and the level number are settled before the loading panel is told to start, because
// the level being loaded depends on both.
void weapon_selection::next_pressed() {
    set_game_data_values();
    pick_level_if_none();
    game_object().set_active(false);
    engine::GameObject* panel = loading_panel.get();
    if (!panel) {
        engine::Log::info("weapon selection: no loading panel");
        return;
    }
    panel->set_active(true);
    panel->send_message(msg::start_loading, std::string("assult_scene"));
}

// Leaves game_data alone, so a weapon that was only paged to does not become the selected one.
void weapon_selection::back_pressed() {
    game_object().set_active(false);
    show(level_sel_panel, true);
}

void weapon_selection::rate_us_pressed() {
    links::open(links::rate_us_link);
}

// The level is settled before the store appears because the store's PLAY can enter a level without
// passing through NEXT.
void weapon_selection::open_store() {
    pick_level_if_none();
    show(store_panel, true);
}

void weapon_selection::show_upgrade_rows() {
    for (int i = 0; i < static_cast<int>(upgrade_rows.size()); ++i)
        show(upgrade_rows[static_cast<std::size_t>(i)], i == current_weapon);
}

// The rows are picked only at this point, from the weapon then on screen; if current_weapon has no
// entry in upgrade_rows, all rows are hidden.
void weapon_selection::upgrade_weapon() {
    show_upgrade_rows();
    show(upgrade_panel, true);
    show(weapon_button, false);
}

void weapon_selection::back_of_upgrade() {
    show(upgrade_panel, false);
    show(weapon_button, true);
}

void weapon_selection::show_total_coins() {
    redraw_show_values(world());
    // The clip-size blips beside the rows show the level just bought.
    std::vector<clip_size_controller*> blips;
    game_object().get_components_in_children(blips, false);
    for (clip_size_controller* c : blips)
        c->redraw();
}

void weapon_selection::hide_not_enough_coins() {
    show(not_enough_coinobj, false);
}

// ---- open_weapon_selection ----

void open_weapon_selection::reflect(engine::Reflect<open_weapon_selection>& r) {
    r.field("weapon_selection_panel", &open_weapon_selection::weapon_selection_panel);
    r.field("hide", &open_weapon_selection::hide);
    r.field("before_level", &open_weapon_selection::before_level);
    r.on<&open_weapon_selection::open>("open");
}

void open_weapon_selection::open() {
    engine::GameObject* panel = weapon_selection_panel.get();
    if (!panel) {
        engine::Log::info("weapon selection: the RIFLES button has no screen to open");
        return;
    }
    // Written on each opening, so an opener with before_level false also clears a flag left set by
    // an earlier visit.
    if (auto* screen = panel->get_component<weapon_selection>())
        screen->no_level_picked = before_level;
    for (const engine::ObjectRef& r : hide)
        show(r, false);
    // Shown after the hide loop, so the panel ends up visible even if it is listed in hide as
    // well.
    panel->set_active(true);
    click(world());
}

// ---- weapon_hand_over ----

void weapon_hand_over::reflect(engine::Reflect<weapon_hand_over>&) {}

// Takes the levels from game_data's own getters and leaves the weapon number unchanged, unlike
// hand_over_weapon, which also selects.
void weapon_hand_over::start() {
    game_data* data = game_data::Instance();
    if (!data) return;
    data->ist_clip_size = data->get_ist_clipsize();
    data->ist_damage = data->get_ist_damage();
    data->zoom = data->get_ist_stability();
}

}  // namespace game
