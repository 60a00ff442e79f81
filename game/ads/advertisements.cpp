/*
 * Chooses which ad network serves a banner, interstitial or rewarded video. Initialize reads the
 * settings, makes adapters for the networks in use and fills allAdvertisers; ApplySettings then
 * derives the three per-type lists, which point into that vector, so it must be complete before
 * they are built. An order file that arrives later goes through UpdateSettings, which edits the
 * entries in place and rebuilds the lists. A pick walks one list and asks the adapters at that
 * moment what they have ready. Consent is kept in the preference store and passed to the adapters
 * at start and on each change.
 */
#include "game/ads/advertisements.h"

#include <algorithm>
#include <iterator>

#include "game/core/pref_keys.h"
#include "platform/files/file_reader.h"
#include "platform/net/http.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace game {

namespace {
// One reference for the whole process, kept as an ObjectRef and not a raw pointer so that Instance
// can tell when the object has gone.
engine::ObjectRef& instance_slot() {
    static engine::ObjectRef ref;
    return ref;
}

std::string mediation_name(SupportedMediation m) {
    return m == SupportedMediation::PercentMediation ? "PercentMediation" : "OrderMediation";
}

// The number that ranks a network for one ad type: its weight under PercentMediation, otherwise
// its order. ApplySettings uses it both to filter and to sort, so the two cannot disagree.
int key_of(const Advertiser& a, SupportedAdTypes type, SupportedMediation mediation) {
    const AdTypeSettings& s = a.mediationSettings.settings_for(type);
    return mediation == SupportedMediation::PercentMediation ? s.Weight() : s.Order();
}

}  // namespace

void Advertisements::reflect(engine::Reflect<Advertisements>&) {}

// Returns nullptr when no world is running, so callers must check. An object already being
// destroyed counts as gone and a new one is made in its place.
Advertisements* Advertisements::Instance() {
    engine::World* world = engine::World::current_or_null();
    if (!world) return nullptr;
    if (engine::GameObject* o = instance_slot().get(); o && !o->is_destroying()) {
        if (auto* ads = o->get_component<Advertisements>()) return ads;
    }
    engine::GameObject& go = world->create("MobieAdsScripts");
    world->dont_destroy_on_load(go);
    auto* ads = go.add_component<Advertisements>();
    instance_slot() = go.ref();
    // The adapters went with the last object; the next Initialize makes them again.
    initialized = false;
    // The new component has no adapters and empty lists: until Initialize is called on it, the
    // availability checks answer false.
    return ads;
}

// ---- initialisation ----------------------------------------------------------------------

bool Advertisements::load_settings() {
    // A non-empty settings_text wins over the file. On either failure the caller stops before it
    // sets initialized, so a later Initialize tries again.
    std::string text = settings_text;
    std::string file = "settings_text";
    if (text.empty()) {
        file = world().scenes().content_dir() + "/settings/AdSettingsData.json";
        std::string why;
        if (!engine::read_file(file, engine::FileKind::Settings, text, why)) {
            engine::Log::error("ads: the ad plug-in is not configured (" + why +
                               "); no network will be asked");
            return false;
        }
    }
    std::string why;
    if (!parse_ad_settings(text, adSettings, why)) {
        engine::Log::error("ads: the ad plug-in is not configured (" + file + ": " + why +
                           "); no network will be asked");
        return false;
    }
    return true;
}

