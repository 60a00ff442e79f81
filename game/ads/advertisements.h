#pragma once
// The ad mediation as the rest of the game reaches it. This is the thin first cut: it records
// consent in the preference store and remembers that it was initialised; choosing networks,
// showing banners and interstitials come with the mediation itself. Callers keep calling
// these same entry points.

#include <string_view>

#include "platform/scene/component.h"

namespace game {

enum class SupportedAdvertisers {
    Admob = 0,
    Vungle = 1,
    AdColony = 2,
    Chartboost = 3,
    Unity = 4,
    Heyzap = 5,
    AppLovin = 6,
    Facebook = 7,
    MoPub = 8,
    IronSource = 9,
};

enum class UserConsent { Unset = 0, Accept = 1, Deny = 2 };

class Advertisements : public engine::Component {
  public:
    // Found or made on first use: an object "MobieAdsScripts" that survives scene loads.
    static Advertisements* Instance();

    static inline bool initialized = false;

    // Once per process; later calls do nothing.
    void Initialize();
    // "UserConsent" = 1 when accepted, else 2.
    void SetUserConsent(bool accept);
    void SetCCPAConsent(bool accept);
    // Whether either consent key was ever stored.
    bool UserConsentWasSet() const;
    UserConsent GetConsent(std::string_view key) const;

    // Requests the screens make; counted until the networks are behind them.
    void ShowInterstitial();
    void ShowInterstitial(SupportedAdvertisers advertiser);
    void ShowBanner();
    void HideBanner();

    int interstitial_requests = 0;
    int banner_shows = 0;
    int banner_hides = 0;

    static void reflect(engine::Reflect<Advertisements>& r);
};

}  // namespace game
