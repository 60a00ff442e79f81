/*
 * Serves interstitial, rewarded and banner ads through the desktop test network and picks the
 * adapter kind for an advertiser. InitializeAds creates three placements once, with listeners that
 * do the later work. A show call parks the caller's callback in the component, and the listener
 * for the closing or the banner's outcome takes it out and runs it. Fills and rewards go into the
 * counters shared through ad_stats().
 */
#include "game/ads/ad_adapters.h"

#include <utility>

#include "game/core/names.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

// One set of counters for the whole process, created on first use, so totals add up across
// adapters and outlive them.
AdStats& ad_stats() {
    static AdStats stats;
    return stats;
}

namespace {
// The platform entry for this platform, else the first enabled one, else none.
const PlatformSettings* platform_entry(const std::vector<PlatformSettings>& platforms) {
    const PlatformSettings* first = nullptr;
    for (const auto& p : platforms) {
        // A disabled entry is passed over even when it matches the running platform, so an enabled
        // entry for another platform can be chosen instead.
        if (!p.enabled) continue;
        if (p.platform == running_platform()) return &p;
        if (!first) first = &p;
    }
    return first;
}
}  // namespace

engine::TestAdNetwork* test_network_adapter::sdk() const {
    return engine::TestAdNetwork::instance();
}

void test_network_adapter::make_placements(const std::vector<PlatformSettings>& platforms) {
    engine::TestAdNetwork* n = sdk();
    if (!n) return;
    n->fill_rate = settings.fillRate;
    n->load_delay = settings.loadDelay;
    n->video_seconds = settings.videoSeconds;
    n->seed = settings.seed;
    const PlatformSettings* p = platform_entry(platforms);
    // Stands in when no entry is enabled, so the placements are still created, with default ids.
    // It is declared at function scope because p may point to it until the last create call.
    const PlatformSettings none;
    if (!p) p = &none;
    const engine::ObjectRef self = game_object().ref();
    // Listeners reach the adapter through its object, which may have gone by then.
    auto me = [self]() -> test_network_adapter* {
        engine::GameObject* o = self.get();
        return o ? o->get_component<test_network_adapter>() : nullptr;
    };

    engine::TestAdListener inter;
    // Captures the network by value instead of calling me(), so the fill is counted even if the
    // adapter has gone.
    inter.shown = [this_network = network] {
        ++ad_stats().at(this_network, SupportedAdTypes::Interstitial).fills;
    };
    inter.closed = [me] {
        test_network_adapter* a = me();
        if (!a) return;
        a->sdk()->load(a->interstitial_);
        // The slot is emptied before the callback runs, so a callback that starts another show can
        // store a new one without it being wiped here.
        if (auto done = std::exchange(a->interstitial_done_, nullptr)) done();
    };
    interstitial_ = n->create(engine::TestAdFormat::Interstitial, p->idInterstitial.id, inter);

    engine::TestAdListener video;
    video.shown = [this_network = network] {
        ++ad_stats().at(this_network, SupportedAdTypes::Rewarded).fills;
    };
    video.rewarded = [me] {
        // Only noted here; the caller hears the outcome once, when the video closes. This relies
        // on the reward being reported before the closing.
        if (test_network_adapter* a = me()) a->video_paid_ = true;
    };
    video.closed = [me] {
        test_network_adapter* a = me();
        if (!a) return;
        a->sdk()->load(a->rewarded_);
        // Reading the flag also resets it. A video watched to the end adds one reward and calls
        // done(true, name); one closed early leaves the count alone and calls done(false, name).
        const bool paid = std::exchange(a->video_paid_, false);
        if (paid) ++ad_stats().at(a->network, SupportedAdTypes::Rewarded).rewards;
        if (auto done = std::exchange(a->video_done_, nullptr)) done(paid, a->name());
    };
    rewarded_ = n->create(engine::TestAdFormat::Rewarded, p->idRewarded.id, video);

    engine::TestAdListener banner;
    banner.loaded = [me] {
        test_network_adapter* a = me();
        // HideBanner clears banner_wanted_, so a load that finishes after the banner was hidden
        // does not bring it back on screen.
        if (!a || !a->banner_wanted_) return;
        a->sdk()->show(a->banner_);
    };
    banner.failed = [me](const std::string& why) {
        test_network_adapter* a = me();
        if (!a) return;
        engine::Log::info("test network: banner failed to load (" + why + ")");
        a->banner_wanted_ = false;
        if (auto r = std::exchange(a->banner_result_, nullptr))
            r(false, a->banner_position_, a->banner_type_);
    };
    banner.shown = [me] {
        test_network_adapter* a = me();
        if (!a) return;
        ++ad_stats().at(a->network, SupportedAdTypes::Banner).fills;
        // The result goes out at most once per request: a repeated shown event still counts a fill
        // but finds the slot empty.
        if (auto r = std::exchange(a->banner_result_, nullptr))
            r(true, a->banner_position_, a->banner_type_);
    };
    banner_ = n->create(engine::TestAdFormat::Banner, p->idBanner.id, banner);

    // The two full-screen formats are loaded ahead so that they can become available; the banner
    // is loaded by ShowBanner.
    n->load(interstitial_);
    n->load(rewarded_);
}

