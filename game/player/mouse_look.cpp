#include "game/player/mouse_look.h"

#include <algorithm>
#include <cmath>

#include "game/core/array_start_pos.h"
#include "game/core/names.h"
#include "game/core/pref_keys.h"
#include "game/player/in_game_gui.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

using engine::Quat;

void MouseLook::reflect(engine::Reflect<MouseLook>& r) {
    r.field("axes", &MouseLook::axes);
    r.field("noiseX", &MouseLook::noiseX);
    r.field("noiseY", &MouseLook::noiseY);
    r.on<&MouseLook::do_not_move>("do_not_move");
    r.on<&MouseLook::now_move>("now_move");
}

void MouseLook::read_limits() {
    start_x_rot_value = 35;
    if (engine::GameObject* env = world().find_with_tag(tag::env)) {
        if (auto* limits = env->get_component<array_start_pos>()) {
            // In both limit vectors x holds the maximum and y the minimum; z of the yaw vector is
            // the yaw the opening pan heads for.
            minimumX = limits->rot_x_limits.y;
            maximumX = limits->rot_x_limits.x;
            start_x_rot_value = limits->rot_x_limits.z;
            minimumY = limits->rot_y_limits.y;
            maximumY = limits->rot_y_limits.x;
        }
    }
    x_min_limit = minimumX;
    x_max_limit = maximumX;
    y_min_limit = minimumY;
    y_max_limit = maximumY;
    // The level's range is now saved in the four limit fields, and the live range is widened for
    // the pan. The yaw starts at 0, which may lie outside the level's range, and clamping to that
    // range at once would make the view jump.
    minimumX = -360;
    maximumX = 360;
    minimumY = -kPanPitchLimit;
    maximumY = kPanPitchLimit;
}

void MouseLook::awake() {
    read_limits();
}

void MouseLook::start() {
    // The environment is placed when the level starts, possibly after this object woke.
    read_limits();
    if (engine::GameObject* hud = world().find_with_tag(tag::ingamegui)) {
        gui_script = hud->get_component<InGameGUI>();
    }
}

void MouseLook::do_not_move(int id) {
    slider_finger_id_not_move = id;
}

void MouseLook::now_move() {
    slider_finger_id_not_move = -1;
}

float MouseLook::current_field_of_view() const {
    engine::Camera* cam = engine::Camera::main();
    return cam ? cam->field_of_view : 60.0f;
}

namespace {

// What is left of a gap after `dt` seconds of a step that kept `kept` of it each frame at
// 60 frames a second: the same curve in time at any frame rate.
float left_after(float kept, float dt) {
    return std::pow(kept, dt * MouseLook::kTunedFrameRate);
}

}  // namespace

void MouseLook::smoothing_step(float dt) {
    const float kept = left_after(2.0f / 3, dt);
    rotationX = rotationXtemp + (rotationX - rotationXtemp) * kept;
    rotationY = rotationYtemp + (rotationY - rotationYtemp) * kept;
    rotationY = std::fmax(minimumY, std::fmin(rotationY, maximumY));
    rotationX = std::fmax(minimumX, std::fmin(rotationX, maximumX));
}

// The hand-shake of a moving finger: a small zero-mean jitter eased in and out, on the drawn
// view only and as large on the screen at every zoom. Its spread is the same at any frame
// rate: fewer, longer steps each take a larger share of a fresh draw.
void MouseLook::step_hand_shake(float dt, bool moving) {
    if (dt <= 0) return;
    const float kept = left_after(0.99f, dt);
    const float spread = std::sqrt((0.01f / 1.99f) * (1 + kept) / std::fmax(1 - kept, 1e-6f));
    float goal_x = 0, goal_y = 0;
    if (moving) {
        engine::World& w = world();
        const float time = static_cast<float>(w.time().time);
        const float zoom = current_field_of_view() / 60;
        const auto r = [&w] { return static_cast<float>(w.random().range(-10, 11)); };
        goal_x = noiseX * std::cos(time) * r() / 5 * zoom * spread;
        goal_y = noiseY * std::sin(time) * r() / 5 * zoom * spread;
    }
    noisedeltaX = goal_x + (noisedeltaX - goal_x) * kept;
    noisedeltaY = goal_y + (noisedeltaY - goal_y) * kept;
}

