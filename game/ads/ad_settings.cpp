/*
 * Reads the ad settings and the ad order from JSON text and answers lookups on the result. Both
 * parsers fill a fresh record through Reader, whose nested readers share one error string, and
 * hand it over only if no field failed. The small read_ functions each map one kind of JSON object
 * to its record. The lookups then choose values by network, by ad type or by the platform the
 * program was built for.
 */
#include "game/ads/ad_settings.h"

#include <array>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/files/json_text.h"

namespace game {

using nlohmann::json;

namespace {

// Reads the fields of one JSON object into a record; the first bad field stops it and
// leaves its path in `error`.
class Reader {
  public:
    // Keeps references to the object and to the error text, so both must outlive the reader.
    Reader(const json& obj, std::string path, std::string& error)
        : obj_(obj), path_(std::move(path)), error_(error) {}

    // The error text is also the state, so it must be empty before the first field is read.
    bool ok() const { return error_.empty(); }

    // Null means "leave the field alone": it covers a missing name, a JSON null and an earlier
    // failure. Because of the last case, callers need not test for errors after each field.
    const json* get(const char* name) {
        if (!ok()) return nullptr;
        auto it = obj_.find(name);
        return it == obj_.end() || it->is_null() ? nullptr : &*it;
    }
    std::string at(const char* name) const { return path_.empty() ? name : path_ + "." + name; }
    void fail(const char* name, const char* why) {
        if (ok()) error_ = at(name) + ": " + why;
    }

    void integer(const char* name, int& out, int lo = std::numeric_limits<int>::min(),
                 int hi = std::numeric_limits<int>::max()) {
        const json* v = get(name);
        if (!v) return;
        // A number written as 5.0 is refused too, since the JSON library stores it as floating
        // point.
        if (!v->is_number_integer()) return fail(name, "not a whole number");
        // Unsigned values are limited before the cast. Without that, 18446744073709551615 would
        // turn into -1 and could pass a range that allows negatives; now it ends as "out of
        // range".
        const auto n = v->is_number_unsigned()
                           ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                 v->get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()))
                           : v->get<std::int64_t>();
        if (n < lo || n > hi) return fail(name, "out of range");
        out = static_cast<int>(n);
    }
    // Enums are stored as numbers from 0 to count - 1. The current value goes in first, so a
    // missing or bad field writes the same value back.
    template <class E>
    void enumeration(const char* name, E& out, int count) {
        int v = static_cast<int>(out);
        integer(name, v, 0, count - 1);
        out = static_cast<E>(v);
    }
    void boolean(const char* name, bool& out) {
        const json* v = get(name);
        if (!v) return;
        if (!v->is_boolean()) return fail(name, "not true or false");
        out = v->get<bool>();
    }
    void text(const char* name, std::string& out) {
        const json* v = get(name);
        if (!v) return;
        if (!v->is_string()) return fail(name, "not a text");
        out = v->get<std::string>();
    }
    void real(const char* name, float& out, float lo, float hi) {
        const json* v = get(name);
        if (!v) return;
        if (!v->is_number()) return fail(name, "not a number");
        const double d = v->get<double>();
        // Written as a negated test so that a NaN, which fails both comparisons, is refused as
        // well.
        if (!(d >= lo && d <= hi)) return fail(name, "out of range");
        out = static_cast<float>(d);
    }
    // An object field read by `fn(Reader&)`.
    template <class Fn>
    void object(const char* name, Fn fn) {
        const json* v = get(name);
        if (!v) return;
        if (!v->is_object()) return fail(name, "not an object");
        Reader r(*v, at(name), error_);
        fn(r);
    }
    // A list of objects, each read into a new T by `fn(Reader&, T&)`.
    template <class T, class Fn>
    void list(const char* name, std::vector<T>& out, Fn fn) {
        const json* v = get(name);
        if (!v) return;
        if (!v->is_array()) return fail(name, "not a list");
        // Items are gathered apart and replace the whole list at the end. A present but empty list
        // therefore clears `out`, while a missing one leaves it as it was.
        std::vector<T> items;
        for (std::size_t i = 0; i < v->size() && ok(); ++i) {
            const json& e = (*v)[i];
            // Gives each item its own path, so a bad field is reported as, for example,
            // "mediationSettings[2].advertiser: out of range".
            const std::string where = at(name) + "[" + std::to_string(i) + "]";
            if (!e.is_object()) {
                error_ = where + ": not an object";
                break;
            }
            Reader r(e, where, error_);
            T item;
            fn(r, item);
            items.push_back(std::move(item));
        }
        if (ok()) out = std::move(items);
    }