void test_network_adapter::InitializeAds(UserConsent consent, UserConsent ccpaConsent,
                                         const std::vector<PlatformSettings>& platforms) {
    // A repeated call is ignored along with its consent values; later changes go through
    // UpdateConsent.
    if (initialized_) return;
    initialized_ = true;
    make_placements(platforms);
    UpdateConsent(consent, ccpaConsent);
}

void test_network_adapter::UpdateConsent(UserConsent consent, UserConsent ccpaConsent) {
    if (engine::TestAdNetwork* n = sdk())
        n->set_consent(static_cast<int>(consent), static_cast<int>(ccpaConsent));
}

bool test_network_adapter::IsInterstitialAvailable() {
    engine::TestAdNetwork* n = initialized_ ? sdk() : nullptr;
    return n && n->loaded(interstitial_);
}

bool test_network_adapter::IsRewardVideoAvailable() {
    engine::TestAdNetwork* n = initialized_ ? sdk() : nullptr;
    return n && n->loaded(rewarded_);
}

// A banner can always be asked for once the network is up; whether one fills shows later.
bool test_network_adapter::IsBannerAvailable() {
    return initialized_ && sdk() != nullptr;
}

// The impression counter on the ads object counts what the Unity network starts.
void test_network_adapter::count_impression(const char* kind) {
    if (engine::GameObject* ads = world().find_with_tag(tag::ads_obj))
        ads->send_message(msg::Push_Ad_Data, std::string(kind));
}

void test_network_adapter::ShowInterstitial(std::function<void()> done) {
    // With nothing loaded the call is dropped and done never runs, so callers need to ask for
    // availability first.
    if (!IsInterstitialAvailable()) return;
    // Stored before show() so the closing listener can find it; a refused show clears it again, so
    // a later closing cannot run it.
    interstitial_done_ = std::move(done);
    if (!sdk()->show(interstitial_)) {
        interstitial_done_ = nullptr;
        return;
    }
    if (network == SupportedAdvertisers::Unity) count_impression("unity");
}

void test_network_adapter::ShowInterstitial(std::function<void(std::string)> done) {
    const std::string who = name();
    // An empty callback is passed on as empty. Wrapped in the lambda it would look callable and
    // throw when the ad closes.
    ShowInterstitial(done ? std::function<void()>([done, who] { done(who); })
                          : std::function<void()>());
}

void test_network_adapter::ShowRewardVideo(std::function<void(bool, std::string)> done) {
    if (!IsRewardVideoAvailable()) return;
    video_done_ = std::move(done);
    // Starts each show unpaid, so a flag left from an earlier video cannot earn a reward.
    video_paid_ = false;
    if (!sdk()->show(rewarded_)) {
        video_done_ = nullptr;
        return;
    }
    if (network == SupportedAdvertisers::Unity) count_impression("reward");
}

void test_network_adapter::ShowRewardVideo(std::function<void(bool)> done) {
    ShowRewardVideo(done ? std::function<void(bool, std::string)>(
                               [done](bool completed, const std::string&) { done(completed); })
                         : std::function<void(bool, std::string)>());
}

void test_network_adapter::ShowBanner(
    BannerPosition position, BannerType type,
    std::function<void(bool, BannerPosition, BannerType)> result) {
    // Set before the network check, so even a request that fails at once counts as use until
    // ResetBannerUsage.
    banner_used_ = true;
    engine::TestAdNetwork* n = initialized_ ? sdk() : nullptr;
    if (!n) {
        if (result) result(false, position, type);
        return;
    }
    banner_result_ = std::move(result);
    banner_position_ = position;
    banner_type_ = type;
    banner_wanted_ = true;
    n->set_banner_size(
        banner_, type == BannerType::SmartBanner ? engine::Vec2{0, 50} : engine::Vec2{320, 50});
    n->place_banner(banner_, position == BannerPosition::TOP ? engine::TestBannerPlace::Top
                                                             : engine::TestBannerPlace::Bottom);
    // A loaded banner is shown now. Otherwise the loaded listener shows it later, or the failed
    // listener reports false, which is why the wanted flag and the callback are set above.
    if (n->loaded(banner_)) {
        n->show(banner_);
    } else {
        n->load(banner_);
    }
}

void test_network_adapter::HideBanner() {
    banner_wanted_ = false;
    if (engine::TestAdNetwork* n = initialized_ ? sdk() : nullptr) n->hide(banner_);
}

void test_network_adapter::on_destroy() {
    // The placement ids mean nothing before InitializeAds, so an adapter that was never
    // initialised has none to dispose of.
    if (engine::TestAdNetwork* n = initialized_ ? engine::TestAdNetwork::existing() : nullptr) {
        n->dispose(interstitial_);
        n->dispose(rewarded_);
        n->dispose(banner_);
    }
}

// The settings are only copied here; they take effect when InitializeAds creates the placements,
// so changes to them must come before that call.
ICustomAds* add_adapter(engine::GameObject& go, SupportedAdvertisers network,
                        const TestNetworkSettings& settings) {
    if (network == SupportedAdvertisers::Unity) {
        auto* a = go.add_component<test_network_adapter>();
        a->network = network;
        a->settings = settings;
        return a;
    }
    auto* a = go.add_component<sdk_less_adapter>();
    a->network = network;
    return a;
}

void register_ad_adapter_types() {
    engine::register_types<sdk_less_adapter, test_network_adapter>();
}

}  // namespace game
