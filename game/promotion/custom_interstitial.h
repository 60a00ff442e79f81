#pragma once
// The makers' own full-screen promotion, shown when the mediation has no network interstitial
// ready while online: a downloaded picture (the scene's own as the fallback) with its store
// link, a 5 s countdown, a close button and the ad network's privacy link. Each showing counts
// a "home" impression and asks the downloader for one more picture.

#include <string>
#include <vector>

#include "game/promotion/promo_fetch.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

class Custom_Interstitial : public engine::Component {
  public:
    static inline bool custom_ins_started = false;

    engine::ObjectRef TimerImageObj;  // the countdown
    engine::ObjectRef inst_bg;        // the full-screen picture; its object is the root
    std::vector<promo::Picture> inst_images;
    std::vector<std::string> fallback_images;  // sprite names per slot (scene-authored)
    std::vector<std::string> links;            // store links per slot
    int random_number_for_links = 0;
    engine::ObjectRef ads_obj;
    engine::ObjectRef close_button;  // what a person taps to close it

    // The close button while a custom interstitial is on screen; null otherwise (for the bots,
    // which close it as a person would).
    static engine::GameObject* close_button_on_screen(engine::World& world);
    // A custom interstitial is on screen.
    static bool on_screen(engine::World& world);

    void Show_Custom_Interstitial();
    void UI_Close_btn();
    void open_game();
    void open_privacy();

    void awake() override;
    void start() override;
    void on_enable() override;
    void on_disable() override;
    // The back key closes it, as its close button does.
    void update() override;
    static void reflect(engine::Reflect<Custom_Interstitial>& r);

  private:
    int token_ = 0;
    promo::Picture shown_;
};

// The countdown over the custom interstitial: from `total_time` to 0 in real seconds (it runs
// while the game is paused), a fill bar and the whole seconds left; at 0 it hides itself.
class timer_counter : public engine::Component {
  public:
    float total_time = 5.0f;
    float end_time = 0, init_time = 0, max_time = 0;
    engine::ObjectRef filling_image;  // an Image with a fill; found on the object when unset
    engine::ObjectRef counter_text;   // a Text

    void on_enable() override;
    void update() override;
    void on_disable() override;
    void on_destroy() override;
    static void reflect(engine::Reflect<timer_counter>& r);

  private:
    void restore();
    char label_[8] = {};
};

}  // namespace game
