#pragma once
// The ads part of the headless dump: requests by type, custom interstitials, held and capped
// requests and those skipped before the player's first wins, shows, fills and rewards by
// network and type, and when each interstitial went up.

#include <nlohmann/json.hpp>

namespace game {

nlohmann::json ads_dump();

}  // namespace game
