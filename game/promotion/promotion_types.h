#pragma once

namespace game {

// Rating, sharing, the analytics of play, the promotion downloader, the release checks and
// the custom banners, interstitials and icons.
void register_promotion_types();

}  // namespace game
