// The ad settings asset and the ad order file read from any bytes. Past not crashing, it
// checks what the readers promise: a refused text leaves the record as it was and says why;
// an accepted one holds only networks and mediations the game knows, and no negative order
// or weight (which would turn the weighted pick's running sums backwards).

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/ads/ad_settings.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void check_types(const game::MediationSettings& m) {
    check(static_cast<int>(m.advertiser) >= 0 &&
          static_cast<int>(m.advertiser) < game::kAdvertiserCount);
    for (const game::AdTypeSettings* t :
         {&m.bannerSettings, &m.interstitialSettings, &m.rewardedSettings}) {
        check(t->Order() >= 0 && t->Weight() >= 0);
    }
}

bool mediation_ok(game::SupportedMediation m) {
    return m == game::SupportedMediation::OrderMediation ||
           m == game::SupportedMediation::PercentMediation;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    game::AdSettings settings;
    settings.externalFileUrl = "untouched";
    std::string why;
    if (game::parse_ad_settings(text, settings, why)) {
        check(why.empty());
        for (const auto& m : settings.mediationSettings)
            check_types(m);
        check(mediation_ok(settings.bannerMediation) &&
              mediation_ok(settings.interstitialMediation) &&
              mediation_ok(settings.rewardedMediation));
        check(settings.interstitialCapSeconds >= 0);
        check(settings.testNetwork.fillRate >= 0 && settings.testNetwork.fillRate <= 1);
    } else {
        check(!why.empty() && settings.externalFileUrl == "untouched");
    }

    game::AdOrder order;
    order.advertisers.resize(1);
    order.advertisers[0].advertiserName = "untouched";
    if (game::parse_ad_order(text, order, why)) {
        check(why.empty());
        for (const auto& m : order.advertisers)
            check_types(m);
        check(mediation_ok(order.interstitialMediation));
    } else {
        check(!why.empty() && order.advertisers.size() == 1 &&
              order.advertisers[0].advertiserName == "untouched");
    }
    return 0;
}
