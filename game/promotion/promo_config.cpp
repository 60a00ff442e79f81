/*
 * Loads promotion.json into one process-wide configuration on first use and judges which addresses
 * may be requested or opened as links. Overrides are laid over the file's values at load time. The
 * address checks share parse_url, so requests and web links follow the same idea of scheme and
 * host.
 */
#include "game/promotion/promo_config.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/files/file_reader.h"
#include "platform/files/json_text.h"
#include "platform/scene/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace game::promo {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxUrl = 2048;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Lowers s but not the prefix, so the prefix has to be in lower case already; the list reader in
// parse_promo_config sees to that for store prefixes.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && lower(s.substr(0, prefix.size())) == prefix;
}

// Letters, digits and the punctuation of web addresses; no blanks, quotes, backticks, '$',
// '|', ';', '<', '>', '\', braces, control or non-ASCII bytes.
bool url_chars(std::string_view url) {
    static constexpr std::string_view kAllowed = "-._~:/?#[]@!&()*+,=%";
    return std::all_of(url.begin(), url.end(), [](char ch) {
        // std::isalnum is undefined for negative values, which a plain char above 127 can have.
        const auto c = static_cast<unsigned char>(ch);
        return std::isalnum(c) || kAllowed.find(ch) != std::string_view::npos;
    });
}

struct Parsed {
    std::string scheme;
    std::string host;  // lower case, without the port
};

// scheme://host[:port][/...]; no user part.
std::optional<Parsed> parse_url(std::string_view url) {
    if (url.size() > kMaxUrl || !url_chars(url)) return std::nullopt;
    const std::size_t colon = url.find("://");
    // A colon at position 0 would mean an empty scheme.
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    Parsed p{lower(url.substr(0, colon)), {}};
    const std::string_view rest = url.substr(colon + 3);
    // The authority ends at the first slash, question mark or hash: "Host:8443/a" gives
    // "Host:8443", and the host becomes "host".
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // With a user part the cut at the first colon would pick the wrong name: "a:b@c" would give
    // "a", though the address leads to "c".
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
    const std::string_view host = authority.substr(0, authority.find(':'));
    if (host.empty()) return std::nullopt;
    p.host = lower(host);
    return p;
}

// Callers append paths that begin with a slash, so a base that kept its own would double it.
std::string without_slash(std::string_view s) {
    while (!s.empty() && s.back() == '/')
        s.remove_suffix(1);
    return std::string(s);
}

bool https_base(std::string_view url) {
    auto p = parse_url(url);
    return p && p->scheme == "https";
}

struct State {
    bool loaded = false;
    PromoConfig config;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

// Returns false only when the text is not a JSON object. A single bad value is noted in why, its
// field keeps what it had and the result is still true, so callers should look at why in both
// cases.
bool parse_promo_config(std::string_view text, PromoConfig& out, std::string& why) {
    json j;
    if (!engine::parse_json_text(text, j, why)) return why = "not JSON: " + why, false;
    if (!j.is_object()) return why = "not a JSON object", false;
    // From here on why collects the notes on single fields, joined by semicolons.
    why.clear();
    auto note = [&](const std::string& s) { why += (why.empty() ? "" : "; ") + s; };
    auto str = [&](const char* key, std::string& field) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_string()) return note(std::string(key) + " is not a text");
        field = it->get<std::string>();
    };
    auto server = [&](const char* key, std::string& field) {
        // Read into a local first, so a refused address does not overwrite the field. An empty
        // text counts as absent.
        std::string v;
        str(key, v);
        if (v.empty()) return;
        if (!https_base(v)) return note(std::string(key) + " is not an https address");
        field = without_slash(v);
    };
    auto list = [&](const char* key, std::vector<std::string>& field) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_array()) return note(std::string(key) + " is not a list");
        // A list in the file replaces the earlier one instead of adding to it; entries that are
        // not text are dropped without a note.
        field.clear();
        for (const json& e : *it) {
            if (e.is_string()) field.push_back(lower(e.get<std::string>()));
        }
    };
    auto number = [&](const char* key, auto& field, long long lo, long long hi) {
        auto it = j.find(key);
        if (it == j.end()) return;
        // The range is tested on the wide type before the cast, so the narrower field cannot
        // overflow. A timeout_ms of 99 is noted and left out, 100 is taken.
        if (!it->is_number_integer() || it->get<long long>() < lo || it->get<long long>() > hi)
            return note(std::string(key) + " is not a whole number in range");
        field = static_cast<std::remove_reference_t<decltype(field)>>(it->get<long long>());
    };
    server("local_server", out.local_server);
    server("global_server", out.global_server);
    server("geo_primary", out.geo_primary);
    server("geo_secondary", out.geo_secondary);
    str("unlock_path", out.unlock_path);
    str("package_id", out.package_id);
    str("developer", out.developer);
    str("ios_app_id", out.ios_app_id);
    str("privacy_policy", out.privacy_policy);
    list("link_hosts", out.link_hosts);
    list("store_prefixes", out.store_prefixes);
    number("timeout_ms", out.timeout_ms, 100, 120000);
    number("max_text_bytes", out.max_text_bytes, 256, 1 << 20);
    number("max_picture_bytes", out.max_picture_bytes, 1024, 16 << 20);
    number("max_picture_side", out.max_picture_side, 16, 4096);
    number("max_items", out.limits.max_items, 1, 4096);
    number("max_item_bytes", out.limits.max_item_bytes, 16, 8192);
    return true;
}

