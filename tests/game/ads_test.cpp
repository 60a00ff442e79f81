// The ad layer: the mediation's lists and picks, consent, the custom-interstitial event,
// banner retries, the order file, the rewarded offer, the hold while a level is in play,
// the wait for the first win and the cap, the sound, the test network's screens and the
// audience-network placements.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "game/ads/ad_dump.h"
#include "game/ads/advertisements.h"
#include "game/ads/banner_manager.h"
#include "game/ads/fb_placements.h"
#include "game/ads/reward_video_interface.h"
#include "game/ads/screen_ads.h"
#include "game/promotion/get_data_from_server.h"
#include "game/promotion/more_games.h"
#include "game_fixture.h"
#include "platform/audio/audio_system.h"
#include "platform/input/input_system.h"
#include "platform/net/http.h"
#include "platform/services/analytics.h"
#include "platform/services/test_ad_network.h"
#include "platform/ui/rect_transform.h"
#include "tests/net/local_server.h"

namespace gametest {
namespace {

using game::Advertisements;
using game::BannerPosition;
using game::BannerType;
using game::SupportedAdTypes;
using game::SupportedAdvertisers;
using game::UserConsent;
using A = SupportedAdvertisers;

// A network whose readiness and answers the test sets; it counts what it is asked.
class fake_network : public engine::Component, public game::ICustomAds {
  public:
    SupportedAdvertisers network = A::Admob;
    bool banner = true, interstitial = true, video = true;
    // The answer ShowBanner passes to its callback when it answers at once.
    bool banner_fills = true;
    // When set, ShowBanner keeps the callback in `pending` and the test answers it by hand, which
    // imitates a load that takes time.
    bool answer_banner_later = false;
    int banner_asks = 0, interstitial_shows = 0, video_shows = 0, consent_updates = 0;
    UserConsent consent = UserConsent::Unset, ccpa = UserConsent::Unset;
    std::function<void(bool, BannerPosition, BannerType)> pending;
    bool used = false;

    // Stores the consent it was started with but leaves consent_updates alone, so that counter
    // sees only later changes.
    void InitializeAds(UserConsent c, UserConsent cc,
                       const std::vector<game::PlatformSettings>&) override {
        consent = c;
        ccpa = cc;
    }
    bool IsRewardVideoAvailable() override { return video; }
    // Both overloads report a video watched to the end, within the call and whatever `video` says;
    // that flag only affects availability.
    void ShowRewardVideo(std::function<void(bool)> done) override {
        ++video_shows;
        if (done) done(true);
    }
    void ShowRewardVideo(std::function<void(bool, std::string)> done) override {
        ++video_shows;
        if (done) done(true, name());
    }
    bool IsInterstitialAvailable() override { return interstitial; }
    void ShowInterstitial(std::function<void()> done) override {
        ++interstitial_shows;
        if (done) done();
    }
    void ShowInterstitial(std::function<void(std::string)> done) override {
        ++interstitial_shows;
        if (done) done(name());
    }
    bool IsBannerAvailable() override { return banner; }
    void ShowBanner(BannerPosition p, BannerType t,
                    std::function<void(bool, BannerPosition, BannerType)> r) override {
        used = true;
        ++banner_asks;
        // The ask is counted either way. Only one callback is kept, so a second ask before the
        // answer replaces the first.
        if (answer_banner_later) {
            pending = std::move(r);
        } else {
            r(banner_fills, p, t);
        }
    }
    // Deliberately leaves `pending` in place: a late answer can still arrive after a hide, which
    // the retry test depends on.
    void HideBanner() override {}
    bool BannerAlreadyUsed() override { return used; }
    void ResetBannerUsage() override { used = false; }
    void UpdateConsent(UserConsent c, UserConsent cc) override {
        ++consent_updates;
        consent = c;
        ccpa = cc;
    }
    std::string name() const override { return game::advertiser_name(network); }
};

// One network's value for each ad type. A 0 keeps the network out of that type's list, though it
// still gets an adapter.
struct Net {
    SupportedAdvertisers network;
    int banner, interstitial, rewarded;  // order or weight, as the mediation reads it
};

// Writes the same value as order and as weight for every platform, so a test gives the same result
// wherever it runs and in either mediation mode.
json type_settings(int type, int value) {
    return {{"adType", type},        {"orderAndroid", value},  {"orderiOS", value},
            {"orderWindows", value}, {"weightAndroid", value}, {"weightiOS", value},
            {"weightWindows", value}};
}

// A settings asset with these networks, every one with an adapter.
std::string settings_for(const std::vector<Net>& nets, int mediation = 0, int cap = 0,
                         std::string url = "") {
    json m = json::array(), a = json::array();
    for (const Net& n : nets) {
        // The settings name networks by their enumeration number, for example 7 for Unity and 0
        // for Admob.
        const int id = static_cast<int>(n.network);
        m.push_back({{"advertiser", id},
                     {"bannerSettings", type_settings(1, n.banner)},
                     {"interstitialSettings", type_settings(2, n.interstitial)},
                     {"rewardedSettings", type_settings(3, n.rewarded)}});
        a.push_back({{"advertiser", id}, {"useSDK", true}});
    }
    // One mediation value serves all three ad types: 0 sorts by order with the lowest first, 1
    // sorts by weight with the highest first.
    return json{{"mediationSettings", m},         {"advertiserSettings", a},
                {"bannerMediation", mediation},   {"interstitialMediation", mediation},
                {"rewardedMediation", mediation}, {"interstitialCapSeconds", cap},
                {"externalFileUrl", url}}
        .dump();
}

// The shipped settings asset with its wait for the first wins and its cap as given.
std::string shipped_settings(int after_levels_won, int cap_seconds) {
    std::ifstream in(shipped_content_dir() + "/settings/AdSettingsData.json");
    json s = json::parse(in);
    s["interstitialAfterLevelsWon"] = after_levels_won;
    s["interstitialCapSeconds"] = cap_seconds;
    return s.dump();
}

// Reduces a list to its network ids, so that one comparison checks both the members and their
// order.
std::vector<SupportedAdvertisers> networks_of(const Advertisements::AdList& list) {
    std::vector<SupportedAdvertisers> out;
    for (const game::Advertiser* a : list)
        out.push_back(a->advertiser);
    return out;
}

class AdsTest : public ShippedScenesTest {
  protected:
    void SetUp() override {
        ShippedScenesTest::SetUp();
        engine::register_types<fake_network>();
        engine::net::Http::instance().set_online(true);
    }
    void TearDown() override {
        Advertisements::settings_text.clear();
        Advertisements::adapter_maker = nullptr;
        Advertisements::fetch = nullptr;
        Advertisements::order_url_given.clear();
        Advertisements::On_Show_Custom_Interstitial.clear();
        engine::net::Http::instance().set_online(true);
        ShippedScenesTest::TearDown();
    }
    // The mediation over fake networks (or, with `fakes` false, the game's own adapters).
    Advertisements* start(const std::string& settings, bool fakes = true) {
        Advertisements::settings_text = settings;
        if (fakes) {
            Advertisements::adapter_maker = [this](engine::GameObject& go, SupportedAdvertisers n,
                                                   const game::TestNetworkSettings&) {
                auto* f = go.add_component<fake_network>();
                f->network = n;
                fakes_[n] = f;
                return f;
            };
        }
        Advertisements* ads = Advertisements::Instance();
        ads->Initialize();
        return ads;
    }
    fake_network* fake(SupportedAdvertisers n) { return fakes_.at(n); }
    void tap(const std::string& path) {
        ASSERT_TRUE(systems->input().script().tap_object(path)) << path;
        frames(3);
    }
    // Closes the full-screen test ad on screen by a click on its close button.
    void close_ad() {
        engine::GameObject* b = engine::TestAdNetwork::existing()->open_close_button();
        ASSERT_NE(b, nullptr);
        tap(b->path());
    }
    bool ad_up() {
        auto* n = engine::TestAdNetwork::existing();
        return n && n->open_close_button() != nullptr;
    }

