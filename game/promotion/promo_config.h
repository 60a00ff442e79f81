#pragma once
// Where the makers' promotions come from and which links the game may open: the promotion
// servers, the geo services, this game's store identity and the hosts its links may point
// at, read from content/promotion.json. `--promo-url` and `--geo-url` put other servers in
// place of the ones in the file (a promotion server of one's own, tests).
//
// Every request goes over https. Plain http is spoken only to 127.0.0.1, and only when the
// address came from the command line (or a test). A link opens only when it is https to a
// listed host or one of the listed store prefixes, and only with the characters a web
// address is written with.

#include <string>
#include <string_view>
#include <vector>

#include "game/promotion/promo_text.h"

namespace game::promo {

struct PromoConfig {
    std::string local_server;  // base addresses, no trailing "/"
    std::string global_server;
    std::string geo_primary;                    // "/json/" is asked of it
    std::string geo_secondary;                  // "/json"
    std::string unlock_path = "/prouser.html";  // on the local server
    std::string package_id = "com.sniperstudio.sniper";
    std::string developer = "Sniper+Studio";
    std::string ios_app_id = "1000000000";
    std::string privacy_policy;  // the ad network's privacy page
    std::vector<std::string> link_hosts;
    std::vector<std::string> store_prefixes;  // "market://details?id=", "amzn://apps/android?"
    int timeout_ms = 10000;
    std::size_t max_text_bytes = 64 * 1024;
    std::size_t max_picture_bytes = 4u << 20;
    int max_picture_side = 2048;
    ListLimits limits;
    // http to 127.0.0.1: only for addresses given on the command line or by a test.
    bool loopback_http = false;
    // Extra certificate authority for https (a test's own server); empty: the system's.
    std::string ca_file;
};

// Reads the content file; false (with `why`) when it is not a JSON object. Entries of the
// wrong type, and server addresses that are not https, are left out and named in `why`
// (which then holds a warning while the call still returns true).
bool parse_promo_config(std::string_view text, PromoConfig& out, std::string& why);

// `--promo-url` (both promotion servers) or `--geo-url` (both geo services): https anywhere,
// or http to 127.0.0.1. False with `why` for anything else.
bool check_override(std::string_view url, std::string& why);
void apply_promo_override(PromoConfig& c, std::string_view url);
void apply_geo_override(PromoConfig& c, std::string_view url);

// What may be fetched: https with a host, or http to 127.0.0.1 when `loopback_http` is set.
bool request_allowed(const PromoConfig& c, std::string_view url);
// What may be handed to the browser or the store.
bool link_allowed(const PromoConfig& c, std::string_view url);

// The process-wide configuration. The first call of `config()` after `reset_config()` reads
// `content_dir`/promotion.json (a missing or broken file is logged; the promotions then have
// no servers) and applies the overrides.
struct Overrides {
    std::string promo_url;
    std::string geo_url;
};
Overrides& overrides();
PromoConfig& config(std::string_view content_dir);
// The same, from the running game's content folder (never one relative to where the game
// was started from).
PromoConfig& config();
// Replaces the configuration (tests); `config()` then returns it without reading a file.
void set_config(PromoConfig c);
void reset_config();

}  // namespace game::promo
