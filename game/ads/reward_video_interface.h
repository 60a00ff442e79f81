#pragma once
// The rewarded-video offer button: it asks the mediation for a rewarded video and pays once
// the video was watched to the end - the level's coins once more on the end screen (double
// coins), or a fixed or random number of coins shown on a panel. A video closed early pays
// nothing. On phones it shows itself only while a video is ready.

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class reward_video_interface : public engine::Component {
  public:
    bool is_double_coins = true;
    bool is_any_panel_to_enable = false;
    bool random_coins_or_not = false;
    int how_much_coins_to_give = 10;
    int random_range_start = 0;
    int random_range_end = 10;
    engine::ObjectRef panel_to_enable_for_reward;
    engine::ObjectRef coins_text;
    engine::ObjectRef ingameGUI_script;

    void awake() override;
    void on_enable() override;

    void double_coins_pressed();
    // The mediation's answer; nothing unless the video was completed.
    void CompleteMethod(bool completed, const std::string& advertiser);
    void panel_close_button();

    static void reflect(engine::Reflect<reward_video_interface>& r);

  private:
    void follow_availability();
};

}  // namespace game