    std::map<SupportedAdvertisers, fake_network*> fakes_;
};

// ---- the lists and the picks --------------------------------------------------------------

TEST_F(AdsTest, OrderOrWeightZeroKeepsANetworkOutOfThatTypeAndOutOfNamedFallbacks) {
    struct Case {
        int mediation;
        std::vector<SupportedAdvertisers> banners, interstitials;
    };
    // Admob and Unity tie on banners: the enumeration order breaks the tie either way.
    const std::vector<Net> nets = {
        {A::Admob, 2, 0, 1}, {A::Chartboost, 0, 3, 1}, {A::Unity, 2, 1, 0}};
    // Interstitial values are Chartboost 3, Unity 1 and Admob 0. As orders the lowest comes first,
    // so Unity leads; as weights the highest does, so Chartboost leads. Admob is in neither list.
    for (const Case& c : {Case{0, {A::Admob, A::Unity}, {A::Unity, A::Chartboost}},
                          Case{1, {A::Admob, A::Unity}, {A::Chartboost, A::Unity}}}) {
        SCOPED_TRACE(c.mediation);
        // Both the static flag and the object have to go before start() can build the mediation
        // again. On the first pass Instance() supplies the object that is then destroyed at once.
        Advertisements::initialized = false;
        world->destroy_immediate(Advertisements::Instance()->game_object());
        Advertisements* ads = start(settings_for(nets, c.mediation));
        EXPECT_EQ(networks_of(ads->GetBannerAdvertisers()), c.banners);
        EXPECT_EQ(networks_of(ads->GetInterstitialAdvertisers()), c.interstitials);
        // Admob and Chartboost tie at 1, so the enumeration order decides; Unity has 0 for
        // rewarded videos and is left out.
        EXPECT_EQ(networks_of(ads->GetRewardedAdvertisers()),
                  (std::vector<SupportedAdvertisers>{A::Admob, A::Chartboost}));
        // A request naming Admob for an interstitial is served by the others, never by it.
        fake(A::Chartboost)->interstitial = false;
        // Admob reports itself ready, so only its 0 in the settings keeps it from being asked.
        // Chartboost is not ready, which leaves Unity as the one network able to serve.
        ads->ShowInterstitial(A::Admob);
        EXPECT_EQ(fake(A::Admob)->interstitial_shows, 0);
        EXPECT_EQ(fake(A::Unity)->interstitial_shows, 1);
        // Naming Unity does not get round its 0 for rewarded videos, even though its adapter has a
        // video ready.
        ads->ShowRewardedVideo(A::Unity, nullptr);
        EXPECT_EQ(fake(A::Unity)->video_shows, 0);
    }
}

TEST_F(AdsTest, WeightedPicksFollowTheWeightsAndRenormaliseOverTheReadyOnes) {
    Advertisements* ads = start(
        settings_for({{A::Admob, 0, 50, 0}, {A::Chartboost, 0, 30, 0}, {A::Unity, 0, 20, 0}}, 1));
    struct Case {
        bool chartboost_ready;
        std::array<double, 3> shares;  // Admob, Chartboost, Unity
    };
    // The weights add up to 100. Without Chartboost they are shared over the remaining 70: 50 / 70
    // = 0.714 for Admob and 20 / 70 = 0.286 for Unity.
    for (const Case& c : {Case{true, {0.5, 0.3, 0.2}}, Case{false, {50.0 / 70, 0, 20.0 / 70}}}) {
        fake(A::Chartboost)->interstitial = c.chartboost_ready;
        // A fixed seed makes each run draw the same numbers. With 10000 picks the standard error
        // is at most 0.005, so the tolerance of 0.02 leaves room without hiding a wrong share.
        world->random().seed(11);
        std::map<game::ICustomAds*, int> picks;
        constexpr int kPicks = 10000;
        for (int i = 0; i < kPicks; ++i)
            ++picks[ads->UsePercent(ads->GetInterstitialAdvertisers(),
                                    SupportedAdTypes::Interstitial)];
        // The share of a network that is not ready must go to the others; if it were lost, some
        // picks would come back null.
        EXPECT_EQ(picks.count(nullptr), 0u);
        const std::array<SupportedAdvertisers, 3> order = {A::Admob, A::Chartboost, A::Unity};
        for (std::size_t k = 0; k < order.size(); ++k) {
            // A network that was never picked has no entry, and the subscript then gives 0, which
            // is the share expected of Chartboost in the second case.
            EXPECT_NEAR(picks[fake(order[k])] / double(kPicks), c.shares[k], 0.02)
                << game::advertiser_name(order[k]) << " ready " << c.chartboost_ready;
        }
    }
    // Nothing ready: nothing picked.
    for (auto n : {A::Admob, A::Chartboost, A::Unity})
        fake(n)->interstitial = false;
    EXPECT_EQ(ads->UsePercent(ads->GetInterstitialAdvertisers(), SupportedAdTypes::Interstitial),
              nullptr);
}

TEST_F(AdsTest, ConsentIsStoredFirstAndReachesEveryAdapter) {
    // Vungle has 0 for every type, so it is in no list, but it has an adapter and must hear of
    // consent like the others.
    const std::vector<Net> nets = {{A::Admob, 1, 1, 1}, {A::Vungle, 0, 0, 0}, {A::Unity, 1, 1, 1}};
    Advertisements* ads = Advertisements::Instance();
    ads->SetUserConsent(false);  // before initialisation: only written
    // 2 is the stored form of a denial; the adapters below receive it as UserConsent::Deny.
    EXPECT_EQ(prefs().get_int("UserConsent"), 2);
    ads = start(settings_for(nets));
    // The denial reached the adapters when they were initialised, so this is the one update each
    // of them counts. It carries both values, and the earlier denial must survive it.
    ads->SetCCPAConsent(true);
    for (auto n : {A::Admob, A::Vungle, A::Unity}) {
        EXPECT_EQ(fake(n)->consent, UserConsent::Deny) << game::advertiser_name(n);
        EXPECT_EQ(fake(n)->ccpa, UserConsent::Accept) << game::advertiser_name(n);
        EXPECT_EQ(fake(n)->consent_updates, 1);
    }
}

// ---- interstitials ------------------------------------------------------------------------

TEST_F(AdsTest, TheCustomInterstitialComesOnlyWhenNothingIsReadyAndTheDeviceIsOnline) {
    struct Case {
        bool online, ready;
        int custom, shows, callbacks;
    };
    // A ready network shows its ad online or offline, and only that ad runs the callback. With
    // nothing ready, the event fires online and nothing at all happens offline.
    for (const Case& c : {Case{true, false, 1, 0, 0}, Case{false, false, 0, 0, 0},
                          Case{true, true, 0, 1, 1}, Case{false, true, 0, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.online) + std::to_string(c.ready));
        Advertisements::initialized = false;
        world->destroy_immediate(Advertisements::Instance()->game_object());
        Advertisements* ads = start(settings_for({{A::Unity, 1, 1, 1}}));
        fake(A::Unity)->interstitial = c.ready;
        engine::net::Http::instance().set_online(c.online);
        int custom = 0, callbacks = 0;
        // The event is static and the handler refers to locals of this pass, so it is unsubscribed
        // before they go out of scope.
        const int token = Advertisements::On_Show_Custom_Interstitial.subscribe([&] { ++custom; });
        ads->ShowInterstitial([&] { ++callbacks; });
        Advertisements::On_Show_Custom_Interstitial.unsubscribe(token);
        EXPECT_EQ(custom, c.custom);
        EXPECT_EQ(fake(A::Unity)->interstitial_shows, c.shows);
        EXPECT_EQ(callbacks, c.callbacks);
    }
}

// ---- banners ------------------------------------------------------------------------------

TEST_F(AdsTest, AFailedBannerTriesTheNextNetworkOnceAndAHideStopsTheRetries) {
    // Orders 1 and 2 put Admob ahead of Unity, so Admob is asked first in each request below.
    Advertisements* ads = start(settings_for({{A::Admob, 1, 0, 0}, {A::Unity, 2, 0, 0}}));
    // The first fails, the second is asked once and shows.
    fake(A::Admob)->banner_fills = false;
    // The fakes answer inside the call, so the failure and the move to Unity are both over when it
    // returns.
    ads->ShowBanner(BannerPosition::BOTTOM, BannerType::SmartBanner);
    EXPECT_EQ(fake(A::Admob)->banner_asks, 1);
    EXPECT_EQ(fake(A::Unity)->banner_asks, 1);
    EXPECT_TRUE(ads->IsBannerOnScreen());
    // Every one fails: one attempt each, then nothing until the next request.
    fake(A::Unity)->banner_fills = false;
    // A new request starts from the top of the list again: Admob is asked a second time although
    // it failed in the last one.
    ads->ShowBanner(BannerPosition::BOTTOM, BannerType::SmartBanner);
    EXPECT_EQ(fake(A::Admob)->banner_asks, 2);
    EXPECT_EQ(fake(A::Unity)->banner_asks, 2);
    // Gives any retry put off to a later frame time to show itself; the total has to stay at 2 + 2
    // = 4.
    frames(5);
    EXPECT_EQ(fake(A::Admob)->banner_asks + fake(A::Unity)->banner_asks, 4);
    // A hide while a load is pending: its failure starts no further attempt.
    fake(A::Admob)->answer_banner_later = true;
    ads->ShowBanner(BannerPosition::BOTTOM, BannerType::SmartBanner);
    ads->HideBanner();
    // The load now fails after the hide. Without the hide this answer would have sent the request
    // on to Unity, raising its count to 3.
    fake(A::Admob)->pending(false, BannerPosition::BOTTOM, BannerType::SmartBanner);
    EXPECT_EQ(fake(A::Unity)->banner_asks, 2);
    EXPECT_FALSE(ads->IsBannerOnScreen());
    EXPECT_EQ(engine::Log::count("Stop Loading Banners"), 1u);
}

TEST_F(AdsTest, TheBannerFrontEndShowsTheCustomBannerUntilANetworkBannerIsUp) {
    Advertisements* ads = start(settings_for({{A::Unity, 1, 0, 0}}));
    // Holding back the answer keeps the network banner off the screen, so the custom one has to
    // stand in.
    fake(A::Unity)->answer_banner_later = true;
    game::BannerManager* bm = game::BannerManager::Instance();
    int on = 0, off = 0;
    game::BannerManager::On_Show_Custom_Banner.subscribe([&] { ++on; });
    game::BannerManager::On_Hide_Custom_Banner.subscribe([&] { ++off; });
    // Each request shows the custom banner again and leaves a watch of its own, hence two of each
    // after the frames below.
    bm->Show_Banner();
    bm->Show_Banner();
    frames(3);
    EXPECT_EQ(on, 2);
    EXPECT_EQ(bm->watches(), 2);
    // The second ask replaced the first callback, so there is one answer to give. Both watches see
    // the banner come up, and each ends with a hide event.
    fake(A::Unity)->pending(true, BannerPosition::BOTTOM, BannerType::SmartBanner);
    frames(2);
    EXPECT_EQ(bm->watches(), 0);
    EXPECT_EQ(off, 2);
    // With the network banner up, a request changes nothing.
    bm->Show_Banner();
    EXPECT_EQ(on, 2);
    EXPECT_TRUE(ads->IsBannerOnScreen());
    // TearDown clears only the custom-interstitial event. These two are static as well, and their
    // handlers refer to this test's counters.
    game::BannerManager::On_Show_Custom_Banner.clear();
    game::BannerManager::On_Hide_Custom_Banner.clear();
}

// ---- the order file -----------------------------------------------------------------------

// An order file that puts Unity (7) before Admob (0) for interstitials.
std::string unity_first_order_file() {
    return json{{"interstitialMediation", 0},
                {"advertisers",
                 {{{"advertiser", 0}, {"interstitialSettings", type_settings(2, 5)}},
                  {{"advertiser", 7}, {"interstitialSettings", type_settings(2, 1)}}}}}
        .dump();
}

TEST_F(AdsTest, TheOrderFileIsAppliedOrLeavesTheSettingsOrderWithALine) {
    // `line` is a piece of the log text the case must leave behind; `interstitials` is the order
    // expected afterwards.
    struct Case {
        const char* name;
        bool fetched;
        std::string body;
        std::vector<SupportedAdvertisers> interstitials;
        const char* line;
    };
    const std::string applied = unity_first_order_file();
    // The settings order Admob 1 and Unity 2, so Admob in front means the file changed nothing.
    // The refused files fail in different places: the download, the syntax, the type of a value or
    // list, the range of a network number, and the type of the whole document.
    const std::vector<Case> cases = {
        {"applied", true, applied, {A::Unity, A::Admob}, "order file interstitial mediation"},
        {"missing", false, "", {A::Admob, A::Unity}, "order file not loaded"},
        {"not JSON", true, "{\"advertisers\": [", {A::Admob, A::Unity}, "not JSON"},
        {"order as text",
         true,
         R"({"advertisers": [{"advertiser": 0, "interstitialSettings":
            {"orderWindows": "first"}}]})",
         {A::Admob, A::Unity},
         "orderWindows: not a whole"},
        {"list as object",
         true,
         R"({"advertisers": {"advertiser": 0}})",
         {A::Admob, A::Unity},
         "advertisers: not a list"},
        {"unknown network",
         true,
         R"({"advertisers": [{"advertiser": 12}]})",
         {A::Admob, A::Unity},
         "advertiser: out of range"},
        {"a list", true, "[1, 2]", {A::Admob, A::Unity}, "not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Log::clear();
        Advertisements::initialized = false;
        world->destroy_immediate(Advertisements::Instance()->game_object());
        std::string asked;
        // Replaces the download and answers within the call, so the lists can be checked straight
        // after start() without stepping a frame.
        Advertisements::fetch = [&](const std::string& url, Advertisements::FetchDone done) {
            asked = url;
            done(c.fetched, c.body, c.fetched ? "" : "HTTP 404");
        };
        // The address is never contacted, because the fetch above takes it; the test only checks
        // that it arrives unchanged.
        Advertisements* ads = start(settings_for({{A::Admob, 1, 1, 1}, {A::Unity, 2, 2, 2}}, 0, 0,
                                                 "http://127.0.0.1:1/order.json"));
        EXPECT_EQ(asked, "http://127.0.0.1:1/order.json");
        EXPECT_EQ(networks_of(ads->GetInterstitialAdvertisers()), c.interstitials);
        EXPECT_TRUE(engine::Log::contains(c.line)) << engine::Log::last(1).front();
    }
}

