/*
 * Passes the screens' ad requests on to the Advertisements and BannerManager instances, and does
 * nothing when the instance is missing. A key that names a network picks that network's
 * interstitial; an unknown key is no error but falls back to the call without a network.
 */
#include "game/ads/screen_ads.h"

#include <array>
#include <utility>

#include "game/ads/banner_manager.h"

namespace game::screen_ads {

std::optional<SupportedAdvertisers> network_for_key(std::string_view ad_is) {
    static constexpr std::array<std::pair<std::string_view, SupportedAdvertisers>, 6> table = {{
        {"unity", SupportedAdvertisers::Unity},
        {"chartboost", SupportedAdvertisers::Chartboost},
        {"admob", SupportedAdvertisers::Admob},
        {"facebook", SupportedAdvertisers::Facebook},
        {"heyzap", SupportedAdvertisers::Heyzap},
        {"applovin", SupportedAdvertisers::AppLovin},
    }};
    for (const auto& [key, network] : table) {
        // The match is exact and case-sensitive: "admob" finds Admob, while "AdMob" runs through
        // the table and ends as nullopt.
        if (key == ad_is) return network;
    }
    return std::nullopt;
}

void show_ad_without_date_checker(std::string_view ad_is) {
    Advertisements* ads = Advertisements::Instance();
    if (!ads) return;
    if (auto network = network_for_key(ad_is)) {
        ads->ShowInterstitial(*network);
    } else {
        ads->ShowInterstitial();
    }
}

void show_ad_with_date_checker(std::string_view ad_is) {
    if (!release_mode) return;
    show_ad_without_date_checker(ad_is);
}

void Show_Banner() {
    if (BannerManager* b = BannerManager::Instance()) b->Show_Banner();
}

void Hide_Banner() {
    if (BannerManager* b = BannerManager::Instance()) b->Hide_Banner();
}

}  // namespace game::screen_ads