bool check_override(std::string_view url, std::string& why) {
    auto p = parse_url(url);
    if (!p) return why = "not a web address", false;
    if (p->scheme == "https") return true;
    // The host has lost its port by now, so any port passes; the name "localhost" does not.
    if (p->scheme == "http" && p->host == "127.0.0.1") return true;
    return why = "https, or http to 127.0.0.1 only", false;
}

void apply_promo_override(PromoConfig& c, std::string_view url) {
    c.local_server = c.global_server = without_slash(url);
    // Only raises the flag: an https address leaves it as it was, so the two overrides do not
    // cancel each other.
    if (starts_with_nocase(url, "http://")) c.loopback_http = true;
}

void apply_geo_override(PromoConfig& c, std::string_view url) {
    c.geo_primary = c.geo_secondary = without_slash(url);
    if (starts_with_nocase(url, "http://")) c.loopback_http = true;
}

bool request_allowed(const PromoConfig& c, std::string_view url) {
    auto p = parse_url(url);
    if (!p) return false;
    if (p->scheme == "https") return true;
    // Plain http needs both the flag and the loopback host; the flag alone opens no other host.
    return c.loopback_http && p->scheme == "http" && p->host == "127.0.0.1";
}

bool link_allowed(const PromoConfig& c, std::string_view url) {
    // Checked here as well as in parse_url, because a store prefix match returns before parse_url
    // is reached.
    if (url.size() > kMaxUrl || !url_chars(url)) return false;
    for (const std::string& prefix : c.store_prefixes) {
        // An empty prefix would match every address, and a bare prefix with nothing behind it
        // names no page.
        if (!prefix.empty() && starts_with_nocase(url, prefix) && url.size() > prefix.size())
            return true;
    }
    auto p = parse_url(url);
    if (!p || p->scheme != "https") return false;
    // The host must equal a listed one in full, so a subdomain needs its own entry. The port plays
    // no part.
    return std::find(c.link_hosts.begin(), c.link_hosts.end(), p->host) != c.link_hosts.end();
}

// Read while config loads, so a change made after that has no effect until reset_config.
Overrides& overrides() {
    static Overrides o;
    return o;
}

PromoConfig& config(std::string_view content_dir) {
    State& s = state();
    if (s.loaded) return s.config;
    // Set before reading, so a missing or broken file is reported once and not tried again at each
    // call.
    s.loaded = true;
    s.config = {};
    const std::string path = std::string(content_dir) + "/promotion.json";
    std::string text, why;
    if (!engine::read_file(path, engine::FileKind::Settings, text, why)) {
        engine::Log::warning("promotion: " + why + "; no promotion servers");
    } else {
        if (!parse_promo_config(text, s.config, why)) {
            engine::Log::warning("promotion: " + path + ": " + why + "; no promotion servers");
            // Drops whatever the failed parse may have left and goes back to the defaults.
            s.config = {};
        } else if (!why.empty()) {
            engine::Log::warning("promotion: " + path + ": left out: " + why);
        }
    }
    // Applied after the file, so overrides win over it and also work when there is no file.
    if (!overrides().promo_url.empty()) apply_promo_override(s.config, overrides().promo_url);
    if (!overrides().geo_url.empty()) apply_geo_override(s.config, overrides().geo_url);
    return s.config;
}

// The directory matters just for the call that loads; without a world it falls back to "content".
PromoConfig& config() {
    engine::World* w = engine::World::current_or_null();
    return config(w ? std::string_view(w->scenes().content_dir()) : std::string_view("content"));
}

// Marks the configuration as loaded, so neither the file nor the overrides are applied on top of
// it.
void set_config(PromoConfig c) {
    state().config = std::move(c);
    state().loaded = true;
}

void reset_config() {
    // References handed out by config stay valid, since the same object is assigned to, but their
    // contents return to the defaults. The overrides are kept.
    state() = {};
}

}  // namespace game::promo
