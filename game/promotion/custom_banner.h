#pragma once
// The makers' own banners: the custom banner bar that stands in for a network banner while
// none is on screen, the icon-sized promotion of the menus (both show the downloaded native
// promotions, a new one every 3 s), and the banner of fixed pictures with its more-games
// button.

#include <string>
#include <vector>

#include "game/promotion/promo_fetch.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class Get_Data_From_Server;

// What the custom banner and the icon ad show: local copies of the native promotions (slots 1
// to 5), the scene's own pictures, names and links as the fallback.
struct native_slots {
    static constexpr double kRotateSeconds = 3.0;

    engine::ObjectRef icon;       // an Image
    engine::ObjectRef game_name;  // a Text
    std::vector<promo::Picture> game_images;
    std::vector<std::string> fallback_images;  // sprite names per slot (scene-authored)
    std::vector<std::string> game_names;
    std::vector<std::string> games_links;
    int rand = 1;
    promo::Picture shown;             // the picture on `icon`, held while the widget draws it
    engine::ObjectRef server_script;  // the ads object whose downloader was found

    // C1: copies the set native slots that are not this game's own.
    void copy_native(Get_Data_From_Server& d);
    // Draws a slot and puts its icon and name on the widgets.
    void show_random(engine::Component& owner);
    std::string current_link() const;

    template <class T>
    static void reflect_slots(engine::Reflect<T>& r);
};

class custom_banner_timer : public engine::Component, public native_slots {
  public:
    engine::ObjectRef banner_obj;

    void on_btn_banner();
    void close_btn_banner();
    void open_link();

    void awake() override;
    void on_enable() override;
    void start() override;
    void on_disable() override;
    static void reflect(engine::Reflect<custom_banner_timer>& r);

  private:
    engine::Task rotate();
    void hide_bar();
    int show_token_ = 0, hide_token_ = 0;
};

class native_icon_ad : public engine::Component, public native_slots {
  public:
    void open_link();
    void open_sponsored_link();

    void on_enable() override;
    void on_disable() override;
    static void reflect(engine::Reflect<native_icon_ad>& r);

  private:
    engine::Task rotate();
};

// One of its fixed pictures, drawn at random, with a more-games button and a close button.
class custom_banner : public engine::Component {
  public:
    std::vector<engine::ObjectRef> banners;
    engine::ObjectRef ads_Object;

    void more_game_pressed_1();
    void close_btn_banner();
    void open_link(std::string pkg_id);

    void start() override;
    static void reflect(engine::Reflect<custom_banner>& r);
};

}  // namespace game
