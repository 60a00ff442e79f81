#pragma once
// Where the level's HUD draws its buttons, bars and panels for the window's size: what a
// person learns of the screen once. Read from the layout by path, the places only - never
// whether a widget is shown, enabled or what it says; that the eyes bot reads off the picture.

#include "game/bot/eyes_vision.h"

namespace engine {
class World;
}

namespace game::eyes {

struct ScreenPlaces {
    int width = 0, height = 0;  // the window they were read for
    bool known = false;
    Box start_button;
    Box fire, zoom, dial, med_kit, air_strike, health_bar;
    Box success_title, success_next, fail_title, fail_restart;
    Box store_play, store_back, resume;
    // The HUD's widgets that lie over the scene, left out when looking for soldiers.
    static constexpr int kMaxIgnored = 20;
    Box ignored[kMaxIgnored];
    int ignored_count = 0;
};

// Reads the places from the level scene's layout; false (places unknown) outside a level.
bool learn_places(const engine::World& world, ScreenPlaces& out);

}  // namespace game::eyes
