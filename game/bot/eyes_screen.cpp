/*
 * Works out where the HUD's widgets lie in the picture for the current window size. learn_places()
 * finds the HUD object, looks each widget up by its path and has place_of() turn its layout frame
 * into a pixel box. The result is a snapshot: it records the window size, and the caller has to
 * ask again when that changes.
 */
#include "game/bot/eyes_screen.h"

#include <cmath>

#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/ui/rect_transform.h"

namespace game::eyes {

namespace {

// The HUD's widgets over the scene: the eyes bot does not take their colours for soldiers.
constexpr const char* kIgnored[] = {
    "HUDOverlay/PlayPanel/HealthBar",
    "HUDOverlay/PlayPanel/KillCounter",
    "HUDOverlay/PlayPanel/AirStrikeButton",
    "HUDOverlay/PlayPanel/MedKitButton",
    "HUDOverlay/PlayPanel/RocketKitButton",
    "HUDOverlay/PlayPanel/RocketCounter",
    "HUDOverlay/PlayPanel/PauseButton",
    "HUDOverlay/PlayPanel/OutOfRockets",
    "HUDOverlay/TipsPanel",
    "HUDOverlay/RadioSubtitles/Caption",
    "HUDCanvas/FireButton",
    "HUDCanvas/ZoomButton",
    "HUDCanvas/SwitchButton",
    "HUDCanvas/RadialZoom",
    "HUDCanvas/RoundCounter",
    "HUDCanvas/HeadShotBadge",
};

// The widget's screen box in picture pixels (top-left origin); empty when it has none.
Box place_of(const engine::GameObject& hud, const char* path, int height) {
    const engine::GameObject* o = hud.find_child(path);
    engine::UiFrame f;
    // A path that is not in this HUD gives an empty box rather than a failure, so users of a
    // single place must allow for an empty one.
    if (!o || !engine::compute_ui_frame(*o, f)) return {};
    const engine::Rect r = f.screen_bounds();
    // The layout counts y from the bottom, so top and bottom swap: at height 720, y 20 to 80.5
    // becomes rows 639 to 700. Rounding goes outwards, so partly covered pixels belong to the box.
    return {static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(height - r.ymax())),
            static_cast<int>(std::ceil(r.xmax())), static_cast<int>(std::ceil(height - r.y))};
}

}  // namespace

bool learn_places(const engine::World& world, ScreenPlaces& out) {
    // Cleared first, so a failed search leaves known false and no boxes from an earlier level.
    out = {};
    const engine::GameObject* hud = world.find("InGameGUI");
    if (!hud) return false;
    const int h = engine::Screen::height;
    out.width = engine::Screen::width;
    out.height = h;
    out.start_button = place_of(*hud, "HUDOverlay/StartPanel/StartButton", h);
    out.fire = place_of(*hud, "HUDCanvas/FireButton", h);
    out.zoom = place_of(*hud, "HUDCanvas/ZoomButton", h);
    out.dial = place_of(*hud, "HUDCanvas/RadialZoom", h);
    out.med_kit = place_of(*hud, "HUDOverlay/PlayPanel/MedKitButton", h);
    out.air_strike = place_of(*hud, "HUDOverlay/PlayPanel/AirStrikeButton", h);
    out.health_bar = place_of(*hud, "HUDOverlay/PlayPanel/HealthBar", h);
    out.success_title = place_of(*hud, "HUDOverlay/SuccessPanel/Title", h);
    out.success_next = place_of(*hud, "HUDOverlay/SuccessPanel/NextButton", h);
    out.fail_title = place_of(*hud, "HUDOverlay/FailPanel/Title", h);
    out.fail_restart = place_of(*hud, "HUDOverlay/FailPanel/RestartButton", h);
    out.store_play = place_of(*hud, "HUDOverlay/StorePanel/PlayButton", h);
    out.store_back = place_of(*hud, "HUDOverlay/StorePanel/BackButton", h);
    out.resume = place_of(*hud, "HUDOverlay/PausePanel/ResumeButton", h);
    for (const char* path : kIgnored) {
        const Box b = place_of(*hud, path, h);
        // Empty boxes are left out, which keeps the per-pixel search in Vision::ignored() short.
        if (!b.empty() && out.ignored_count < ScreenPlaces::kMaxIgnored)
            out.ignored[out.ignored_count++] = b;
    }
    // These three are the minimum; the panels, the dial and the other buttons may be missing while
    // known is true.
    out.known = !out.fire.empty() && !out.zoom.empty() && !out.start_button.empty();
    return out.known;
}

}  // namespace game::eyes