// Does nothing once it has succeeded. The steps depend on their order: adapters first, then
// consent and platform settings to each of them, then the lists, then the order file.
void Advertisements::Initialize() {
    if (initialized) return;
    if (!load_settings()) return;
    bannerMediation = adSettings.bannerMediation;
    interstitialMediation = adSettings.interstitialMediation;
    rewardedMediation = adSettings.rewardedMediation;
    debug = adSettings.debugMode;
    canShowAdNetworkBanner = adSettings.canShowBanner;
    initialized = true;

    allAdvertisers.clear();
    for (int n = 0; n < kAdvertiserCount; ++n) {
        const auto network = static_cast<SupportedAdvertisers>(n);
        const AdvertiserSettings* s = adSettings.advertiser_settings(network);
        // A network without an entry, or with useSDK off, gets no adapter and so can never enter a
        // list, even if an order file names it.
        if (!s || !s->useSDK) continue;
        ICustomAds* adapter = adapter_maker
                                  ? adapter_maker(game_object(), network, adSettings.testNetwork)
                                  : add_adapter(game_object(), network, adSettings.testNetwork);
        // A maker may decline a network by returning nullptr; storing that would break the later
        // calls, which use advertiserScript unchecked.
        if (!adapter) continue;
        Advertiser a;
        a.advertiserScript = adapter;
        a.advertiser = network;
        if (const MediationSettings* m = adSettings.GetAdvertiserSettings(network)) {
            a.mediationSettings = *m;
        } else {
            // Without a mediation entry the orders and weights stay 0, which keeps the network out
            // of the three lists until an order file gives it other values.
            a.mediationSettings.advertiser = network;
        }
        a.platformSettings = adSettings.GetPlaftormSettings(network);
        allAdvertisers.push_back(std::move(a));
    }
    if (debug) {
        log_debug("User GDPR consent is set to: " +
                  std::to_string(static_cast<int>(GetConsent(keys::user_consent))));
        log_debug("User CCPA consent is set to: " +
                  std::to_string(static_cast<int>(GetConsent(keys::ccpa_consent))));
    }
    for (Advertiser& a : allAdvertisers) {
        a.advertiserScript->InitializeAds(GetConsent(keys::user_consent),
                                          GetConsent(keys::ccpa_consent), a.platformSettings);
    }
    ApplySettings();
    // Comes last because a fetch hook may answer before it returns, and its order must replace the
    // settings' one, not be overwritten by it. If the download fails, the lists just built remain
    // in use.
    LoadFile();
}

// Rebuilds the three lists from the current modes and mediation settings. Call it after any change
// to either, since the lists are not updated by themselves.
void Advertisements::ApplySettings() {
    if (debug) {
        log_debug("Banner mediation type: " + mediation_name(bannerMediation));
        log_debug("Interstitial mediation type: " + mediation_name(interstitialMediation));
        log_debug("Rewarded mediation type: " + mediation_name(rewardedMediation));
    }
    // A key of 0 leaves a network out for that ad type. Orders sort upwards and weights downwards:
    // orders A 2, B 0, C 1 give C, A; weights A 20, B 0, C 50 also give C, A. The sort is stable,
    // so equal keys keep the sequence of allAdvertisers, which follows the enumeration.
    const auto build = [this](AdList& list, SupportedAdTypes type, SupportedMediation m) {
        list.clear();
        for (Advertiser& a : allAdvertisers)
            if (key_of(a, type, m) != 0) list.push_back(&a);
        const bool ascending = m == SupportedMediation::OrderMediation;
        std::stable_sort(list.begin(), list.end(), [&](const Advertiser* x, const Advertiser* y) {
            const int kx = key_of(*x, type, m), ky = key_of(*y, type, m);
            return ascending ? kx < ky : kx > ky;
        });
    };
    build(bannerAdvertisers, SupportedAdTypes::Banner, bannerMediation);
    build(interstitialAdvertisers, SupportedAdTypes::Interstitial, interstitialMediation);
    build(rewardedAdvertisers, SupportedAdTypes::Rewarded, rewardedMediation);
}

// ---- the order file ----------------------------------------------------------------------

