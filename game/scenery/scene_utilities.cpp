/*
 * Small components that share no state and act on their own object or on one a scene reference
 * names. The one-off ones do their work in awake() or start(), while rotate, BlinkingText and
 * MenuGUI work every frame in update(). Two of them meet by message: texture_no sends a number to
 * another object, where change_textures takes it as change_tex. A missing component or reference
 * is logged or passed over, never followed.
 */
#include "game/scenery/scene_utilities.h"

#include <string>

#include "game/core/game_data.h"
#include "game/player/hud_stand_ins.h"
#include "platform/anim/animation.h"
#include "platform/input/input.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_codecs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/ui/text.h"

namespace game {

namespace {

// Must stay the same as the name change_textures::reflect() registers, or the relayed number finds
// no handler there.
const engine::NameId kChangeTex("change_tex");
constexpr float kSlowClipSpeed = 0.3f;
constexpr double kMeshDelay = 0.03;
constexpr float kBlinkHalf = 0.5f;

// The true asks for the world place to be kept, so the object does not jump when its parent's
// offset stops applying.
void detach(engine::GameObject& o) {
    o.set_parent(nullptr, true);
}

}  // namespace

// ---- rotate ----

void rotate::reflect(engine::Reflect<rotate>& r) {
    r.field("rotate_along", &rotate::rotate_along);
    r.field("speed", &rotate::speed);
}

void rotate::update() {
    // Degrees for this frame: speed 10 over a 0.02 s frame gives 0.2.
    const float step = speed * world().time().delta_time;
    engine::Vec3 turn;
    if (rotate_along == "y") {
        turn = {0, speed, 0};  // a fixed turn per frame
    } else if (rotate_along == "x") {
        turn = {step, 0, 0};
    } else if (rotate_along == "z") {
        turn = {0, 0, step};
    } else if (rotate_along == "-z") {
        turn = {0, 0, -step};
    } else if (rotate_along == "-x") {
        turn = {-step, 0, 0};
    } else {
        // An unknown axis, "-y" included, comes here on each update: the line is logged again and
        // the object keeps its rotation.
        engine::Log::info("please! check your cordinate for rotating for " + game_object().name());
        return;
    }
    transform().rotate(turn);
}

// ---- animation_acc_time ----

void animation_acc_time::reflect(engine::Reflect<animation_acc_time>& r) {
    r.field("animation_name", &animation_acc_time::animation_name);
}

void animation_acc_time::start() {
    anim_com = game_object().get_component<engine::Animation>();
    if (!anim_com) {
        engine::Log::info("animation_acc_time: no animation on " + game_object().name());
        return;
    }
    // Only the rate of the named clip's state is set; nothing here starts the clip. A clip of 3 s
    // then takes 10 s.
    anim_com->state(animation_name).speed = kSlowClipSpeed;
}

// ---- enable_after ----

void enable_after::reflect(engine::Reflect<enable_after>& r) {
    r.field("is_boat", &enable_after::is_boat);
    r.on<&enable_after::enable_mesh>("enable_mesh");
    r.on<&enable_after::destroy>("destroy");
}

// Hiding belongs in awake() so that the mesh is already off when start() queues enable_mesh().
void enable_after::awake() {
    mesh = game_object().get_component<engine::MeshRenderer>();
    if (mesh) mesh->set_enabled(false);
}

void enable_after::start() {
    if (!is_boat) detach(game_object());
    invoke([this] { enable_mesh(); }, kMeshDelay);
}

void enable_after::enable_mesh() {
    if (mesh) mesh->set_enabled(true);
}

// ---- disbale_parent, remove_parent ----

void disbale_parent::reflect(engine::Reflect<disbale_parent>&) {}
void disbale_parent::start() {
    detach(game_object());
}

void remove_parent::reflect(engine::Reflect<remove_parent>&) {}
void remove_parent::start() {
    detach(game_object());
}

// ---- change_textures, texture_no ----

void change_textures::reflect(engine::Reflect<change_textures>& r) {
    r.field("not_random", &change_textures::not_random);
    r.field("textures", &change_textures::textures);
    r.on<&change_textures::change_tex>("change_tex");
}

void change_textures::start() {
    if (not_random || textures.empty()) return;
    // The empty list was ruled out above, so the range has at least one number in it. With a
    // single texture the draw can only give 0.
    change_tex(world().random().range(0, static_cast<int>(textures.size())));
}

// The number may come from a message as well as from start(), so it is checked against the list
// before use. A bad one leaves the current texture in place.
void change_textures::change_tex(int no) {
    if (no < 0 || no >= static_cast<int>(textures.size())) {
        engine::Log::info("change_textures: no texture " + std::to_string(no) + " on " +
                          game_object().name());
        return;
    }
    // The soldier's body is the first mesh on the object or below it.
    auto* mesh = game_object().get_component_in_children<engine::MeshRenderer>(true);
    if (!mesh) return;
    mesh->material.set_texture("_MainTex", textures[static_cast<std::size_t>(no)].get());
}

void texture_no::reflect(engine::Reflect<texture_no>& r) {
    r.field("obj", &texture_no::obj);
    r.on<&texture_no::texture_is>("texture_is");
}

void texture_no::texture_is(int no) {
    engine::GameObject* o = obj.get();
    if (!o) {
        engine::Log::info("texture_no: no object to tell");
        return;
    }
    // RequireReceiver says that something on obj is expected to take the message.
    o->send_message(kChangeTex, no, engine::SendOptions::RequireReceiver);
}

// ---- BlinkingText ----

void BlinkingText::reflect(engine::Reflect<BlinkingText>& r) {
    r.field("timer", &BlinkingText::timer);
}

// The timer runs from 0 to 1 s: the label goes on at 0.5 and off at 1, when the count restarts
// from 0 and drops any excess. Until the first 0.5 s is over the label stays as the scene set it.
// A single frame that passes 1 s switches it on and off again in one call, so it ends off.
void BlinkingText::update() {
    timer += world().time().delta_time;
    auto* label = game_object().get_component<engine::Text>();
    if (timer >= kBlinkHalf && label) label->set_enabled(true);
    if (timer >= 2 * kBlinkHalf) {
        if (label) label->set_enabled(false);
        timer = 0;
    }
}

// ---- test ----

void test::reflect(engine::Reflect<test>& r) {
    r.field("zoom_level_text", &test::zoom_level_text);
    r.on<&test::onlick_more_games>("onlick_more_games");
    r.on<&test::open_more_games1>("open_more_games1");
}

void test::start() {
    engine::GameObject* o = zoom_level_text.get();
    auto* label = o ? o->get_component<engine::Text>() : nullptr;
    game_data* data = game_data::Instance();
    if (!label || !data) return;
    // Written once at start; a later change of zoom does not reach the label from here.
    label->set_text(std::to_string(data->zoom * 10) + "X");
}

void test::onlick_more_games() {
    links::open(links::more_games_link);
}

void test::open_more_games1() {
    links::open(links::more_games_link1);
}

// ---- MenuGUI ----

void MenuGUI::reflect(engine::Reflect<MenuGUI>& r) {
    r.field("logo", &MenuGUI::logo);
}

void MenuGUI::update() {
    // Set again on each update, so a lock made elsewhere lasts only until the menu's next update.
    engine::Screen::pointer_locked = false;
}

}  // namespace game
