#pragma once
// The ad mediation: one adapter per enabled network, the per-type lists sorted by order or
// by weight, the pick for each request, consent stored and forwarded, banner retries, the
// custom-interstitial event when no network has an interstitial ready while online, and
// the external order file. It sits on the object "MobieAdsScripts", which survives scene
// loads, with all its adapters.
//
// Beyond the networks' own rules: an interstitial or video asked for while a level is in
// play (HUD mode 0) waits for the next pause or end screen; the settings may hold
// interstitials back until the player has won a number of levels and keep them to one per N
// seconds of game use; the game's sound is held while a full-screen ad is up and comes back
// as it was when it closes.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/ads/ad_adapters.h"
#include "game/ads/ad_settings.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

struct Advertiser {
    ICustomAds* advertiserScript = nullptr;
    SupportedAdvertisers advertiser = SupportedAdvertisers::Admob;
    MediationSettings mediationSettings;
    std::vector<PlatformSettings> platformSettings;
};

class Advertisements : public engine::Component {
  public:
    using AdList = std::vector<Advertiser*>;
    using Done = std::function<void()>;
    using DoneFrom = std::function<void(std::string)>;
    using VideoDone = std::function<void(bool)>;
    using VideoDoneFrom = std::function<void(bool, std::string)>;

    // Found or made on first use: an object "MobieAdsScripts" that survives scene loads.
    static Advertisements* Instance();

    static inline bool initialized = false;
    static inline AdEvent On_Show_Custom_Interstitial;

    // ---- what tests and tools put in place of the outside world ----
    // The settings asset's text; empty: content/settings/AdSettingsData.json.
    static inline std::string settings_text;
    // Makes a network's adapter on the ads object; empty: the game's own (add_adapter).
    static inline std::function<ICustomAds*(engine::GameObject&, SupportedAdvertisers,
                                            const TestNetworkSettings&)>
        adapter_maker;
    // Downloads the order file; `done(ok, body, why)`. Empty: the game's HTTP client.
    using FetchDone = std::function<void(bool ok, const std::string& body, const std::string&)>;
    static inline std::function<void(const std::string& url, FetchDone done)> fetch;
    // The order file's address given on the command line (--order-url), in place of the
    // settings' one. Only such an address may be plain http (to 127.0.0.1); the settings'
    // address, and every redirect, must be https.
    static inline std::string order_url_given;

    // ---- the mediation's operations ----
    void Initialize();
    void SetUserConsent(bool accept);
    void SetCCPAConsent(bool accept);
    bool UserConsentWasSet() const;
    UserConsent GetConsent(std::string_view key) const;
    void UpdateUserConsent();

    void ShowInterstitial(Done done = nullptr);
    void ShowInterstitial(DoneFrom done);
    void ShowInterstitial(SupportedAdvertisers network, Done done = nullptr);
    void ShowOnlySelectedAdvertiserAd(SupportedAdvertisers network, bool can_show_custom_inst,
                                      Done done = nullptr);
    bool IsSelectedAdvertiserAdAvailable(SupportedAdvertisers network);
    void ShowCustomInterstitial() { show_custom_inst(); }
    static void show_custom_inst();

    void ShowRewardedVideo(VideoDone done);
    void ShowRewardedVideo(VideoDoneFrom done);
    void ShowRewardedVideo(SupportedAdvertisers network, VideoDone done);

    void ShowBanner(BannerPosition position, BannerType type);
    void ShowBanner(SupportedAdvertisers network, BannerPosition position, BannerType type);
    void HideBanner();

    bool IsInterstitialAvailable() const;
    bool IsRewardVideoAvailable() const;
    bool IsBannerAvailable() const;
    bool IsBannerOnScreen() const { return isBannerOnScreen; }
    bool IsCallSentForBanner() const { return callSentForBanner; }

