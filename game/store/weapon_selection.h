#pragma once
// The weapon selection screen of the main menu: one card per rifle (index = weapon number,
// entry 0 unused), paged with the arrows, bought with coins, equipped, upgraded on the
// upgrade page, and NEXT into the level. What the level gets is the selected weapon and its
// three upgrade levels in game_data, which the gun reads when it starts.
//
// Every coin spend goes through buy(): "weapon_N" for a rifle, "weapon_N_damage_L" for an
// upgrade to level L. The screen's buttons and its upgrade rows play no click of their own.

#include <optional>
#include <string_view>
#include <vector>

#include "game/store/price_label.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace engine {
class GameObject;
}

namespace game {

// Copies weapon N's stored upgrade levels into game_data and selects N. Absent keys read 0,
// as the screen hands them over.
void hand_over_weapon(int weapon);

class weapon_selection : public engine::Component {
  public:
    // Hides the development panel when set; nothing sets it.
    static inline bool is_weapon_selection = false;

    int total_weapons = 3;
    int current_weapon = 0;
    std::vector<engine::ObjectRef> guns;  // the weapon cards, index = weapon number
    engine::ObjectRef total_coins_text;
    engine::ObjectRef loading_panel, not_enough_coinobj, level_sel_panel, store_panel,
        weapon_button, upgrade_panel;
    // The upgrade page's rows of each weapon, index = weapon number; the page shows those of
    // the weapon on screen.
    std::vector<engine::ObjectRef> upgrade_rows;
    // Set while the screen was opened before a level was picked: NEXT and the store then go
    // on with the highest unlocked level.
    bool no_level_picked = false;

    void on_enable() override;

    void next_weapon_btn_click();
    void prev_weapon_btn_click();
    void buy_weapon(engine::GameObject* price_label);
    void set_game_data_values();
    void next_pressed();
    void back_pressed();
    void rate_us_pressed();
    void open_store();
    void upgrade_weapon();
    void back_of_upgrade();
    void show_total_coins();
    void hide_not_enough_coins();

    static void reflect(engine::Reflect<weapon_selection>& r);

  private:
    void show_selected();
    void show_card(int weapon, bool on);
    void show_upgrade_rows();
    void pick_level_if_none();
};

// The RIFLES button's opener: shows the weapon selection screen (and hides `hide`). With
// `before_level` the screen knows no level has been picked yet.
class open_weapon_selection : public engine::Component {
  public:
    engine::ObjectRef weapon_selection_panel;
    std::vector<engine::ObjectRef> hide;
    bool before_level = true;

    void open();

    static void reflect(engine::Reflect<open_weapon_selection>& r);
};

// On an always-shown menu object: fills game_data from the store when the menu starts, so a
// level entered through the store's PLAY carries the selected rifle's bought levels too.
class weapon_hand_over : public engine::Component {
  public:
    void start() override;

    static void reflect(engine::Reflect<weapon_hand_over>& r);
};

}  // namespace game
