#pragma once
// The level's touch controls besides the look: the radial zoom slider, the player's fire
// and zoom entry points, the fire button that repeats while held, the sensitivity slider,
// the HUD's round counter, the scope's fade, the step zoom buttons and a desktop vertical
// look with recoil.

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"
#include "platform/ui/pointer.h"

namespace engine {
class Animation;
}

namespace game {

class GunHanddle;
class InGameGUI;

// The radial zoom dial: a finger pressed on it and turned round its centre zooms the scope,
// 0 with the knob at rest (the top of the ring) to 100 at the end of the arc, clockwise. The
// value is where the finger points; past either end it holds that end, and a finger that
// goes on round the back takes the knob again only once it is nearer the knob's side of the
// arc. Round the very centre the finger's angle is not read. Its finger is kept out of the
// touch look, and while no finger holds it the dial shows the value the gun in hand keeps.
class radial_slider_zoom : public engine::Component, public engine::PointerHandler {
  public:
    static constexpr float kArcDegrees = 155;
    static constexpr float kCentreShare = 0.25f;  // of the dial's radius: no angle read there

    engine::ObjectRef _bar;    // radial fill image
    engine::ObjectRef button;  // turns round the dial's centre; the knob sits on it at the top
    float _value = 0;
    bool can_save_value = false;
    int slider_finger_id = -1;
    bool touch_start = false;  // a first press has been taken
    engine::ObjectRef player_obj;
    // The finger's angle in degrees clockwise from the knob's rest, followed turn by turn
    // and held within half the gap beyond either end of the arc; `finger_seen` once the
    // finger has been read away from the centre since it pressed.
    float finger_angle = 0;
    bool finger_seen = false;

    void start() override;
    void late_update() override;
    void value_change(float v);
    void not_move_at_this_id(int) {}

    // The finger's angle continued from `last` by the nearest turn (`continued`) or, for a
    // finger just read, as it stands with the gap split at its middle; then held within half
    // the gap beyond the arc's ends.
    static float follow_angle(float angle, float last, bool continued);
    // The value, 0 to 100, for a followed finger angle.
    static float value_at(float followed_angle);

    unsigned pointer_events() const override { return engine::kPointerDown; }
    void on_pointer_down(const engine::PointerEvent& e) override;

    static void reflect(engine::Reflect<radial_slider_zoom>& r);

  private:
    void take_finger(int finger, engine::Vec2 position);
    void turn_to(engine::Vec2 position);
    void show_gun_value();
    void release();
};

// The fire and zoom entry points on the player object, and the linear zoom slider's toggle.
class FPSInputController : public engine::Component {
  public:
    GunHanddle* gunHanddle = nullptr;
    engine::ObjectRef zoom_slider;  // a linear Slider, 0..1
    InGameGUI* gui_script = nullptr;
    engine::ObjectRef store_script;
    bool called = false;

    void start() override;
    void update() override;
    void shoot_pressed();
    void zoom_pressed();

    static void reflect(engine::Reflect<FPSInputController>& r);
};

// A button that fires on every frame while it is held.
class continous_clicked : public engine::Component {
  public:
    FPSInputController* input_controller_script = nullptr;

    void start() override;
    void update() override;
    static void reflect(engine::Reflect<continous_clicked>& r);

  private:
    bool warned_ = false;
};

// The look-sensitivity slider of the settings panel (0..1 shows half the stored value).
class sensitivity_value : public engine::Component {
  public:
    static constexpr float kMinStored = 0.1f;
    static constexpr float kMaxStored = 2;

    engine::ObjectRef sen_slider;

    void on_enable() override;
    void start() override;
    void set_value();
    void on_slider_change();
    static void reflect(engine::Reflect<sensitivity_value>& r);
};

// The HUD's round counter: icon i shows while at least i rounds are ready.
class clip_size_manager : public engine::Component {
  public:
    std::vector<engine::ObjectRef> bullets;  // entry 0 not used
    engine::ObjectRef fired_bullet_anim;
    int last_time_bullets = 1;

    void start() override;
    void set_bullet_active(int numbers);
    static void reflect(engine::Reflect<clip_size_manager>& r);
};

// The scope's fade (on the object tagged "fade").
class fade : public engine::Component {
  public:
    engine::Animation* anim = nullptr;
    std::string anim_name;
    int fades_played = 0;

    void start() override;
    void fade_in();
    static void reflect(engine::Reflect<fade>& r);
};

// A step zoom button: raises or lowers the scope's zoom step when released.
class ZoomInOut : public engine::Component, public engine::PointerHandler {
  public:
    enum ButtonType { zoomIn = 0, zoomOut = 1 };

    engine::ObjectRef imgActive, imgSimple;
    ButtonType btnType = zoomIn;

    unsigned pointer_events() const override { return engine::kPointerDown | engine::kPointerUp; }
    void on_pointer_down(const engine::PointerEvent&) override;
    void on_pointer_up(const engine::PointerEvent&) override;
    static void reflect(engine::Reflect<ZoomInOut>& r);
};

// Desktop vertical look with recoil: the mouse (finger 0) turns the view up and down.
class camerarotate : public engine::Component {
  public:
    float sensitivityY = 6;
    float minimumY = -70;
    float maximumY = 70;
    float rotationY = 0;
    float aimSens = 2;
    float normalSens = 6;
    float speed = 1;
    float smooth = 0.5f;

    void update() override;
    void dorecoil(float recoil);
    static void reflect(engine::Reflect<camerarotate>& r);
};

void register_control_types();

}  // namespace game