// The same file through the game's own HTTP client from a server of the test's own: what
// does not come whole, in time and small leaves the settings' order, and no frame waits.
TEST_F(AdsTest, TheOrderFileFromAServerIsAppliedOrRefusedWithoutHoldingAFrame) {
    test_net::LocalServer server;
    const std::string good = unity_first_order_file();
    server.routes().Get("/order.json", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(good, "application/json");
    });
    server.routes().Get("/huge.json", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(20u << 20, ' ') + good, "application/json");
    });
    server.routes().Get("/loop.json", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/loop.json");
    });
    server.routes().Get("/garbage.json", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content("\xff\xfe<html>", "text/html");
    });
    // Redirects: within the address given on the command line, and to another host.
    server.routes().Get("/moved.json", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/order.json");
    });
    server.routes().Get("/away.json", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("http://localhost:" + std::to_string(server.port()) + "/order.json");
    });
    server.start();
    struct Case {
        const char* path;
        std::vector<SupportedAdvertisers> interstitials;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"/order.json", {A::Unity, A::Admob}, "order file interstitial mediation"},
        {"/missing.json", {A::Admob, A::Unity}, "order file not loaded"},
        {"/huge.json", {A::Admob, A::Unity}, "order file not loaded"},
        {"/loop.json", {A::Admob, A::Unity}, "order file not loaded"},
        {"/garbage.json", {A::Admob, A::Unity}, "order file refused"},
        {"/moved.json", {A::Unity, A::Admob}, "order file interstitial mediation"},
        {"/away.json", {A::Admob, A::Unity}, "order file not loaded (redirect refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        engine::Log::clear();
        Advertisements::initialized = false;
        world->destroy_immediate(Advertisements::Instance()->game_object());
        // As --order-url gives it: the only way to plain http on 127.0.0.1.
        Advertisements::order_url_given = server.url(c.path);
        Advertisements* ads = start(settings_for({{A::Admob, 1, 1, 1}, {A::Unity, 2, 2, 2}}));
        auto slowest = std::chrono::steady_clock::duration::zero();
        for (int f = 0; f < 2000 && !engine::Log::contains("order file"); ++f) {
            const auto before = std::chrono::steady_clock::now();
            frames(1);
            slowest = std::max(slowest, std::chrono::steady_clock::now() - before);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(engine::Log::contains(c.line)) << engine::Log::last(1).front();
        EXPECT_EQ(networks_of(ads->GetInterstitialAdvertisers()), c.interstitials);
        // Generous for a loaded machine; a blocking download would take the whole transfer.
        EXPECT_LT(slowest, std::chrono::milliseconds(250));
    }
}

