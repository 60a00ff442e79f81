// The promotion readers on any bytes. Past not crashing, it checks what they promise: a list
// holds no more than its limit of items, every item is printable UTF-8 of at most the item
// limit; a country piece is short printable text; the two parts of a native id come from the
// id; and an address or link the checks let through has none of the characters a shell or a
// browser would take for more than an address.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/promotion/promo_config.h"
#include "game/promotion/promo_text.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool has_unsafe_char(std::string_view s) {
    return s.find_first_of(" \t\r\n\"'`$|;<>\\{}^") != std::string_view::npos ||
           std::any_of(s.begin(), s.end(), [](char c) {
               return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f;
           });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    namespace promo = game::promo;
    const promo::ListLimits limits{16, 64};
    for (std::string_view seps : {std::string_view(",\n"), std::string_view(",")}) {
        const promo::ListRead list = promo::read_list(text, seps, limits);
        check(list.items.size() <= limits.max_items);
        for (const std::string& item : list.items) {
            check(item.size() <= limits.max_item_bytes);
            check(promo::printable_utf8(item));
        }
    }
    for (std::size_t index : {4u, 6u}) {
        if (auto piece = promo::geo_piece(text, index)) {
            check(!piece->empty() && piece->size() <= 64 && promo::printable_utf8(*piece));
        }
    }
    const promo::NativeId id = promo::cut_native_id(text);
    check(text.substr(0, id.part1.size()) == id.part1);
    check(id.part2.empty() || text.find(id.part2) != std::string_view::npos);
    (void)promo::is_own_link(text, "com.sniperstudio.sniper");

    promo::PromoConfig config;
    std::string why;
    if (promo::parse_promo_config(text, config, why)) {
        for (const std::string* server : {&config.local_server, &config.global_server,
                                          &config.geo_primary, &config.geo_secondary}) {
            check(server->empty() || server->rfind("https://", 0) == 0 ||
                  server->rfind("HTTPS://", 0) == 0 || promo::request_allowed(config, *server));
        }
    }
    promo::PromoConfig lists;
    lists.link_hosts = {"play.google.com"};
    lists.store_prefixes = {"market://details?id="};
    lists.loopback_http = true;
    if (promo::link_allowed(lists, text)) check(!has_unsafe_char(text));
    if (promo::request_allowed(lists, text)) check(!has_unsafe_char(text));
    if (promo::check_override(text, why)) check(!has_unsafe_char(text));
    return 0;
}
