#pragma once
// The ad settings asset (content/settings/AdSettingsData.json) and the external order file,
// as records, with their enumerations and the JSON readers for both. Enumerations are
// written as their integer values. A reader refuses the whole document, with a line naming
// the field, when it is not JSON, a field has the wrong type or a value is out of range;
// fields it does not find keep their defaults.

#include <string>
#include <string_view>
#include <vector>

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
inline constexpr int kAdvertiserCount = 10;
// "Admob", "Vungle"... as the enumeration spells them.
const char* advertiser_name(SupportedAdvertisers a);

enum class SupportedAdTypes { None = 0, Banner = 1, Interstitial = 2, Rewarded = 3 };
inline constexpr int kAdTypeCount = 4;
const char* ad_type_name(SupportedAdTypes t);  // "none", "banner", "interstitial", "rewarded"

enum class SupportedMediation { OrderMediation = 0, PercentMediation = 1 };
enum class UserConsent { Unset = 0, Accept = 1, Deny = 2 };
enum class BannerPosition { TOP = 0, BOTTOM = 1 };
enum class BannerType { Banner = 0, SmartBanner = 1 };
enum class SupportedPlatforms { Android = 0, iOS = 1, Windows = 2 };

// The platform the game runs on, as the settings know it: phones read their own fields, a
// desktop reads the Windows ones.
SupportedPlatforms running_platform();

struct AdTypeSettings {
    SupportedAdTypes adType = SupportedAdTypes::None;
    int orderAndroid = 0, orderiOS = 0, orderWindows = 0;
    int weightAndroid = 0, weightiOS = 0, weightWindows = 0;
    int percentAndroid = 0, percentiOS = 0, percentWindows = 0;

    int Order() const;
    int Weight() const;
    int Percent() const;
    void SetOrder(int v) { orderAndroid = orderiOS = orderWindows = v; }
    void SetWeight(int v) { weightAndroid = weightiOS = weightWindows = v; }
    void SetPercent(int v) { percentAndroid = percentiOS = percentWindows = v; }
};

struct MediationSettings {
    SupportedAdvertisers advertiser = SupportedAdvertisers::Admob;
    std::string advertiserName;
    AdTypeSettings bannerSettings, interstitialSettings, rewardedSettings;

    SupportedAdvertisers GetAdvertiser() const { return advertiser; }
    const AdTypeSettings& settings_for(SupportedAdTypes t) const;
};

struct AdvertiserId {
    std::string id;
    std::string displayName;
    bool notRequired = false;
};

struct PlatformSettings {
    SupportedPlatforms platform = SupportedPlatforms::Android;
    bool enabled = false;
    AdvertiserId appId, idBanner, idInterstitial, idRewarded;
    bool hasBanner = false, hasInterstitial = false, hasRewarded = false;
    bool directedForChildren = false;
};

struct AdvertiserSettings {
    SupportedAdvertisers advertiser = SupportedAdvertisers::Admob;
    bool useSDK = false;
    std::string preprocessorDirective;
    std::string sdkLink;
    std::vector<PlatformSettings> platformSettings;
};

// How the desktop test network behaves (the network behind the SDK-backed adapter).
struct TestNetworkSettings {
    float fillRate = 1;
    float loadDelay = 0.5f;
    float videoSeconds = 5;
    int seed = 1;
};

struct AdSettings {
    std::vector<MediationSettings> mediationSettings;
    std::vector<AdvertiserSettings> advertiserSettings;
    bool debugMode = false;
    bool canShowBanner = true;
    SupportedMediation bannerMediation = SupportedMediation::OrderMediation;
    SupportedMediation interstitialMediation = SupportedMediation::OrderMediation;
    SupportedMediation rewardedMediation = SupportedMediation::OrderMediation;
    std::string externalFileUrl;
    // No interstitial within this many seconds of game use after the last one (the game's
    // running clock: it goes on through pauses and menus, not while the game is away); 0: no
    // cap.
    int interstitialCapSeconds = 0;
    // No interstitial before the player has won this many levels (the levels unlocked past
    // the first); 0: from the start.
    int interstitialAfterLevelsWon = 0;
    TestNetworkSettings testNetwork;

    // The entry of `a`, or nullptr.
    const MediationSettings* GetAdvertiserSettings(SupportedAdvertisers a) const;
    // The first AdvertiserSettings of `a`, or nullptr.
    const AdvertiserSettings* advertiser_settings(SupportedAdvertisers a) const;
    std::vector<PlatformSettings> GetPlaftormSettings(SupportedAdvertisers a) const;
};

struct AdOrder {
    SupportedMediation bannerMediation = SupportedMediation::OrderMediation;
    SupportedMediation interstitialMediation = SupportedMediation::OrderMediation;
    SupportedMediation rewardedMediation = SupportedMediation::OrderMediation;
    std::vector<MediationSettings> advertisers;
};

// Each leaves `out` as it was and sets `error` (naming the field) when it refuses the text.
bool parse_ad_settings(std::string_view text, AdSettings& out, std::string& error);
bool parse_ad_order(std::string_view text, AdOrder& out, std::string& error);

}  // namespace game
