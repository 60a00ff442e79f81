#pragma once

namespace game {

// Rating, sharing, the analytics of play and the promotion downloader's stand-in.
void register_promotion_types();

}  // namespace game