// The settings' address is held to https: the same server named there, not on the command
// line, is never asked.
TEST_F(AdsTest, TheSettingsOrderAddressMustBeHttps) {
    test_net::LocalServer server;
    std::atomic<int> asked{0};
    server.routes().Get("/order.json", [&](const httplib::Request&, httplib::Response& res) {
        ++asked;
        res.set_content(unity_first_order_file(), "application/json");
    });
    server.start();
    engine::Log::clear();
    Advertisements* ads = start(
        settings_for({{A::Admob, 1, 1, 1}, {A::Unity, 2, 2, 2}}, 0, 0, server.url("/order.json")));
    for (int f = 0; f < 200 && !engine::Log::contains("order file"); ++f)
        frames(1);
    EXPECT_TRUE(engine::Log::contains("order file not loaded (address refused (plain http))"))
        << engine::Log::last(1).front();
    EXPECT_EQ(asked.load(), 0);
    EXPECT_EQ(networks_of(ads->GetInterstitialAdvertisers()), (std::vector{A::Admob, A::Unity}));
}

// ---- the rewarded offer -------------------------------------------------------------------

class RewardOffer : public AdsTest {
  protected:
    void SetUp() override {
        AdsTest::SetUp();
        // Object 2 is the button and also carries the reward component, so a click calls
        // double_coins_pressed on the object itself. With is_double_coins off, the reward is the
        // fixed 25 coins. Object 3 is the panel to enable and starts inactive.
        add_scene(
            "offer",
            json::array({
                {{"id", 1},
                 {"name", "Canvas"},
                 {"components", {{{"type", "UiCanvas"}}}},
                 {"children",
                  {
                      {{"id", 2},
                       {"name", "Offer"},
                       {"components",
                        {{{"type", "RectTransform"}, {"size", {200, 80}}},
                         {{"type", "Image"}},
                         {{"type", "Button"},
                          {"on_click", {{"target", ref(2)}, {"method", "double_coins_pressed"}}}},
                         {{"type", "reward_video_interface"},
                          {"is_double_coins", false},
                          {"is_any_panel_to_enable", true},
                          {"how_much_coins_to_give", 25},
                          {"panel_to_enable_for_reward", ref(3)}}}}},
                      {{"id", 3}, {"name", "RewardPanel"}, {"active", false}},
                  }}},
            }));
        load("offer");
        start("", false);  // the shipped settings and the test network
        frames(60);        // the video loads
    }
};