void MouseLook::late_update() {
    if (!gui_script) return;
    if (gui_script->Mode != 0) {
        // A finger held through a pause, or lifted in it unseen, turns nothing after it.
        slider_finger_id = -1;
        return;
    }
    const float dt = world().time().delta_time;
    if (!is_flag_ignore_limit) {
        opening_pan(dt);
    } else {
        touch_look(dt);
    }
}

void MouseLook::opening_pan(float dt) {
    const float step = kPanSpeed * dt;
    const float d = start_x_rot_value - rotationXtemp;
    rotationXtemp =
        std::fabs(d) <= step ? start_x_rot_value : rotationXtemp + std::copysign(step, d);
    smoothing_step(dt);
    // In the rig's own frame, as the touch look turns it: a player riding a helicopter pans
    // and looks relative to the ride.
    engine::Transform& tr = transform();
    tr.set_local_rotation(engine::slerp(tr.local_rotation(), Quat::euler(rotationY, rotationX, 0),
                                        1 - left_after(1 - 20 / kTunedFrameRate, dt)));
    if (rotationXtemp == start_x_rot_value) {
        is_flag_ignore_limit = true;
        minimumX = x_min_limit;
        maximumX = x_max_limit;
        minimumY = y_min_limit;
        maximumY = y_max_limit;
    }
}

void MouseLook::touch_look(float dt) {
    engine::Input& input = engine::Input::instance();
    engine::World& w = world();
    if (input.touch_count() == 0) slider_finger_id = -1;
    bool moving = false;
    const float half_width = static_cast<float>(engine::Screen::width) / 2;
    for (int i = 0; i < input.touch_count(); ++i) {
        const engine::Touch& t = input.touch(i);
        if (t.finger_id == slider_finger_id_not_move) continue;
        if (t.phase == engine::TouchPhase::Began) {
            if (t.position.x < half_width && slider_finger_id == -1) slider_finger_id = t.finger_id;
        } else if ((t.phase == engine::TouchPhase::Moved ||
                    (t.phase == engine::TouchPhase::Ended && t.delta_position != engine::Vec2{})) &&
                   t.finger_id == slider_finger_id && axes == MouseXAndY) {
            // A finger lifted in the frame of its last move still turns the view by it, so a
            // quick flick at a low frame rate loses nothing.
            sensitivityX = sensitivityY = current_field_of_view() / 600;
            rotationXtemp += t.delta_position.x * sensitivityX * sensitivity;
            rotationYtemp += t.delta_position.y * sensitivityY * sensitivity;
            moving = true;
            if (engine::Prefs::instance().get_int(keys::tut, 0) == 1) {
                if (engine::GameObject* tut = w.find_with_tag(tag::tutorial)) {
                    tut->send_message(msg::Zoom_tut);
                }
            }
            if (t.phase == engine::TouchPhase::Ended) slider_finger_id = -1;
        } else if ((t.phase == engine::TouchPhase::Ended ||
                    t.phase == engine::TouchPhase::Cancelled) &&
                   t.finger_id == slider_finger_id) {
            slider_finger_id = -1;
        }
    }
    rotationXtemp = std::fmax(x_min_limit, std::fmin(rotationXtemp, x_max_limit));
    rotationYtemp = std::fmax(y_min_limit, std::fmin(rotationYtemp, y_max_limit));
    // The view eases toward the target on every frame of play, not only while the finger
    // moves, so it settles where the finger put it after a flick or a lifted finger.
    smoothing_step(dt);
    step_hand_shake(dt, moving);
    engine::Transform& tr = transform();
    const Quat drawn = Quat::euler(-(rotationY + noisedeltaY), rotationX + noisedeltaX, 0);
    tr.set_local_rotation(
        engine::slerp(tr.local_rotation(), drawn, 1 - left_after(1 - 9 / kTunedFrameRate, dt)));
}

}  // namespace game
