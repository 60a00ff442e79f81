/*
 * Turns touches, slider moves and button presses into zoom, fire and look settings, and draws the
 * HUD's answer to them. A press on the zoom dial claims one finger, which late_update follows
 * through Input until it ends, sending each new value to the objects tagged as guns. Fire and zoom
 * presses go through FPSInputController to the GunHanddle on the same object, and the held fire
 * button reaches it through the player. The look slider and the step buttons instead write
 * statics, MouseLook::sensitivity and Gun::IndexZoom, so their effect is not tied to one object.
 */
#include "game/player/touch_controls.h"

#include <algorithm>
#include <cmath>

#include "game/core/game_data.h"
#include "game/core/names.h"
#include "game/core/pref_keys.h"
#include "game/player/in_game_gui.h"
#include "game/player/mouse_look.h"
#include "game/weapon/gun.h"
#include "game/weapon/gun_handdle.h"
#include "platform/anim/animation.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

namespace game {

using engine::GameObject;

namespace {

// Null when no object has the tag or the tagged one carries no InGameGUI, so callers must test the
// result.
InGameGUI* find_hud(engine::World& w) {
    GameObject* hud = w.find_with_tag(tag::ingamegui);
    return hud ? hud->get_component<InGameGUI>() : nullptr;
}
}  // namespace

// ---- radial_slider_zoom ----

void radial_slider_zoom::reflect(engine::Reflect<radial_slider_zoom>& r) {
    r.field("_bar", &radial_slider_zoom::_bar);
    r.field("button", &radial_slider_zoom::button);
    r.on<&radial_slider_zoom::value_change>("value_change");
    r.on<&radial_slider_zoom::not_move_at_this_id>("not_move_at_this_id");
}

// Draws the bar and knob at the starting value, since value_change otherwise runs only when the
// value changes.
void radial_slider_zoom::start() {
    if (GameObject* p = world().find_with_tag(tag::Player)) player_obj = p->ref();
    value_change(_value);
}

// With an arc of 155 the half gap is 102.5, so the result lies between -102.5 and 257.5. A
// continued finger going from 170 to -175 turns by 15, not -345, and reads 185.
float radial_slider_zoom::follow_angle(float angle, float last, bool continued) {
    const float half_gap = (360 - kArcDegrees) / 2;
    float a = angle;
    if (continued) {
        a = last + engine::wrap_angle(angle - last);
    } else {
        // Moves the cut from 180 to the middle of the gap. A fresh -100 stays -100 and later reads
        // as value 0, while -110 becomes 250 and reads as 100.
        a = std::fmod(a + half_gap, 360.0f);
        if (a < 0) a += 360;
        a -= half_gap;
    }
    // Without this hold the angle would pile up whole turns, and a finger that had circled twice
    // would have to circle back before the knob moved.
    return std::clamp(a, -half_gap, kArcDegrees + half_gap);
}

// Angles in the gap read as the nearer end: -30 gives 0, 77.5 gives 50 and 200 gives 100.
float radial_slider_zoom::value_at(float followed_angle) {
    return std::clamp(followed_angle / kArcDegrees, 0.0f, 1.0f) * 100;
}

// A second finger pressed while the first still holds the dial does not take it over.
void radial_slider_zoom::on_pointer_down(const engine::PointerEvent& e) {
    can_save_value = true;
    if (slider_finger_id == -1) take_finger(e.finger, e.position);
}

// finger_seen is cleared first so that the press is read as it stands, not as a turn from the last
// finger's angle. The message to the player is matched by now_move in release(), and the closing
// turn_to lets a plain tap set the value.
void radial_slider_zoom::take_finger(int finger, engine::Vec2 position) {
    slider_finger_id = finger;
    touch_start = true;
    finger_seen = false;
    if (GameObject* p = player_obj.get()) p->send_message(msg::do_not_move, finger);
    turn_to(position);
}

// Works in the dial's own frame, so the centre and radius hold however the dial is placed or
// scaled on screen. Without a frame nothing changes.
void radial_slider_zoom::turn_to(engine::Vec2 position) {
    engine::UiFrame f;
    if (!engine::compute_ui_frame(game_object(), f)) return;
    const engine::Vec2 d = f.to_screen.inverse().apply(position) - f.rect.center();
    const float radius = std::min(f.rect.w, f.rect.h) / 2;
    // Near the centre a tiny move swings the angle widely. On a 200 by 200 dial the inner 25 units
    // are skipped, and finger_angle is kept so that following resumes from it.
    if (d.length() <= radius * kCentreShare) return;
    const float angle = std::atan2(d.x, d.y) * engine::kRad2Deg;  // clockwise from the top
    finger_angle = follow_angle(angle, finger_angle, finger_seen);
    finger_seen = true;
    const float v = value_at(finger_angle);
    // finger_angle is already stored by now. It must go on following in the gap, where the value
    // stays at 0 or 100 and nothing needs redrawing.
    if (v == _value) return;
    _value = v;
    value_change(_value);
    // Every weapon keeps the dial's value, so a switch keeps the zoom.
    for (GameObject* g : world().objects_with_tag(tag::gun))
        g->send_message(msg::fov_radial_slider_value, _value);
}

// Runs only while no finger holds the dial, so the gun's value can't pull the knob from under a
// finger. It changes the display and sends nothing back to the guns.
void radial_slider_zoom::show_gun_value() {
    GameObject* p = player_obj.get();
    auto* holder = p ? p->get_component<GunHanddle>() : nullptr;
    const Gun* gun = holder ? holder->CurrentGun : nullptr;
    if (!gun || gun->value_radial_slider == _value) return;
    _value = std::clamp(gun->value_radial_slider, 0.0f, 100.0f);
    value_change(_value);
}

// Frees the dial for the next press and ends the player's do_not_move. The value stays as the
// finger left it.
void radial_slider_zoom::release() {
    slider_finger_id = -1;
    can_save_value = false;
    finger_seen = false;
    if (GameObject* p = player_obj.get()) p->send_message(msg::now_move);
}

void radial_slider_zoom::late_update() {
    if (slider_finger_id == -1) {
        show_gun_value();
        return;
    }
    const engine::Touch* t = engine::Input::instance().find_touch(slider_finger_id);
    // The finger can be gone without its end having been seen here. Keeping its id would make
    // on_pointer_down refuse later presses.
    if (!t) {
        release();
        return;
    }
    // An ended touch passes both tests: its last position is read before the dial is let go. A
    // cancelled one is released without reading its position.
    if (t->phase == engine::TouchPhase::Moved || t->phase == engine::TouchPhase::Ended) {
        turn_to(t->position);
    }
    if (t->phase == engine::TouchPhase::Ended || t->phase == engine::TouchPhase::Cancelled) {
        release();
    }
}

// Draws only, leaving _value to the caller. A value of 50 fills 77.5 / 360, about 0.215 of the
// ring, and turns the knob by -77.5 degrees, so the bar's end and the knob agree.
void radial_slider_zoom::value_change(float v) {
    const float fill = std::clamp(v, 0.0f, 100.0f) / 100 * kArcDegrees / 360;
    if (GameObject* bar = _bar.get()) {
        if (auto* img = bar->get_component<engine::Image>()) img->fill_amount = fill;
    }
    if (GameObject* knob = button.get()) {
        knob->transform().set_local_euler_angles(engine::Vec3{0, 0, fill * -360});
    }
}

// ---- FPSInputController ----

void FPSInputController::reflect(engine::Reflect<FPSInputController>& r) {
    r.field("zoom_slider", &FPSInputController::zoom_slider);
    r.field("store_script", &FPSInputController::store_script);
    r.on<&FPSInputController::shoot_pressed>("shoot_pressed");
    r.on<&FPSInputController::zoom_pressed>("zoom_pressed");
}

// Both pointers are looked up once and kept, so a HUD or GunHanddle that appears later is not
// picked up.
void FPSInputController::start() {
    gunHanddle = game_object().get_component<GunHanddle>();
    gui_script = find_hud(world());
}

// Runs only while the HUD's Mode is 0. `called` remembers the last toggle, so a slider resting at
// 0.4 zooms once and not on each frame. Both directions go through the same zoom_pressed.
void FPSInputController::update() {
    if (!gui_script || gui_script->Mode != 0) return;
    GameObject* s = zoom_slider.get();
    auto* slider = s ? s->get_component<engine::Slider>() : nullptr;
    if (!slider) return;
    const float v = slider->value();
    if (v >= 0.05f && !called) {
        zoom_pressed();
        if (GameObject* f = world().find_with_tag(tag::fade)) f->send_message(msg::fade_in);
        called = true;
    } else if (v <= 0.05f && called) {
        zoom_pressed();
        if (GameObject* f = world().find_with_tag(tag::fade)) f->send_message(msg::fade_in);
        called = false;
    }
}

// The held fire button calls this on every frame, and it sets no firing rate of its own. A missing
// tutorial key reads as 0 and sends no message.
void FPSInputController::shoot_pressed() {
    if (gunHanddle) gunHanddle->Shoot();
    if (engine::Prefs::instance().get_int(keys::tut, 0) == 3) {
        if (GameObject* t = world().find_with_tag(tag::tutorial))
            t->send_message(msg::complete_tut);
    }
}

void FPSInputController::zoom_pressed() {
    if (gunHanddle) gunHanddle->Zoom();
}

// ---- continous_clicked ----

void continous_clicked::reflect(engine::Reflect<continous_clicked>&) {}

void continous_clicked::start() {
    GameObject* p = world().find_with_tag(tag::Player);
    if (!p) {
        engine::Log::info("Player object is not found");
        return;
    }
    input_controller_script = p->get_component<FPSInputController>();
}

void continous_clicked::update() {
    auto* b = game_object().get_component<engine::Button>();
    if (!b || !b->held()) return;
    // The warning is logged once, since this branch would otherwise repeat on every frame the
    // button is held.
    if (!input_controller_script) {
        if (!warned_) engine::Log::info("FPSInputController is not found on player");
        warned_ = true;
        return;
    }
    input_controller_script->shoot_pressed();
}

// ---- sensitivity_value ----

void sensitivity_value::reflect(engine::Reflect<sensitivity_value>& r) {
    r.field("sen_slider", &sensitivity_value::sen_slider);
    r.on<&sensitivity_value::set_value>("set_value");
    r.on<&sensitivity_value::on_slider_change>("on_slider_change");
}

void sensitivity_value::on_enable() {
    set_value();
}

void sensitivity_value::start() {
    set_value();
}

// The stored value is twice the slider's: 1.5 shows as 0.75 and gives a sensitivity of 1.5. On a
// first run 1 is stored and the slider stands at 0.5.
void sensitivity_value::set_value() {
    engine::Prefs& prefs = engine::Prefs::instance();
    GameObject* s = sen_slider.get();
    auto* slider = s ? s->get_component<engine::Slider>() : nullptr;
    float shown = 0.5f;
    if (prefs.has_key(keys::sen_value)) {
        shown = prefs.get_float(keys::sen_value, 1) / 2;
    } else {
        prefs.set_float(keys::sen_value, 1);
    }
    if (slider) {
        // Set without notifying so that showing the value does not count as a change by the
        // player. Reading it back makes the sensitivity match what the slider really holds.
        slider->set_value_without_notify(shown);
        shown = slider->value();
    }
    MouseLook::sensitivity = 2 * shown;
}

void sensitivity_value::on_slider_change() {
    GameObject* s = sen_slider.get();
    auto* slider = s ? s->get_component<engine::Slider>() : nullptr;
    if (!slider) return;
    // The lower limit keeps the look from freezing: a slider at 0 stores 0.1, and set_value then
    // moves it to 0.05.
    const float stored = std::clamp(2 * slider->value(), kMinStored, kMaxStored);
    engine::Prefs::instance().set_float(keys::sen_value, stored);
    set_value();
}

// ---- clip_size_manager ----

void clip_size_manager::reflect(engine::Reflect<clip_size_manager>& r) {
    r.field("bullets", &clip_size_manager::bullets);
    r.field("fired_bullet_anim", &clip_size_manager::fired_bullet_anim);
    r.on<&clip_size_manager::set_bullet_active>("set_bullet_active");
}

// Without game data one round is assumed. With a clip of 3, icons 1 to 3 show and the others are
// hidden.
void clip_size_manager::start() {
    game_data* data = game_data::Instance();
    last_time_bullets = data ? data->ist_clip_size : 1;
    for (std::size_t i = 1; i < bullets.size(); ++i) {
        if (GameObject* o = bullets[i].get())
            o->set_active(static_cast<int>(i) <= last_time_bullets);
    }
}

void clip_size_manager::set_bullet_active(int numbers) {
    if (numbers < last_time_bullets) {
        if (GameObject* a = fired_bullet_anim.get()) a->set_active(true);
    }
    // With 2 rounds icons 1 and 2 stay on; 0 hides them all, and a number above the icon count
    // shows them all.
    for (std::size_t i = 1; i < bullets.size(); ++i) {
        if (GameObject* o = bullets[i].get()) o->set_active(numbers >= static_cast<int>(i));
    }
}

// ---- fade ----

void fade::reflect(engine::Reflect<fade>& r) {
    r.field("anim_name", &fade::anim_name);
    r.on<&fade::fade_in>("fade_in");
}

void fade::start() {
    anim = game_object().get_component<engine::Animation>();
}

void fade::fade_in() {
    // Counts requests, including those with no animation to play.
    ++fades_played;
    if (anim && !anim_name.empty()) {
        // Rewound first so that a fade asked for during the last one starts from its beginning.
        anim->rewind(anim_name);
        anim->cross_fade(anim_name, 0.1f);
    }
}

// ---- ZoomInOut ----

void ZoomInOut::reflect(engine::Reflect<ZoomInOut>& r) {
    r.field("imgActive", &ZoomInOut::imgActive);
    r.field("imgSimple", &ZoomInOut::imgSimple);
    r.field("btnType", &ZoomInOut::btnType);
}

void ZoomInOut::on_pointer_down(const engine::PointerEvent&) {
    if (GameObject* a = imgActive.get()) a->set_active(true);
    if (GameObject* s = imgSimple.get()) s->set_active(false);
}

// The step changes on release, not on press. IndexZoom is shared by both buttons, and each one's
// test keeps its own step within 0 to 3.
void ZoomInOut::on_pointer_up(const engine::PointerEvent&) {
    if (GameObject* a = imgActive.get()) a->set_active(false);
    if (GameObject* s = imgSimple.get()) s->set_active(true);
    engine::Log::info("here");
    if (btnType == zoomIn) {
        if (Gun::IndexZoom <= 2) ++Gun::IndexZoom;
    } else if (Gun::IndexZoom > 0) {
        --Gun::IndexZoom;
    }
}

// ---- camerarotate ----

void camerarotate::reflect(engine::Reflect<camerarotate>& r) {
    r.field("minimumY", &camerarotate::minimumY);
    r.field("maximumY", &camerarotate::maximumY);
    r.field("aimSens", &camerarotate::aimSens);
    r.field("normalSens", &camerarotate::normalSens);
    r.field("speed", &camerarotate::speed);
    r.field("smooth", &camerarotate::smooth);
    r.on<&camerarotate::dorecoil>("dorecoil");
}

void camerarotate::update() {
    engine::Input& input = engine::Input::instance();
    // "Aim" is the space bar on a desktop; the mouse is finger 0.
    if (input.key_held(engine::Key::Space)) {
        sensitivityY = aimSens;
        engine::Log::info("zooming");
    } else {
        sensitivityY = normalSens;
    }
    float mouse_y = 0;
    if (const engine::Touch* t = input.find_touch(0)) mouse_y = t->delta_position.y;
    rotationY += mouse_y * sensitivityY * smooth * world().time().delta_time * speed;
    // The running angle itself is limited, not just the one applied. Otherwise pushing past the
    // limit would build up an excess that has to be undone before the view turns back.
    rotationY = std::max(minimumY, std::min(rotationY, maximumY));
    const engine::Vec3 e = transform().local_euler_angles();
    transform().set_local_euler_angles(engine::Vec3{-rotationY, e.y, 0});
}

// Only the running angle changes here; the view moves at the next update, which also applies the
// limits.
void camerarotate::dorecoil(float recoil) {
    rotationY += world().time().delta_time * recoil * 20;
}

void register_control_types() {
    engine::register_types<MouseLook, radial_slider_zoom, FPSInputController, continous_clicked,
                           sensitivity_value, clip_size_manager, fade, ZoomInOut, camerarotate>();
}

}  // namespace game