TEST_F(RewardOffer, PaysOncePerVideoWatchedToTheEndAndNothingForOneClosedEarly) {
    prefs().set_int("total_coins", 100);
    // The ads object's impression counter hears of each video the Unity network starts.
    engine::GameObject& ads_object = world->create("AdsObject");
    ads_object.add_component<game::Get_Data_From_Server>();
    ads_object.add_component<game::Ads_Count_Analytics>();
    // The first event is expected to carry this starting number, and each later one a number
    // higher.
    prefs().set_int("Reward_ad_count", 1);
    // Drops whatever was logged while the scene and the ads were starting, so the final comparison
    // sees only the three videos.
    engine::Analytics::instance().clear_run();
    // A full video is 300 frames, so 330 leaves half a second to spare, while 120 closes it well
    // before the end. The coins go 100, 125, 150.
    struct Case {
        int watch_frames;
        int coins_after;
    };
    // 5 s of video at 60 frames a second; closed at 2 s, then watched to the end, twice.
    for (const Case& c : {Case{120, 100}, Case{330, 125}, Case{330, 150}}) {
        SCOPED_TRACE(c.watch_frames);
        frames(60);  // the next video loads
        tap("Canvas/Offer");
        ASSERT_TRUE(ad_up());
        frames(c.watch_frames);
        close_ad();
        EXPECT_FALSE(ad_up());
        EXPECT_EQ(prefs().get_int("total_coins"), c.coins_after);
    }
    // Three videos were started but two were watched through: the one closed early raises the
    // impression count below and earns no reward.
    EXPECT_EQ(game::ad_stats().at(A::Unity, SupportedAdTypes::Rewarded).rewards, 2);
    using Event = engine::Analytics::Event;
    EXPECT_EQ(engine::Analytics::instance().run_events(),
              (std::vector<Event>{{"sniper_For_Reward", {{"_Ad_count", 1}}},
                                  {"sniper_For_Reward", {{"_Ad_count", 2}}},
                                  {"sniper_For_Reward", {{"_Ad_count", 3}}}}));
}

