/*
 * Turns the counters behind ad_stats() into one JSON object without changing them. Requests are
 * keyed by ad type, network results by network and then type, and shown interstitials keep their
 * recorded order.
 */
#include "game/ads/ad_dump.h"

#include <cmath>
#include <string>

#include "game/ads/ad_adapters.h"

namespace game {

nlohmann::json ads_dump() {
    const AdStats& s = ad_stats();
    nlohmann::json requests = nlohmann::json::object();
    // Slot 0 is the "none" type, so both loops over types start at 1.
    for (int t = 1; t < kAdTypeCount; ++t)
        requests[ad_type_name(static_cast<SupportedAdTypes>(t))] = s.requests[t];
    nlohmann::json networks = nlohmann::json::object();
    for (int n = 0; n < kAdvertiserCount; ++n) {
        nlohmann::json types = nlohmann::json::object();
        for (int t = 1; t < kAdTypeCount; ++t) {
            const AdStats::Cell& c = s.cells[n][t];
            if (c.shows == 0 && c.fills == 0 && c.rewards == 0) continue;
            types[ad_type_name(static_cast<SupportedAdTypes>(t))] = {
                {"shows", c.shows}, {"fills", c.fills}, {"rewards", c.rewards}};
        }
        // Cells holding only zeros were skipped above, so an idle network does not appear.
        if (!types.empty()) networks[advertiser_name(static_cast<SupportedAdvertisers>(n))] = types;
    }
    nlohmann::json shown = nlohmann::json::array();
    // The time is rounded to tenths: 12.34 becomes 123.4, then 123, then 12.3.
    for (const AdStats::Shown& i : s.interstitials_shown)
        shown.push_back({{"at", std::round(i.at * 10) / 10}, {"levels_won", i.levels_won}});
    return {{"requests", requests},         {"custom_interstitials", s.custom_interstitials},
            {"held_in_play", s.deferred},   {"capped", s.capped},
            {"before_wins", s.before_wins}, {"banner_hides", s.banner_hides},
            {"networks", networks},         {"interstitials_shown", shown}};
}

}  // namespace game
