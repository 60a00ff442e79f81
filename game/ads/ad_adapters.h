#pragma once
// What the mediation sees of an ad network (`ICustomAds`), the adapters this build has, and
// the counts the headless dump shows.
//
// A network without an SDK here answers false to every availability query and ignores every
// show and hide call (`sdk_less_adapter`). The one network the shipped settings back by an
// SDK is served by `test_network_adapter`, over the desktop test network
// (platform/services/test_ad_network.h); on a phone the real SDK goes behind the same
// interface.

#include <functional>
#include <string>
#include <vector>

#include "game/ads/ad_settings.h"
#include "platform/scene/component.h"
#include "platform/services/test_ad_network.h"

namespace game {

class ICustomAds {
  public:
    virtual ~ICustomAds() = default;
    virtual void InitializeAds(UserConsent consent, UserConsent ccpaConsent,
                               const std::vector<PlatformSettings>& platforms) = 0;
    virtual bool IsRewardVideoAvailable() = 0;
    virtual void ShowRewardVideo(std::function<void(bool completed)> done) = 0;
    virtual void ShowRewardVideo(std::function<void(bool completed, std::string)> done) = 0;
    virtual bool IsInterstitialAvailable() = 0;
    virtual void ShowInterstitial(std::function<void()> done) = 0;
    virtual void ShowInterstitial(std::function<void(std::string)> done) = 0;
    virtual bool IsBannerAvailable() = 0;
    virtual void ShowBanner(BannerPosition position, BannerType type,
                            std::function<void(bool, BannerPosition, BannerType)> result) = 0;
    virtual void HideBanner() = 0;
    virtual bool BannerAlreadyUsed() = 0;
    virtual void ResetBannerUsage() = 0;
    virtual void UpdateConsent(UserConsent consent, UserConsent ccpaConsent) = 0;
    // The network's name for logs.
    virtual std::string name() const = 0;
};

// A parameterless multicast callback; raising one with no subscriber does nothing.
class AdEvent {
  public:
    int subscribe(std::function<void()> fn) {
        subscribers_.push_back({++next_, std::move(fn)});
        return next_;
    }
    void unsubscribe(int token) {
        std::erase_if(subscribers_, [token](const auto& s) { return s.first == token; });
    }
    bool has_subscribers() const { return !subscribers_.empty(); }
    void invoke() const {
        const auto copy = subscribers_;  // a subscriber may unsubscribe while it runs
        for (const auto& s : copy)
            s.second();
    }
    void clear() { subscribers_.clear(); }

  private:
    std::vector<std::pair<int, std::function<void()>>> subscribers_;
    int next_ = 0;
};

// Requests made, custom interstitials raised, and per network and type: shows (the request
// handed to that network), fills (its ad reached the screen) and rewards (videos watched to
// the end).
struct AdStats {
    struct Cell {
        int shows = 0, fills = 0, rewards = 0;
    };
    int requests[kAdTypeCount] = {};
    int custom_interstitials = 0;
    int deferred = 0;     // interstitials and videos held back while a level was in play
    int capped = 0;       // interstitials skipped by the frequency cap
    int before_wins = 0;  // interstitials skipped before the player had won enough levels
    int banner_hides = 0;
    Cell cells[kAdvertiserCount][kAdTypeCount] = {};
    // Each interstitial that went up (a network's or the makers' own): when, in seconds of
    // game use, and how many levels the player had won by then.
    struct Shown {
        double at = 0;
        int levels_won = 0;
    };
    std::vector<Shown> interstitials_shown;

    Cell& at(SupportedAdvertisers a, SupportedAdTypes t) {
        return cells[static_cast<int>(a)][static_cast<int>(t)];
    }
};
AdStats& ad_stats();

class sdk_less_adapter : public engine::Component, public ICustomAds {
  public:
    SupportedAdvertisers network = SupportedAdvertisers::Admob;
    UserConsent consent = UserConsent::Unset, ccpa = UserConsent::Unset;

    static void reflect(engine::Reflect<sdk_less_adapter>&) {}

    void InitializeAds(UserConsent c, UserConsent cc,
                       const std::vector<PlatformSettings>&) override {
        UpdateConsent(c, cc);
    }
    bool IsRewardVideoAvailable() override { return false; }
    void ShowRewardVideo(std::function<void(bool)>) override {}
    void ShowRewardVideo(std::function<void(bool, std::string)>) override {}
    bool IsInterstitialAvailable() override { return false; }
    void ShowInterstitial(std::function<void()>) override {}
    void ShowInterstitial(std::function<void(std::string)>) override {}
    bool IsBannerAvailable() override { return false; }
    void ShowBanner(BannerPosition, BannerType,
                    std::function<void(bool, BannerPosition, BannerType)>) override {}
    void HideBanner() override {}
    bool BannerAlreadyUsed() override { return false; }
    void ResetBannerUsage() override {}
    void UpdateConsent(UserConsent c, UserConsent cc) override {
        consent = c;
        ccpa = cc;
    }
    std::string name() const override { return advertiser_name(network); }
};

class test_network_adapter : public engine::Component, public ICustomAds {
  public:
    SupportedAdvertisers network = SupportedAdvertisers::Unity;
    TestNetworkSettings settings;

    static void reflect(engine::Reflect<test_network_adapter>&) {}

    void InitializeAds(UserConsent consent, UserConsent ccpaConsent,
                       const std::vector<PlatformSettings>& platforms) override;
    bool IsRewardVideoAvailable() override;
    void ShowRewardVideo(std::function<void(bool)> done) override;
    void ShowRewardVideo(std::function<void(bool, std::string)> done) override;
    bool IsInterstitialAvailable() override;
    void ShowInterstitial(std::function<void()> done) override;
    void ShowInterstitial(std::function<void(std::string)> done) override;
    bool IsBannerAvailable() override;
    void ShowBanner(BannerPosition position, BannerType type,
                    std::function<void(bool, BannerPosition, BannerType)> result) override;
    void HideBanner() override;
    bool BannerAlreadyUsed() override { return banner_used_; }
    void ResetBannerUsage() override { banner_used_ = false; }
    void UpdateConsent(UserConsent consent, UserConsent ccpaConsent) override;
    std::string name() const override { return advertiser_name(network); }

    void on_destroy() override;

  private:
    engine::TestAdNetwork* sdk() const;
    void make_placements(const std::vector<PlatformSettings>& platforms);
    void count_impression(const char* kind);

    bool initialized_ = false;
    bool banner_used_ = false;
    engine::TestAdId interstitial_ = 0, rewarded_ = 0, banner_ = 0;
    std::function<void()> interstitial_done_;
    std::function<void(bool, std::string)> video_done_;
    bool video_paid_ = false;
    std::function<void(bool, BannerPosition, BannerType)> banner_result_;
    BannerPosition banner_position_ = BannerPosition::BOTTOM;
    BannerType banner_type_ = BannerType::SmartBanner;
    bool banner_wanted_ = false;
};

// The adapter component for `network`, added to `go`: the test network's for the network
// the settings back by an SDK on this desktop, the SDK-less one otherwise.
ICustomAds* add_adapter(engine::GameObject& go, SupportedAdvertisers network,
                        const TestNetworkSettings& settings);

void register_ad_adapter_types();

}  // namespace game
