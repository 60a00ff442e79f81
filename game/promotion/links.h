#pragma once
// This game's store, rating and more-games links, and the one way the game opens a link: it
// must pass the link check of the promotion configuration (https to a listed host, or a
// listed store prefix), and a web link goes to the browser through the desktop layer
// (SDL_OpenURL, no shell). A store's own scheme is for the store app of a phone; a desktop
// has none and only logs it.

#include <string>
#include <string_view>

#include "platform/scene/component.h"

namespace game {

enum class game_for { android = 0, amazon = 1 };

class links : public engine::Component {
  public:
    game_for plate_form = game_for::android;
    // Empty ones are made from the configuration (package id, developer, iOS id).
    std::string android_app_link;
    std::string android_more_games;
    std::string ios_rate_app;
    std::string ios_more_app;
    std::string amazon_app_link;
    std::string amazon_more_games;

    static inline std::string rate_us_link;
    static inline std::string more_games_link;
    // The makers' developer page until the first more-games reply arrives.
    static inline std::string more_games_link1;

    // True when the link passed the check and the system took it.
    static bool open(std::string_view url);
    // The Android store's details page of a package.
    static std::string android_details(std::string_view package_id);
    // The ad network's privacy page (from the configuration).
    static std::string privacy_page();

    void awake() override;
    void start() override;

    static void reflect(engine::Reflect<links>& r);

  private:
    void fill_defaults();
    void apply(bool at_creation);
};

}  // namespace game