void Advertisements::LoadFile() {
    // An address from the command line replaces the settings' one. An empty address, or one that
    // starts with neither http nor file, means no download, and the settings' order stands.
    const bool given = !order_url_given.empty();
    const std::string& url = given ? order_url_given : adSettings.externalFileUrl;
    if (url.empty() || !(url.starts_with("http") || url.starts_with("file"))) return;
    if (debug) log_debug("URL: " + url);
    // The reply can come after this object has been destroyed, so the callback holds a reference
    // and looks the component up again instead of capturing this.
    const engine::ObjectRef self = game_object().ref();
    auto done = [self](bool ok, const std::string& body, const std::string& why) {
        engine::GameObject* o = self.get();
        auto* ads = o ? o->get_component<Advertisements>() : nullptr;
        if (!ads) return;
        if (!ok) {
            engine::Log::info("ads: order file not loaded (" + engine::cut_for_log(why) +
                              "); the settings' order stays");
            return;
        }
        ads->apply_order_text(body);
    };
    if (fetch) {
        fetch(url, done);
        return;
    }
    engine::net::Request request;
    request.url = url;
    // 256 shifted left by 10 is 262144 bytes, the limit for the reply.
    request.max_bytes = 256u << 10;  // an order file is a few kilobytes
    request.loopback_http = given;
    engine::net::Http::instance().get(request, [done](const engine::net::Reply& r) {
        done(r.ok(), r.body, r.ok() ? std::string() : r.error);
    });
}

// Parses into a local order, so a refused text leaves the modes, entries and lists untouched.
void Advertisements::apply_order_text(std::string_view text) {
    AdOrder order;
    std::string why;
    if (!parse_ad_order(text, order, why)) {
        engine::Log::info("ads: order file refused (" + why + "); the settings' order stays");
        if (debug) log_debug("File was not in correct format");
        return;
    }
    engine::Log::info("ads: order file interstitial mediation " +
                      mediation_name(order.interstitialMediation));
    UpdateSettings(order);
}

// Takes over all three modes, so one the reader left at its default becomes OrderMediation.
// Networks the order does not name keep their present settings, names without an adapter are
// ignored, and of two entries for one network the later wins.
void Advertisements::UpdateSettings(const AdOrder& order) {
    bannerMediation = order.bannerMediation;
    interstitialMediation = order.interstitialMediation;
    rewardedMediation = order.rewardedMediation;
    for (const MediationSettings& m : order.advertisers) {
        // Entries are overwritten where they stand; the vector is not resized, so adapters and
        // pointers to the entries stay valid.
        for (Advertiser& a : allAdvertisers)
            if (a.advertiser == m.advertiser) a.mediationSettings = m;
    }
    if (debug) log_debug("File Config Loaded");
    ApplySettings();
}

// ---- consent -----------------------------------------------------------------------------

void Advertisements::SetUserConsent(bool accept) {
    // 1 and 2 are the values of UserConsent::Accept and Deny, which GetConsent casts back. The
    // choice is stored even before Initialize, which then hands it to the adapters.
    engine::Prefs::instance().set_int(keys::user_consent, accept ? 1 : 2);
    if (initialized) UpdateUserConsent();
}

void Advertisements::SetCCPAConsent(bool accept) {
    engine::Prefs::instance().set_int(keys::ccpa_consent, accept ? 1 : 2);
    if (initialized) UpdateUserConsent();
}

bool Advertisements::UserConsentWasSet() const {
    const engine::Prefs& prefs = engine::Prefs::instance();
    return prefs.has_key(keys::user_consent) || prefs.has_key(keys::ccpa_consent);
}

// Having either key stored passes the first check, so a key that is itself missing reads as 0 and
// comes back as Unset. A stored 7 does the same.
UserConsent Advertisements::GetConsent(std::string_view key) const {
    if (!UserConsentWasSet()) return UserConsent::Unset;
    const int v = engine::Prefs::instance().get_int(key, 0);
    // A stored value the game never writes reads as not given.
    return v == 1 || v == 2 ? static_cast<UserConsent>(v) : UserConsent::Unset;
}

// Sends both consents whichever one changed, since UpdateConsent takes them together.
void Advertisements::UpdateUserConsent() {
    for (Advertiser& a : allAdvertisers)
        a.advertiserScript->UpdateConsent(GetConsent(keys::user_consent),
                                          GetConsent(keys::ccpa_consent));
}

// ---- picks -------------------------------------------------------------------------------