  private:
    const json& obj_;
    std::string path_;
    std::string& error_;
};

// Keeps sums within an int: ten networks at the highest weight add up to 10,000,000.
constexpr int kBig = 1000000;

void read_type(Reader& r, AdTypeSettings& t) {
    r.enumeration("adType", t.adType, kAdTypeCount);
    // Orders and weights rank and share: a negative one would turn the running sums of the
    // weighted pick backwards, so it is refused.
    r.integer("orderAndroid", t.orderAndroid, 0, kBig);
    r.integer("orderiOS", t.orderiOS, 0, kBig);
    r.integer("orderWindows", t.orderWindows, 0, kBig);
    r.integer("weightAndroid", t.weightAndroid, 0, kBig);
    r.integer("weightiOS", t.weightiOS, 0, kBig);
    r.integer("weightWindows", t.weightWindows, 0, kBig);
    // The percents have no range of their own; whatever fits in an int is taken.
    r.integer("percentAndroid", t.percentAndroid);
    r.integer("percentiOS", t.percentiOS);
    r.integer("percentWindows", t.percentWindows);
}

void read_mediation(Reader& r, MediationSettings& m) {
    r.enumeration("advertiser", m.advertiser, kAdvertiserCount);
    r.text("advertiserName", m.advertiserName);
    r.object("bannerSettings", [&](Reader& t) { read_type(t, m.bannerSettings); });
    r.object("interstitialSettings", [&](Reader& t) { read_type(t, m.interstitialSettings); });
    r.object("rewardedSettings", [&](Reader& t) { read_type(t, m.rewardedSettings); });
}

void read_id(Reader& r, const char* name, AdvertiserId& id) {
    r.object(name, [&](Reader& o) {
        o.text("id", id.id);
        o.text("displayName", id.displayName);
        o.boolean("notRequired", id.notRequired);
    });
}

void read_platform(Reader& r, PlatformSettings& p) {
    // Three platforms, so 0 to 2 are valid, the same three that for_platform chooses from.
    r.enumeration("platform", p.platform, 3);
    r.boolean("enabled", p.enabled);
    read_id(r, "appId", p.appId);
    read_id(r, "idBanner", p.idBanner);
    read_id(r, "idInterstitial", p.idInterstitial);
    read_id(r, "idRewarded", p.idRewarded);
    r.boolean("hasBanner", p.hasBanner);
    r.boolean("hasInterstitial", p.hasInterstitial);
    r.boolean("hasRewarded", p.hasRewarded);
    r.boolean("directedForChildren", p.directedForChildren);
}

void read_advertiser(Reader& r, AdvertiserSettings& a) {
    r.enumeration("advertiser", a.advertiser, kAdvertiserCount);
    r.boolean("useSDK", a.useSDK);
    r.text("preprocessorDirective", a.preprocessorDirective);
    r.text("sdkLink", a.sdkLink);
    r.list("platformSettings", a.platformSettings, read_platform);
}

bool parse_object(std::string_view text, json& doc, std::string& error) {
    // The parser's own message is kept behind the prefix. The object test below matters because
    // Reader looks fields up by name.
    if (!engine::parse_json_text(text, doc, error)) {
        error = "not JSON: " + error;
        return false;
    }
    if (!doc.is_object()) {
        error = "not a JSON object";
        return false;
    }
    return true;
}

}  // namespace

const char* advertiser_name(SupportedAdvertisers a) {
    static constexpr std::array<const char*, kAdvertiserCount> names = {
        "Admob",  "Vungle",   "AdColony", "Chartboost", "Unity",
        "Heyzap", "AppLovin", "Facebook", "MoPub",      "IronSource"};
    // The cast turns a negative value into a huge index, so one comparison catches both ends. The
    // names must stay in the order of the enum.
    const auto i = static_cast<std::size_t>(a);
    return i < names.size() ? names[i] : "?";
}

const char* ad_type_name(SupportedAdTypes t) {
    static constexpr std::array<const char*, kAdTypeCount> names = {"none", "banner",
                                                                    "interstitial", "rewarded"};
    const auto i = static_cast<std::size_t>(t);
    return i < names.size() ? names[i] : "?";
}

// Decided when the program is built. Whatever is neither Android nor Apple, a Linux build
// included, uses the Windows values, and a macOS build uses the iOS ones.
SupportedPlatforms running_platform() {
#if defined(__ANDROID__)
    return SupportedPlatforms::Android;
#elif defined(__APPLE__)
    return SupportedPlatforms::iOS;
#else
    return SupportedPlatforms::Windows;
#endif
}

