#pragma once
// The power-up store panel: three tabs (rockets, med kits, air strikes), each page with its
// buy buttons, and PLAY and BACK. The same panel serves two places:
//   - the main menu, after a level is picked: PLAY loads the level scene;
//   - a level, opened from the HUD's power-up buttons with none left: time stands still
//     while it is open, PLAY goes back to the HUD, or restarts a level that has ended.
// Every purchase goes through game::buy(), so coins and goods are written together. A BUY
// with too few coins shows the "NOT ENOUGH COINS" notice, which offers a rewarded video for
// coins while the ads have one ready.

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace engine {
class GameObject;
}

namespace game {

// What one buy button sells: `number_of_items` units for `price` coins. Its price label
// is written from `price` when the button starts, so the two cannot disagree.
class purchase_meta : public engine::Component {
  public:
    engine::ObjectRef text_label;
    int number_of_items = 0;
    int price = 0;

    void start() override;

    static void reflect(engine::Reflect<purchase_meta>& r);
};

class store_selection : public engine::Component {
  public:
    static constexpr int kRocketsTab = 0;
    static constexpr int kMedKitsTab = 1;
    static constexpr int kAirStrikesTab = 2;
    static constexpr int kTabs = 3;

    // ---- set in the scene ----
    engine::ObjectRef weapon_sel_panel;  // the menu's weapon selection (RIFLES)
    engine::ObjectRef loading_panel;
    engine::ObjectRef header_panel;
    engine::ObjectRef level_selection_panel;
    engine::ObjectRef total_coins_label;  // coin labels are show_values; kept for the scene
    std::vector<engine::ObjectRef> store_item = std::vector<engine::ObjectRef>(kTabs);
    std::vector<engine::ObjectRef> store_item_button = std::vector<engine::ObjectRef>(kTabs);
    engine::ObjectRef not_enough_coinobj;  // the notice over the panel
    engine::ObjectRef video_offer;         // its rewarded-video button (reward_video_interface)
    engine::ObjectRef video_reward_panel;  // what the video paid

    // ---- state ----
    bool is_game_play = false;  // the panel is in a level (an object tagged "Player" exists)
    int total_coins = 0;
    int total_medi_pack = 0;
    int total_air_strike_pack = 0;
    int total_rocket_pack = 0;
    engine::ObjectRef prev_panel;  // where a level's store returns to
    int panel_to_activate = 0;

    void start() override;
    void on_enable() override;
    void on_disable() override;
    // While the notice is up, its video offer shows exactly when a video is ready.
    void update() override;

    // ---- messages ----
    void open_store_panel_no(int no);
    void set_prev_panel(engine::GameObject* panel);
    void prev_panel_store(engine::GameObject* panel);

    // ---- buttons ----
    void button_item_clicked(int no);
    void buy_rocket_pack(engine::GameObject* button);
    void buy_medic_pack(engine::GameObject* button);
    void buy_air_strike_pack(engine::GameObject* button);
    void play_btn_pressed();
    void back_pressed();
    // RIFLES, in the menu's store: the weapon selection takes the store's place.
    void open_weapon_selection();
    // OK on the notice or on the video's reward: back to the store, the counts redrawn.
    void hide_not_enough_coins();

    void get_count_of_items();
    void show_values_function();

    static void reflect(engine::Reflect<store_selection>& r);

  private:
    struct Pack {
        const char* item;      // the purchase's name in the purchase list
        std::string_view key;  // the count it adds to
        int* count;            // the store's copy of that count
    };
    bool buy_pack(engine::GameObject* button, const Pack& pack);
    void show_tab(int no);
    void find_level();
    void close();
    void click();
    bool level_ended();

    bool warned_no_weapon_selection_ = false;
    std::vector<engine::GameObject*> guns_;  // reused for each rocket purchase
};

}  // namespace game
