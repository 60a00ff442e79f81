#pragma once
// A player for the headless runner. It plays through the same controls a person uses: it
// presses the start button, drags a finger on the left half of the screen to look, taps the
// zoom button, drags the radial zoom slider down and taps the fire button - aiming at the
// heads or bodies of living soldiers and waiting, as a person would, for the view to settle
// before each shot, without leading a moving target. It never deals damage itself. In idle mode it
// presses start, fires one unaimed shot straight ahead half a second later (the soldiers stroll
// until a first shot alarms them) and then does nothing more.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/input/scripted_input.h"
#include "platform/scene/math.h"
#include "platform/scene/object_ref.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace game {

class MouseLook;
class InGameGUI;
class Gun;
class GunHanddle;

class ShootingBot {
  public:
    enum class Mode { Play, Idle };

    static constexpr const char* kStartButton = "InGameGUI/HUDOverlay/StartPanel/StartButton";
    static constexpr const char* kFireButton = "InGameGUI/HUDCanvas/FireButton";
    static constexpr const char* kZoomButton = "InGameGUI/HUDCanvas/ZoomButton";
    static constexpr const char* kZoomSlider = "InGameGUI/HUDCanvas/RadialZoom";
    static constexpr const char* kMedKitButton = "InGameGUI/HUDOverlay/PlayPanel/MedKitButton";
    static constexpr const char* kAirStrikeButton =
        "InGameGUI/HUDOverlay/PlayPanel/AirStrikeButton";
    // Hurt this much with this many soldiers standing, the bot calls an air strike it has
    // (with any soldier standing once its med kits are gone); then it waits for the jet
    // before it calls another. A med kit it may still use meanwhile.
    static constexpr int kAirStrikeAtHealth = 40;
    static constexpr std::size_t kAirStrikeForSoldiers = 5;
    static constexpr int kAirStrikeWait = 60 * 9;
    // At or below this health a playing bot heals with a med kit when it has one.
    static constexpr int kHealAtHealth = 30;
    static constexpr int kLookFinger = 0;
    static constexpr int kSliderFinger = 1;
    static constexpr int kButtonFinger = 2;
    static constexpr int kHealFinger = 3;
    static constexpr float kMaxDragPerFrame = 60;  // pixels: a quick but human swipe
    // How far past the target the finger goes, as a share of what the view still lacks.
    static constexpr float kChaseGain = 2.0f;
    // How fast a lasting lack builds up the push.
    static constexpr float kChaseBuild = 0.1f;
    // Frames the bot looks at the end screen before its run ends.
    static constexpr int kFramesAfterEndScreen = 30;
    static constexpr int kGiveUpHiddenFrames = 180;
    // While the target hides, how often the bot looks round for another in the open.
    static constexpr int kLookAroundHiddenFrames = 30;
    // How much less a vehicle is worth turning to than a soldier at the same angle.
    static constexpr float kVehicleTurn = 20;
    // Share of targets picked by the head rather than the body.
    static constexpr float kHeadShare = 0.8f;
    // A vehicle getting away along a route that loses the level is worth this much turning.
    static constexpr float kFleeingFirst = 900;
    // A barrel with this many soldiers inside its kill radius is worth a bullet, and this
    // much turning.
    static constexpr std::size_t kBarrelForSoldiers = 2;
    static constexpr float kBarrelTurn = 30;
    static constexpr const char* kSwitchButton = "InGameGUI/HUDCanvas/SwitchButton";
    // Frames to wait after a weapon switch for the other weapon to come up.
    static constexpr int kSwitchWait = 40;

    explicit ShootingBot(Mode mode, std::uint32_t seed = 1);

    // Once after every frame: reads the scene and queues the next touches.
    void after_frame(engine::World& world);

    bool finished() const { return finished_; }
    int shots_requested() const { return taps_; }

  private:
    enum class Phase { Starting, Zooming, Sliding, Aiming, Waiting };
    static constexpr int kIdleShotWait = 30;  // frames from the start to the idle mode's one shot

    bool press_start(engine::World& world);
    bool tap_widget(engine::World& world, const char* path, int finger);
    void choose_target(engine::World& world);
    static engine::Vec3 eye_of(engine::GameObject& player);
    void keep_aim(engine::World& world, MouseLook& look);
    void look_towards(engine::World& world, MouseLook& look, engine::Vec3 eye, engine::Vec3 point);
    void lift_look_finger();
    void heal_if_hurt(engine::World& world, const InGameGUI& gui);
    float random01();
    // Takes the rocket launcher for a standing vehicle while rockets last and the rifle for
    // anything else; true when it pressed the switch.
    bool pick_weapon(engine::World& world, const GunHanddle& holder, const Gun& gun);

    Mode mode_;
    std::uint32_t rng_;
    engine::ScriptedInput script_;
    Phase phase_ = Phase::Starting;
    int wait_ = 0;
    int settled_ = 0;
    int hidden_ = 0;  // frames the target has been out of sight
    int heal_wait_ = 0;
    int strike_wait_ = 0;
    int settle_needed_ = 20;
    float chase_x_ = 0, chase_y_ = 0;  // the push built up on the current target
    int taps_ = 0;
    int shots_seen_ = 0;
    int end_frames_ = 0;
    bool finished_ = false;
    bool slider_done_ = false;
    engine::ObjectRef target_;
    bool finger_down_ = false;
    engine::Vec2 finger_;
    float pitch_sign_ = 1;
    float yaw_sign_ = 1;
    std::vector<engine::GameObject*> scratch_;
};

}  // namespace game
