#pragma once
// The main menu's controller: its panels (main, level selection, settings, the pre-level
// store), play, the music and sound switches, rating, more games, sharing, quit and the
// menu's banner and interstitial requests. The back key (the phone's back button, Escape on
// a desktop) closes the open sub-panel, one a press, once no ad or dialog is over the menu
// (game/menus/back_key.h).

#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace engine {
class GameObject;
}

namespace game {

class main_menu_1 : public engine::Component {
  public:
    static constexpr int kLevelsPerMission = 30;

    // Mission page chosen in level selection; play sets it to 0.
    static inline int mission_no = 0;

    bool isMusicMute = false;
    bool isSoundMute = false;
    std::vector<engine::ObjectRef> sound_objs;  // audio objects carrying AudioPause
    engine::ObjectRef level_selection_panel, setting_menu_panel, main_menu_panel, main_menu_item,
        adv_panel, header_panel, store_panel, store_penel_play;
    int level_no = 0;
    int levels_unlocked = 1;
    engine::ObjectRef ads_obj;
    std::vector<engine::ObjectRef> anim;  // decorations hidden when a sub-panel opens
    bool once = false;
    bool first_time = false;
    engine::ObjectRef share_obj;  // the scene's sharing component

    void awake() override;
    void start() override;
    void update() override;

    void play_btn_presssed();
    void setting_btn_pressed();
    void back_of_setting_pressed();
    void level_btn_pressed(int level_no_pressed);
    void back_of_level_selection_pressed();
    void music_clicked(engine::GameObject* button);
    void sound_clicked(engine::GameObject* button);
    void store_open();
    void rate_us_btn_pressed();
    void more_game_pressed();
    void open_more_games1();
    void share_game();
    void quit();
    void exit();
    void show_ads();
    void a_sound_click();
    void open_fb_link();
    void privacy();
    void Show_Banner();
    void Hide_Banner();
    void show_ad_with_date_checker(const std::string& ad_is);

    // What the back key does here: closes the store, the weapon selection's notice or page,
    // settings or level selection; on the main panel it opens the quit prompt, as QUIT does.
    // False when it did nothing.
    bool back_pressed();

    static void reflect(engine::Reflect<main_menu_1>& r);

  private:
    void click();
    void update_sound_objs();
};

}  // namespace game
