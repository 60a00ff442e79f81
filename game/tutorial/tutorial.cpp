/*
 * Swaps instruction panels as the look, zoom and shoot messages arrive, and records the current
 * step in the preference "tut", where other code can read it. The handlers don't test the step
 * themselves, so the order of the lesson rests on whoever sends the messages. The static running
 * flag is shared with the route followers. A second component notes the main camera when play
 * begins.
 */
#include "game/tutorial/tutorial.h"

#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "game/core/pref_keys.h"
#include "game/core/scene_helpers.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/type_info.h"
#include "platform/scene/world.h"

namespace game {

namespace {

void set_step(int step) {
    engine::Prefs::instance().set_int(keys::tut, step);
}

}  // namespace

// Handlers are bound by string, so a sender's message name must match letter for letter, the
// capital in Zoom_tut included.
void tutorial::reflect(engine::Reflect<tutorial>& r) {
    r.field("move_tut_panel", &tutorial::move_tut_panel);
    r.field("zoom_btn_panel", &tutorial::zoom_btn_panel);
    r.field("shoot_tut_panel", &tutorial::shoot_tut_panel);
    r.on<&tutorial::Zoom_tut>("Zoom_tut");
    r.on<&tutorial::zoom_move_tut>("zoom_move_tut");
    r.on<&tutorial::complete_tut>("complete_tut");
    r.on<&tutorial::move_tut>("move_tut");
}

void tutorial::start() {
    // The guided start is switched off: the step moves to 100 before the first-run test,
    // which therefore never passes.
    set_step(kSwitchedOff);
    if (engine::Prefs::instance().get_int(keys::tut, 0) != kNotStarted) return;
    show(move_tut_panel, true);
    set_step(kLook);
    is_tut_running = true;
}

void tutorial::Zoom_tut() {
    show(move_tut_panel, false);
    show(zoom_btn_panel, true);
    set_step(kZoom);
}

// Ends the zoom step and opens the shoot step, so the stored value goes from 2 to 3.
void tutorial::zoom_move_tut() {
    set_step(kShoot);
    show(zoom_btn_panel, false);
    show(shoot_tut_panel, true);
}

void tutorial::complete_tut() {
    set_step(kCompleted);
    show(shoot_tut_panel, false);
    // The flag is static and outlives this object, so clearing it here is what lets the route
    // followers move again.
    is_tut_running = false;
    game_object().set_active(false);
}

void tut_manager::reflect(engine::Reflect<tut_manager>& r) {
    r.field("should_show_help", &tut_manager::should_show_help);
    r.field("main_camera_obj", &tut_manager::main_camera_obj);
    r.field("enemy_hint_obj", &tut_manager::enemy_hint_obj);
    r.on<&tut_manager::custom_start>("custom_start");
    r.on<&tut_manager::stop_help>("stop_help");
    r.on<&tut_manager::send_hint_effect>("send_hint_effect");
}

void tut_manager::custom_start() {
    // The tagged object is only a fallback for when the engine reports no main camera; with
    // neither, the reference keeps its earlier value.
    if (engine::Camera* cam = engine::Camera::main()) {
        main_camera_obj = cam->game_object().ref();
    } else if (engine::GameObject* o = world().find_with_tag(tag::MainCamera)) {
        main_camera_obj = o->ref();
    }
    if (GameManager::level_no <= 3) send_hint_effect();
}

void tut_manager::send_hint_effect() {
    // The soldiers are walked for a hint that was never drawn; nothing changes.
    for (engine::GameObject* soldier : world().objects_with_tag(tag::enemy_soldier))
        (void)soldier;
}

void tut_manager::stop_help() {
    should_show_help = false;
    game_object().set_active(false);
}

void register_tutorial_types() {
    engine::register_types<tutorial, tut_manager>();
}

}  // namespace game
