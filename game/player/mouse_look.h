#pragma once
// The touch look on the player object (tag "Player"): a finger dragged on the left half of
// the screen turns the view, slower as the scope narrows the field of view. At the start of
// a level the view pans to the level's start yaw; from then on the level's turning limits
// (from the environment's rot_x_limits and rot_y_limits) hold. Look input counts only while
// the HUD is in play mode. A finger that belongs to the zoom slider never turns the view.
//
// A drag of d pixels turns the view d x field of view / 600 x sensitivity degrees, once it
// has settled, at any frame rate: the easing follows game time. The finger's hand-shake is
// drawn on the view only, so it never moves where the player aims.

#include "platform/scene/component.h"

namespace game {

class InGameGUI;

class MouseLook : public engine::Component {
  public:
    enum RotationAxes { MouseXAndY = 0, MouseX = 1, MouseY = 2 };

    static inline float sensitivity = 1;
    static constexpr float kPanSpeed = 300;  // degrees a second
    static constexpr float kPanPitchLimit = 40;
    // The per-frame easing was tuned at 60 frames a second.
    static constexpr float kTunedFrameRate = 60;

    RotationAxes axes = MouseXAndY;
    float sensitivityX = 15;
    float sensitivityY = 15;
    float minimumX = -360;
    float maximumX = 360;
    float minimumY = -60;
    float maximumY = 60;
    float rotationX = 0;
    float rotationY = 0;
    float rotationXtemp = 0;
    float rotationYtemp = 0;
    float noiseX = 0.1f;
    float noiseY = 0.1f;
    float noisedeltaX = 0;  // the hand-shake's offsets in degrees, on the drawn view
    float noisedeltaY = 0;
    bool is_flag_ignore_limit = false;
    float start_x_rot_value = 35;
    float x_max_limit = 360, x_min_limit = -360, y_min_limit = -60, y_max_limit = 60;
    InGameGUI* gui_script = nullptr;
    int slider_finger_id_not_move = -1;
    int slider_finger_id = -1;

    void awake() override;
    void start() override;
    void late_update() override;

    void do_not_move(int id);
    void now_move();

    // The camera whose field of view sets the turn rate (the scene's main camera).
    float current_field_of_view() const;

    static void reflect(engine::Reflect<MouseLook>& r);

  private:
    void read_limits();
    void smoothing_step(float dt);
    void step_hand_shake(float dt, bool moving);
    void opening_pan(float dt);
    void touch_look(float dt);
};

}  // namespace game
