/*
 * Holds a start-and-wait sequence and the fade it waits on. start_the_effect shows the fade,
 * changes the view, look control and time scale at once, and arms waiting_; update then polls
 * incrementStep and sends the closing messages when it reaches 1. References not found at start
 * are looked up again when the effect begins.
 */
#include "game/enemies/enemy_effect_controller.h"

#include <algorithm>

#include "game/core/names.h"
#include "platform/anim/animation.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

void curve_fadeout_image::reflect(engine::Reflect<curve_fadeout_image>& r) {
    r.field("speed", &curve_fadeout_image::speed);
    r.field("incrementStep", &curve_fadeout_image::incrementStep);
}

void curve_fadeout_image::update() {
    if (incrementStep >= 1) return;
    // The clamp ends the run at exactly 1, the value both update methods test for: 0.9 plus a step
    // of 0.3 gives 1, not 1.2.
    incrementStep = std::min(1.0f, incrementStep + world().time().delta_time * speed);
}

void enemy_effect_controller::reflect(engine::Reflect<enemy_effect_controller>& r) {
    r.field("fade_in_object", &enemy_effect_controller::fade_in_object);
    r.on<&enemy_effect_controller::start_the_effect>("start_the_effect");
}

// Fills in only what is still missing, so it can be called repeatedly. The look control is found
// by type name and stays null when that type is not registered.
void enemy_effect_controller::find_player() {
    if (!player_obj) player_obj = world().find_with_tag(tag::Player);
    engine::GameObject* player = player_obj.get();
    if (player && !touch_script) {
        if (const engine::TypeInfo* look = engine::TypeRegistry::instance().find("MouseLook")) {
            touch_script = player->get_component(*look);
        }
    }
    if (engine::GameObject* fade = fade_in_object.get(); fade && !fade_inout_script) {
        fade_inout_script = fade->get_component<curve_fadeout_image>();
    }
}

void enemy_effect_controller::start() {
    find_player();
}

void enemy_effect_controller::start_the_effect(engine::GameObject* enemy) {
    if (!enemy) return;
    find_player();
    enemy_ = enemy;
    enemy_anim = enemy->get_component<engine::Animation>();
    if (!enemy_anim) enemy_anim = enemy->get_component_in_children<engine::Animation>(true);
    if (engine::GameObject* fade = fade_in_object.get()) fade->set_active(true);
    // The fade component is found once its object has been shown.
    if (!fade_inout_script) find_player();
    if (engine::GameObject* player = player_obj.get()) {
        player->transform().look_at(enemy->transform().position());
    }
    if (touch_script) touch_script->set_enabled(false);
    world().time().time_scale = kEffectTimeScale;
    waiting_ = true;
}

void enemy_effect_controller::update() {
    if (!waiting_) return;
    // Without a fade there is nothing to wait for.
    if (fade_inout_script && fade_inout_script->incrementStep < 1) return;
    // Cleared before the messages go out, so they are sent once per start and a handler may start
    // the effect again.
    waiting_ = false;
    if (engine::GameObject* enemy = enemy_.get())
        enemy->root()->send_message(msg::start_killing_player);
    if (engine::GameObject* player = player_obj.get()) player->send_message(msg::hide_gun);
}

}  // namespace game