// ---- the hold in play, the cap and the sound ----------------------------------------------

class InPlay : public AdsTest {
  protected:
    // Puts a tagged HUD in the world so that the ad layer can tell whether a level is being
    // played.
    void SetUp() override {
        AdsTest::SetUp();
        engine::GameObject& hud = world->create("HUD");
        hud.set_tag("ingamegui");
        gui = hud.add_component<game::InGameGUI>();
        // Mode 0 stands for a level in play, which holds interstitials back. The tests move to 1
        // or 2 to let them through.
        gui->Mode = 0;
        frames(1);
    }
    game::InGameGUI* gui = nullptr;
};

TEST_F(InPlay, AnInterstitialAskedForInPlayWaitsForThePauseAndTheSoundComesBack) {
    Advertisements* ads = start(shipped_settings(0, 0), false);
    frames(60);
    engine::AudioListener::set_pause(false);
    game::screen_ads::show_ad_without_date_checker("");
    frames(30);
    EXPECT_FALSE(ad_up());
    EXPECT_TRUE(ads->has_waiting_request());
    gui->Mode = 1;  // paused
    frames(1);
    ASSERT_TRUE(ad_up());
    EXPECT_TRUE(engine::AudioListener::pause());
    close_ad();
    EXPECT_FALSE(engine::AudioListener::pause());
    // Sound the player had paused stays paused after the ad.
    frames(60);
    engine::AudioListener::set_pause(true);
    game::screen_ads::show_ad_without_date_checker("");
    ASSERT_TRUE(ad_up());
    close_ad();
    EXPECT_TRUE(engine::AudioListener::pause());
    EXPECT_EQ(game::ad_stats().at(A::Unity, SupportedAdTypes::Interstitial).fills, 2);
}