    const std::vector<Advertiser>& GetAllAdvertisers() const { return allAdvertisers; }
    const AdList& GetBannerAdvertisers() const { return bannerAdvertisers; }
    const AdList& GetInterstitialAdvertisers() const { return interstitialAdvertisers; }
    const AdList& GetRewardedAdvertisers() const { return rewardedAdvertisers; }

    void UpdateSettings(const AdOrder& order);
    // The order file's text as downloaded: applied, or refused with a logged line.
    void apply_order_text(std::string_view text);
    static bool is_internet_avail();

    // The picks over a list (P1, P2); nullptr when none is ready.
    ICustomAds* UseOrder(const AdList& list, SupportedAdTypes type) const;
    ICustomAds* UsePercent(const AdList& list, SupportedAdTypes type);

    // The last lines of the on-screen debug log, oldest first.
    std::vector<std::string> debug_lines() const;
    const AdSettings& settings() const { return adSettings; }
    // A request held back while a level was in play.
    bool has_waiting_request() const { return waiting_.has_value(); }

    void update() override;
    static void reflect(engine::Reflect<Advertisements>& r);

    bool isBannerOnScreen = false;
    bool callSentForBanner = false;
    bool hideBanners = false;
    bool debug = false;
    bool canShowAdNetworkBanner = true;
    SupportedMediation bannerMediation = SupportedMediation::OrderMediation;
    SupportedMediation interstitialMediation = SupportedMediation::OrderMediation;
    SupportedMediation rewardedMediation = SupportedMediation::OrderMediation;

  private:
    struct Waiting {
        SupportedAdTypes type = SupportedAdTypes::Interstitial;
        std::optional<SupportedAdvertisers> network;
        Done done;
        VideoDoneFrom video_done;
    };

    bool load_settings();
    void ApplySettings();
    void LoadFile();
    ICustomAds* pick(const AdList& list, SupportedMediation mediation, SupportedAdTypes type);
    static bool ready(Advertiser& a, SupportedAdTypes type);
    Advertiser* entry(const AdList& list, SupportedAdvertisers network) const;
    // The network's interstitial entry when it has an interstitial ready, else nullptr.
    Advertiser* ready_interstitial(SupportedAdvertisers network) const;
    void show_interstitial_from(ICustomAds* ad, Done done);
    void show_video_from(ICustomAds* ad, VideoDoneFrom done);
    void LoadBanner(BannerPosition position, BannerType type, bool specific,
                    SupportedAdvertisers network);
    void load_any_banner(BannerPosition position, BannerType type);
    void BannerDisplayedResult(bool ok, BannerPosition position, BannerType type,
                               SupportedAdvertisers from);
    // True (and the request kept for later) while a level is in play.
    bool hold_while_playing(Waiting w);
    bool level_in_play() const;
    // True (the request dropped, with a line) before the player's first wins or too soon
    // after the last interstitial.
    bool held_back();
    static int levels_won();
    // An interstitial goes up now: the cap counts from here.
    void interstitial_up();
    // Seconds of game use, over this run and the earlier ones the preference store counted.
    double game_use_now();
    // Keeps the game-use clock in the store while the cap still runs (every few seconds).
    void keep_game_use();
    void hold_sound();
    void release_sound();
    void log_debug(const std::string& line, const std::string& on_screen = {});
    void show_overlay_line(const std::string& line);

    std::vector<Advertiser> allAdvertisers;
    AdList bannerAdvertisers, interstitialAdvertisers, rewardedAdvertisers;
    AdSettings adSettings;

    std::optional<Waiting> waiting_;
    double last_interstitial_ = -1;  // game-use time of the last interstitial; -1: none yet
    // The store's game use minus this run's clock when first read; `use_read_` once read.
    double use_offset_ = 0;
    bool use_read_ = false;
    double use_saved_ = -1;  // the game use last written to the store
    int sound_holds_ = 0;
    bool sound_was_paused_ = false;
    engine::ObjectRef overlay_;
    std::array<std::string, 8> overlay_lines_;
    std::size_t overlay_next_ = 0;
};

}  // namespace game
