#pragma once
// The ad calls the screens make (level start-up, HUD, main menu): an interstitial by
// network key or by the mediation's own choice, and the banner on and off through the
// banner front end. The game's own calls pass no key, so every interstitial it asks for is
// the mediated one.

#include <optional>
#include <string_view>

#include "game/ads/advertisements.h"

namespace game::screen_ads {

// "unity", "chartboost", "admob", "facebook", "heyzap", "applovin"; anything else: none.
std::optional<SupportedAdvertisers> network_for_key(std::string_view ad_is);

// The release switch of the date check; interstitials that wait for it do nothing while it
// is off. The date check sets it.
inline bool release_mode = false;

void show_ad_without_date_checker(std::string_view ad_is);
void show_ad_with_date_checker(std::string_view ad_is);
void Show_Banner();
void Hide_Banner();

}  // namespace game::screen_ads