TEST_F(InPlay, TheCapSkipsInterstitialsTooSoonAfterTheLastOne) {
    for (int cap : {0, 60}) {
        SCOPED_TRACE(cap);
        Advertisements::initialized = false;
        world->destroy_immediate(Advertisements::Instance()->game_object());
        engine::Prefs::set_instance(std::make_unique<engine::Prefs>(":memory:"));  // a new player
        Advertisements* ads = start(settings_for({{A::Unity, 1, 1, 1}}, 0, cap));
        gui->Mode = 2;
        ads->ShowInterstitial();
        frames(600);  // ten seconds
        ads->ShowInterstitial();
        EXPECT_EQ(fake(A::Unity)->interstitial_shows, cap == 0 ? 2 : 1);
    }
}

// The cap holds over a restart of the game: the store keeps the game use and the last
// interstitial's place in it, so quitting after an ad and coming back does not bring the next
// one sooner. The game use a restart loses is a few seconds at most.
TEST_F(InPlay, TheCapHoldsAcrossARestartOfTheGame) {
    struct Case {
        const char* what;
        int before_quitting;  // seconds of game use from the ad to the quit
        int after_coming_back;
        bool shown;
    };
    const Case cases[] = {
        {"quit at once, back for a short while", 2, 150, false},
        {"quit at once, back for long enough", 2, 190, true},
        {"a minute, then back for another", 60, 60, false},
        {"a minute, then back for two more and a bit", 60, 130, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Prefs::set_instance(std::make_unique<engine::Prefs>(":memory:"));
        Advertisements::initialized = false;
        world->destroy_immediate(Advertisements::Instance()->game_object());
        gui->Mode = 2;  // out of play: an end screen
        Advertisements* ads = start(settings_for({{A::Unity, 1, 1, 1}}, 0, 180));
        ads->ShowInterstitial();
        ASSERT_EQ(fake(A::Unity)->interstitial_shows, 1);
        frames(c.before_quitting * 60);

        // The game quits and starts again: the ads know only what the store kept.
        Advertisements::initialized = false;
        world->destroy_immediate(ads->game_object());
        ads = start(settings_for({{A::Unity, 1, 1, 1}}, 0, 180));
        frames(c.after_coming_back * 60);
        ads->ShowInterstitial();
        EXPECT_EQ(fake(A::Unity)->interstitial_shows, c.shown ? 1 : 0);
    }
}

// A new player's first quarter hour on the shipped settings: after every 30 s of play a
// screen asks for an interstitial - a pause, a Settings opening or an end screen, each then
// up for 10 s - while level 1 is lost twice, then won, and the game goes on. None comes
// before the first win (a won level's end screen asks before the win is stored, as the HUD
// does); after it, one comes whenever three minutes of game use, pauses and menus included,
// have passed since the last, and none sooner.
TEST_F(InPlay, NoInterstitialBeforeTheFirstWinThenAtMostOneInThreeMinutes) {
    start("", false);                       // the shipped settings and the test network
    game::screen_ads::release_mode = true;  // Settings asks only in a released game
    frames(60);
    enum class Screen { Pause, Settings, Lost, Won };
    using enum Screen;
    const Screen session[] = {Pause, Settings, Lost,  Pause,    Lost,     Won, Pause, Settings,
                              Won,   Pause,    Lost,  Settings, Pause,    Won, Pause, Settings,
                              Pause, Won,      Pause, Lost,     Settings, Won};
    struct Ask {
        double at;
        bool after_a_win;
        bool shown;
    };
    std::vector<Ask> asks;
    for (Screen screen : session) {
        gui->Mode = 0;
        world->time().time_scale = 1;
        frames(30 * 60);
        // The pause stops the level's time; Settings and the end screens are out of play.
        gui->Mode = screen == Pause ? 1 : 2;
        if (screen == Pause) world->time().time_scale = 0;
        Ask ask{world->time().unscaled_time, prefs().get_int("levels_unlocked", 1) > 1, false};
        if (screen == Settings) {
            game::screen_ads::show_ad_with_date_checker("");
        } else {
            game::screen_ads::show_ad_without_date_checker("");
        }
        frames(2);
        ask.shown = ad_up();
        if (ask.shown) close_ad();
        if (screen == Won)
            prefs().set_int("levels_unlocked", prefs().get_int("levels_unlocked", 1) + 1);
        frames(10 * 60);
        asks.push_back(ask);
    }
    game::screen_ads::release_mode = false;

    int before_the_win = 0, capped = 0, shown = 0;
    double last = -1;
    for (const Ask& a : asks) {
        SCOPED_TRACE(a.at);
        if (!a.after_a_win) {
            ++before_the_win;
            EXPECT_FALSE(a.shown);
            continue;
        }
        const bool due = last < 0 || a.at - last >= 180;
        EXPECT_EQ(a.shown, due) << "the last one at " << last;
        if (a.shown) {
            ++shown;
            last = a.at;
        } else {
            ++capped;
        }
    }
    EXPECT_EQ(before_the_win, 6);  // up to and with the first win's end screen
    EXPECT_GE(shown, 4);
    EXPECT_EQ(game::ad_stats().before_wins, before_the_win);
    EXPECT_EQ(game::ad_stats().capped, capped);
    const auto dump = game::ads_dump()["interstitials_shown"];
    ASSERT_EQ(dump.size(), static_cast<std::size_t>(shown));
    for (std::size_t i = 1; i < dump.size(); ++i)
        EXPECT_GE(dump[i]["at"].get<double>() - dump[i - 1]["at"].get<double>(), 180 - 0.1);
    EXPECT_GE(dump[0]["levels_won"].get<int>(), 1);
}

// ---- the screens' calls -------------------------------------------------------------------

TEST_F(AdsTest, TheReleaseCheckedCallDoesNothingBeforeReleaseAndKeysNameNetworks) {
    // For interstitials Admob has order 1 and Unity 2, so Admob serves any request that does not
    // lead to another network.
    Advertisements* ads = start(settings_for({{A::Admob, 1, 1, 1}, {A::Unity, 1, 2, 1}}));
    int custom = 0;
    Advertisements::On_Show_Custom_Interstitial.subscribe([&] { ++custom; });
    game::screen_ads::release_mode = false;
    // With no network ready, a call that gets through raises the custom event, which makes the
    // count show whether the release check stopped it.
    for (auto n : {A::Admob, A::Unity})
        fake(n)->interstitial = false;
    game::screen_ads::show_ad_with_date_checker("");
    EXPECT_EQ(custom, 0);
    game::screen_ads::show_ad_without_date_checker("");
    EXPECT_EQ(custom, 1);
    fake(A::Admob)->interstitial = fake(A::Unity)->interstitial = true;
    game::screen_ads::release_mode = true;
    // The key brings in Unity although it is second in the order. An unknown key names no network,
    // so the next call falls to Admob, the first.
    game::screen_ads::show_ad_with_date_checker("unity");
    game::screen_ads::show_ad_with_date_checker("nobody");
    // This static is not reset by TearDown, so it is put back here for the tests that follow.
    game::screen_ads::release_mode = false;
    EXPECT_EQ(fake(A::Unity)->interstitial_shows, 1);
    EXPECT_EQ(fake(A::Admob)->interstitial_shows, 1);
    (void)ads;
}

// ---- the audience-network placements ------------------------------------------------------

TEST_F(AdsTest, AudiencePlacementsLoadThenShowAndReloadAfterClose) {
    engine::TestAdNetwork* net = engine::TestAdNetwork::instance();
    // Set before the components are added, so that their first loads already end without an ad.
    net->fill_rate = 0;
    engine::GameObject& ads_obj = world->create("AdsObject");
    auto* inter = ads_obj.add_component<game::FB_InterstitialAdScene>();
    auto* rect = ads_obj.add_component<game::Fb_Rect_banner>();
    frames(60);
    // Nothing loaded: a show call shows nothing and starts a new load.
    EXPECT_FALSE(inter->isLoaded);
    inter->ShowInterstitial_Fb();
    EXPECT_FALSE(ad_up());
    EXPECT_TRUE(net->loading(inter->interstitialAd));
    rect->show_fb_banner_rect();
    EXPECT_FALSE(net->on_screen(rect->adView));
    EXPECT_TRUE(engine::Log::contains("Banner failed to load with error: no fill"));
    // Filling now: the next call shows the rectangle once loaded, 300 x 250 at the top left.
    net->fill_rate = 1;
    rect->show_fb_banner_rect();
    // The call above only starts a load. The frames let it finish, and the same call afterwards
    // puts the rectangle on screen.
    frames(60);
    rect->show_fb_banner_rect();
    ASSERT_TRUE(net->on_screen(rect->adView));
    engine::GameObject* view = net->screen(rect->adView)->find_child("Banner");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->get_component<engine::RectTransform>()->size, (engine::Vec2{300, 250}));
    // A shown interstitial closed by a click starts the next load at once.
    frames(60);
    ASSERT_TRUE(inter->isLoaded);
    inter->ShowInterstitial_Fb();
    ASSERT_TRUE(ad_up());
    close_ad();
    EXPECT_TRUE(inter->didClose);
    EXPECT_TRUE(net->loading(inter->interstitialAd));
}

