#pragma once
// What the HUD needs from the date check and the link table, in the small form the level
// scene uses until those pieces arrive. Each keeps the names and entry points the rest of the
// game calls, so the real ones replace these without touching their callers.

#include <string>
#include <string_view>

#include "game/ads/screen_ads.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace engine {
class GameObject;
}

namespace game {

// The date check's release flag; it is the same switch that lets interstitials through.
struct read_date {
    static inline bool& dev_release = screen_ads::release_mode;
};

// The game's store and more-games links; `open` hands one to the system browser (https only,
// never through a shell).
struct links {
    static inline std::string rate_us_link;
    static inline std::string more_games_link;
    static inline std::string more_games_link1;
    static void open(std::string_view url);
};

}  // namespace game