bool Advertisements::ready(Advertiser& a, SupportedAdTypes type) {
    ICustomAds* s = a.advertiserScript;
    switch (type) {
        case SupportedAdTypes::Rewarded:
            return s->IsRewardVideoAvailable();
        case SupportedAdTypes::Interstitial:
            return s->IsInterstitialAvailable();
        case SupportedAdTypes::Banner:
            return s->IsBannerAvailable() && !s->BannerAlreadyUsed();
        default:
            return false;
    }
}

// The list is already sorted by ApplySettings, so the first ready entry is the one with the lowest
// order.
ICustomAds* Advertisements::UseOrder(const AdList& list, SupportedAdTypes type) const {
    for (Advertiser* a : list)
        if (ready(*a, type)) return a->advertiserScript;
    return nullptr;
}

// Draws a ready network with a chance in proportion to its weight. Each kept entry stores the
// running sum: ready weights 50 and 20 give 50 and 70. A draw of 49 takes the first; 50 or 60 is
// not below 50 and takes the second. Networks that are not ready add nothing, so their share falls
// to the others.
ICustomAds* Advertisements::UsePercent(const AdList& list, SupportedAdTypes type) {
    // Fixed room for the ready entries: a pick allocates nothing.
    std::array<std::pair<Advertiser*, int>, kAdvertiserCount> kept{};
    std::size_t count = 0;
    int sum = 0;
    for (Advertiser* a : list) {
        if (count == kept.size() || !ready(*a, type)) continue;
        sum += a->mediationSettings.settings_for(type).Weight();
        kept[count++] = {a, sum};
        if (debug)
            log_debug(std::string(advertiser_name(a->advertiser)) + " weight " +
                      std::to_string(sum));
    }
    const int r = world().random().range(0, sum);
    for (std::size_t i = 0; i < count; ++i) {
        if (kept[i].second > r) {
            if (debug)
                log_debug(std::string("SHOW AD FROM: ") +
                          advertiser_name(kept[i].first->advertiser) + " weight " +
                          std::to_string(r));
            return kept[i].first->advertiserScript;
        }
    }
    // Reached when nothing was ready, or when the draw is not below the last running sum.
    return nullptr;
}

ICustomAds* Advertisements::pick(const AdList& list, SupportedMediation mediation,
                                 SupportedAdTypes type) {
    return mediation == SupportedMediation::PercentMediation ? UsePercent(list, type)
                                                             : UseOrder(list, type);
}

// Searches only the given list: a network with key 0 for that ad type is not found, although it
// has an adapter.
Advertiser* Advertisements::entry(const AdList& list, SupportedAdvertisers network) const {
    for (Advertiser* a : list)
        if (a->advertiser == network) return a;
    return nullptr;
}

// Asks the adapters afresh on each call; an empty list, as before Initialize, gives false.
bool Advertisements::IsInterstitialAvailable() const {
    return std::any_of(
        interstitialAdvertisers.begin(), interstitialAdvertisers.end(),
        [](Advertiser* a) { return a->advertiserScript->IsInterstitialAvailable(); });
}

bool Advertisements::IsRewardVideoAvailable() const {
    return std::any_of(rewardedAdvertisers.begin(), rewardedAdvertisers.end(),
                       [](Advertiser* a) { return a->advertiserScript->IsRewardVideoAvailable(); });
}

bool Advertisements::IsBannerAvailable() const {
    return std::any_of(bannerAdvertisers.begin(), bannerAdvertisers.end(),
                       [](Advertiser* a) { return a->advertiserScript->IsBannerAvailable(); });
}

bool Advertisements::is_internet_avail() {
    return engine::net::Http::instance().online();
}

// Counts and logs the request even when nobody subscribes to the event.
void Advertisements::show_custom_inst() {
    ++ad_stats().custom_interstitials;
    engine::Log::info("ads: no network has an interstitial ready; the custom interstitial");
    if (On_Show_Custom_Interstitial.has_subscribers()) On_Show_Custom_Interstitial.invoke();
}

}  // namespace game
