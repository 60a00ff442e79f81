#pragma once

namespace game {

// Registers the player's health and start-point components for scene files.
void register_player_health_types();

}  // namespace game
