#pragma once
// The level's screen overlay. Sits on the object tagged "ingamegui" beside the end decision
// (`GameManager`). It shows health, armour, kills and the power-up counts, runs the air
// strike, med kit and rocket buttons through the in-level store (`store_item_controller`),
// pauses and resumes, toggles sound and music, switches between rifle and rocket launcher,
// and when the level ends runs the end screens: coins, unlocking, and the way out (next
// level, restart, home) through the loading panel.
//
// `Mode` is the screen state other components consult before reading input:
// -1 start panel, 0 playing, 1 paused, 2 level ended.

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/name_id.h"
#include "platform/scene/object_ref.h"

namespace engine {
class GameObject;
}

namespace game {

class GameManager;
class store_item_controller;

class InGameGUI : public engine::Component {
  public:
    static constexpr int kFullHealth = 100;
    // The bar turns red at this fraction of health or less.
    static constexpr float kLowHealth = 0.2f;
    // A med kit is only used at this health percentage or less.
    static constexpr int kMedKitHealth = 74;
    static constexpr double kEndModeDelay = 1;
    static constexpr double kScoresDelay = 3;
    static constexpr int kShareBonus = 100;
    // The level whose first clear also gives air strikes, and how many.
    static constexpr int kAirStrikeBonusLevel = 9;
    static constexpr int kAirStrikeBonus = 3;
    // From this many unlocked levels on the build counts as released.
    static constexpr int kReleaseLevels = 4;
    // Store pages the power-up buttons open.
    static constexpr int kRocketPage = 0;
    static constexpr int kMedKitPage = 1;
    static constexpr int kAirStrikePage = 2;

    // The HUD's show_ads calls, over the whole run.
    static inline int ads_counter = 0;

    // ---- state ----
    bool isMusicMute = false;
    bool isSoundMute = false;
    bool is_game_ended = false;
    bool game_status = false;  // true: won
    int soldier_killed = 0;
    int infantry_units_killed = 0;  // humvees destroyed
    int heli_destroyed = 0;
    int total_coins = 0;  // earned in this level
    // Coins a killed soldier pays (3, 4 or 5); drawn once, when the scores are made.
    int coins_per_kill = 0;
    int player_health = kFullHealth;
    int player_health_Per = kFullHealth;
    int level_no = 0;
    int total_air_strikes = 0;
    int total_shields = 0;
    int total_medic_packs = 0;
    int total_rocket_pack = 0;
    int shield_value = 0;
    int last_saved_missile_count = 0;
    int total_level_rockets = 0;
    int Mode = 0;
    // The kill count on screen.
    int soldier_killed_shown = 0;

    // ---- found at creation or start ----
    engine::ObjectRef store_controller;         // the object tagged "store_item_controller"
    engine::Component* store_script = nullptr;  // a "store" component on this object
    GameManager* manager_script = nullptr;
    engine::ObjectRef ads_obj;
    engine::ObjectRef player;

    // ---- set in the scene ----
    engine::ObjectRef adv_obj;  // ad area shown while paused and on the end screens
    engine::ObjectRef rocket_launcher_obj;
    engine::ObjectRef loading_obj, more_game_panal, zoom_btn, store_panel, ingame_penel,
        pause_panel, level_success_panel, level_fail_panel, scrath_panel, doubled_panel;
    engine::ObjectRef air_strike_count, medi_kit_count, health_value_count, enemies_killed_count,
        armour_value_count, rocket_count;
    engine::ObjectRef armour_label;
    engine::ObjectRef double_coins_text, game_end_total_coins, game_end_enimies_killed_count,
        game_end_headshot_count;
    engine::ObjectRef ss;             // the level start-up
    engine::ObjectRef but;            // the weapon switch button
    engine::ObjectRef rocket_sprite;  // look of the switch button while it offers rockets
    engine::ObjectRef rocket_count_left, out_of_rockets;
    engine::ObjectRef cross;
    engine::ObjectRef health_img;
    engine::ObjectRef red_health, blue_health;  // looks of the health bar
    // The pause panel's switches (each a sprite_swap: look_a on, look_b muted).
    engine::ObjectRef sound_toggle, music_toggle;

    void awake() override;
    void start() override;
    // The back key (the phone's back button, Escape here) pauses play and resumes a pause.
    void update() override;

    // ---- play ----
    void health_changes(int overall_damage);
    void update_soldier_killed();
    void set_items_gui_values(int air_strike_value, int medic_pack_value, int shield_count_value,
                              int rocket);
    void refresh_values();
    void update_rocket_value(int rocket);
    void rocket_finished();
    void rocket_used();
    void air_strike_pressed();
    void medi_kit_pressed();
    void rocket_kit_pressed();
    void switch_gun();
    void paused_btn_pressed();
    void resume_pressed();
    void sound_clicked(engine::GameObject* button);
    void music_clicked(engine::GameObject* button);
    void a_sound_click();
    void fb_pressed();
    void rate_us_pressed();
    void open_more_games();
    void show_ads();
    void Show_Banner();
    void Hide_Banner();
    void show_ad_without_date_checker(const std::string& ad_is);
    void show_ad_with_date_checker(const std::string& ad_is);
    void start_play();

    // ---- end of the level ----
    void game_is_ended(bool status);
    void make_game_end_mode();
    void calculate_scores();
    void next_button_pressed();
    void restart_btn_pressed();
    void home_btn_pressed();
    void buy_button_pressed();
    void reward_video_add_coins();
    void share_game();
    void share_add_coins();
    void ok_pressed_doubled();
    // The end screen has counted the coins and shows the success or the failure panel.
    bool end_screen_shown() const;

    store_item_controller* store() const;

    static void reflect(engine::Reflect<InGameGUI>& r);

  private:
    bool was_focused_ = true;
    void open_store(int page);
    void to_main_camera(const engine::NameId& message) const;
    void show_loading_panel();
    void leave_level();
    void back_to_level_selection();
    void show_stored_sound_state();
};

}  // namespace game