TEST_F(AdsTest, TheBottomBannerCyclesItsPlaceAndFollowsATurnedScreen) {
    engine::GameObject& ads_obj = world->create("AdsObject");
    auto* banner = ads_obj.add_component<game::Fb_custom_banner>();
    frames(60);
    banner->show_fb_custom_banner();
    EXPECT_EQ(banner->currentAdViewPosition, game::AdViewPosition::BOTTOM);
    // Starting from the bottom, three changes come round to the bottom again, which is where the
    // anchor check needs the banner.
    const std::array<game::AdViewPosition, 3> cycle = {
        game::AdViewPosition::CUSTOM, game::AdViewPosition::TOP, game::AdViewPosition::BOTTOM};
    for (game::AdViewPosition next : cycle) {
        banner->ChangePosition();
        EXPECT_EQ(banner->currentAdViewPosition, next);
    }
    engine::TestAdNetwork* net = engine::TestAdNetwork::existing();
    auto* rt =
        net->screen(banner->adView)->find_child("Banner")->get_component<engine::RectTransform>();
    EXPECT_EQ(rt->anchor_min.y, 0.0f);  // at the bottom
    // Moves the banner away by hand; otherwise an anchor still at 0 would not show that it had
    // been placed again.
    rt->anchor_min = {0.5f, 0.5f};
    // Exchanging width and height stands in for turning the screen, and one frame is enough for
    // the banner to react. The sizes are static, so they are exchanged back before the check and
    // later tests find them as they were.
    std::swap(engine::Screen::width, engine::Screen::height);
    frames(1);
    std::swap(engine::Screen::width, engine::Screen::height);
    EXPECT_EQ(rt->anchor_min.y, 0.0f);  // placed at the bottom again
}

}  // namespace
}  // namespace gametest
