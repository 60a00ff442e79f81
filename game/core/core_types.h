#pragma once
// Registers the component types of each of the game's folders so scene files can name them.

namespace game {

void register_core_types();     // game/core
void register_spawner_types();  // game/enemies: spawner, point lists, waves, paratroopers
void register_ads_types();      // game/ads
void register_player_types();   // game/player

}  // namespace game
