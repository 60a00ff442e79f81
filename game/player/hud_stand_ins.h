#pragma once
// What the HUD needs from the date check, the link table, the rewarded-video offer
// and the store panel, in the small form the level scene uses until those pieces arrive.
// Each keeps the names and entry points the rest of the game calls, so the real ones
// replace these without touching their callers.

#include <string>
#include <string_view>

#include "game/ads/screen_ads.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace engine {
class GameObject;
}

namespace game {

// The date check's release flag; it is the same switch that lets interstitials through.
struct read_date {
    static inline bool& dev_release = screen_ads::release_mode;
};

// The game's store and more-games links; `open` hands one to the system browser (https only,
// never through a shell).
struct links {
    static inline std::string rate_us_link;
    static inline std::string more_games_link;
    static inline std::string more_games_link1;
    static void open(std::string_view url);
};

// The double-coins offer on the end screen: it asks for a rewarded video and, once a video
// was watched to the end, has the HUD pay the level's coins once more.
class reward_video_interface : public engine::Component {
  public:
    bool is_double_coins = true;
    engine::ObjectRef ingameGUI_script;

    void double_coins_pressed();
    // The ad layer's answer; nothing unless the video was completed.
    void CompleteMethod(bool completed, const std::string& advertiser);

    static void reflect(engine::Reflect<reward_video_interface>& r);
};

// The in-level store panel as the HUD opens it: the page asked for and the panel to go
// back to. Its back button returns there.
class store_panel_stand_in : public engine::Component {
  public:
    int page = -1;
    int open_requests = 0;
    engine::ObjectRef prev_panel;

    void open_store_panel_no(int page_no);
    void set_prev_panel(engine::GameObject* panel);
    void back_pressed();

    static void reflect(engine::Reflect<store_panel_stand_in>& r);
};

}  // namespace game