namespace {
int for_platform(int android, int ios, int windows) {
    switch (running_platform()) {
        case SupportedPlatforms::Android:
            return android;
        case SupportedPlatforms::iOS:
            return ios;
        case SupportedPlatforms::Windows:
            return windows;
    }
    // Not reached for the values running_platform returns; it gives the function a result on all
    // paths.
    return android;
}
}  // namespace

int AdTypeSettings::Order() const {
    return for_platform(orderAndroid, orderiOS, orderWindows);
}
int AdTypeSettings::Weight() const {
    return for_platform(weightAndroid, weightiOS, weightWindows);
}
int AdTypeSettings::Percent() const {
    return for_platform(percentAndroid, percentiOS, percentWindows);
}

const AdTypeSettings& MediationSettings::settings_for(SupportedAdTypes t) const {
    switch (t) {
        case SupportedAdTypes::Banner:
            return bannerSettings;
        case SupportedAdTypes::Rewarded:
            return rewardedSettings;
        // Types other than banner and rewarded, "none" included, get the interstitial settings.
        default:
            return interstitialSettings;
    }
}

// The first match wins if a network is listed twice. The pointer leads into the list and is good
// only while the list is unchanged.
const MediationSettings* AdSettings::GetAdvertiserSettings(SupportedAdvertisers a) const {
    for (const auto& m : mediationSettings)
        if (m.advertiser == a) return &m;
    return nullptr;
}

const AdvertiserSettings* AdSettings::advertiser_settings(SupportedAdvertisers a) const {
    for (const auto& s : advertiserSettings)
        if (s.advertiser == a) return &s;
    return nullptr;
}

// Returns a copy, which is empty for a network without settings.
std::vector<PlatformSettings> AdSettings::GetPlaftormSettings(SupportedAdvertisers a) const {
    const AdvertiserSettings* s = advertiser_settings(a);
    return s ? s->platformSettings : std::vector<PlatformSettings>{};
}

// On failure `out` keeps its old contents and `error` names the first bad field. On success it is
// replaced whole, so a field missing from the text gets its default and not its earlier value.
bool parse_ad_settings(std::string_view text, AdSettings& out, std::string& error) {
    error.clear();
    json doc;
    if (!parse_object(text, doc, error)) return false;
    AdSettings s;
    Reader r(doc, "", error);
    r.list("mediationSettings", s.mediationSettings, read_mediation);
    r.list("advertiserSettings", s.advertiserSettings, read_advertiser);
    r.boolean("debugMode", s.debugMode);
    r.boolean("canShowBanner", s.canShowBanner);
    r.enumeration("bannerMediation", s.bannerMediation, 2);
    r.enumeration("interstitialMediation", s.interstitialMediation, 2);
    r.enumeration("rewardedMediation", s.rewardedMediation, 2);
    r.text("externalFileUrl", s.externalFileUrl);
    // From 0, which switches the cap off, up to one day, 86400 seconds.
    r.integer("interstitialCapSeconds", s.interstitialCapSeconds, 0, 24 * 3600);
    r.integer("interstitialAfterLevelsWon", s.interstitialAfterLevelsWon, 0, 1000);
    r.object("testNetwork", [&](Reader& t) {
        t.real("fillRate", s.testNetwork.fillRate, 0, 1);
        t.real("loadDelay", s.testNetwork.loadDelay, 0, 600);
        t.real("videoSeconds", s.testNetwork.videoSeconds, 0, 600);
        t.integer("seed", s.testNetwork.seed);
    });
    // One test at the end is enough, since after the first failure the remaining reads do nothing.
    if (!r.ok()) return false;
    out = std::move(s);
    return true;
}

bool parse_ad_order(std::string_view text, AdOrder& out, std::string& error) {
    error.clear();
    json doc;
    if (!parse_object(text, doc, error)) return false;
    AdOrder o;
    Reader r(doc, "", error);
    r.enumeration("bannerMediation", o.bannerMediation, 2);
    r.enumeration("interstitialMediation", o.interstitialMediation, 2);
    r.enumeration("rewardedMediation", o.rewardedMediation, 2);
    // Entries have the same form as in "mediationSettings", so the same function reads them.
    r.list("advertisers", o.advertisers, read_mediation);
    if (!r.ok()) return false;
    out = std::move(o);
    return true;
}

}  // namespace game
