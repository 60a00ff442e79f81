#pragma once
// The ads part of the headless dump: requests by type, custom interstitials, held and capped
// requests, and shows, fills and rewards by network and type.

#include <nlohmann/json.hpp>

namespace game {

nlohmann::json ads_dump();

}  // namespace game
