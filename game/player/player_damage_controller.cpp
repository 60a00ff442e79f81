/*
 * Takes hits as messages and passes the accepted ones through a timed window. damage_from may
 * store a shooter just before make_damage, which uses it up, adds the damage and keeps can_damage
 * false until a timer calls end_window. In that time update fades the overlay, and end_window
 * restores its colour for the next flash. start has to run first, since it reads that colour and
 * works out the window's length. kill_the_player reaches the same make_damage path after two
 * delays.
 */
#include "game/player/player_damage_controller.h"

#include <cmath>

#include <algorithm>

#include "game/core/array_start_pos.h"
#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/ui/graphic.h"

namespace game {

void player_damage_controller::reflect(engine::Reflect<player_damage_controller>& rf) {
    rf.field("overall_damage", &player_damage_controller::overall_damage);
    rf.field("damage_shower_texture", &player_damage_controller::damage_shower_texture);
    rf.field("scraths", &player_damage_controller::scraths);
    rf.field("ingame_panel", &player_damage_controller::ingame_panel);
    rf.field("ragdol_player", &player_damage_controller::ragdol_player);
    rf.field("pos_to_shoot_heli", &player_damage_controller::pos_to_shoot_heli);
    rf.on<&player_damage_controller::make_damage>("make_damage");
    rf.on<&player_damage_controller::damage_from>("damage_from");
    rf.on<&player_damage_controller::use_medic_kit>("use_medic_kit");
    rf.on<&player_damage_controller::show_damage>("show_damage");
    rf.on<&player_damage_controller::kill_the_player>("kill_the_player");
}

float player_damage_controller::healed_time_for_level(int level) {
    // Level 1 gives 1.15 s and level 10 gives 0.7 s; from level 18 on the lower bound of 0.3 s
    // holds.
    return std::clamp(1.2f - 0.05f * static_cast<float>(level), 0.3f, 1.2f);
}

engine::Image* player_damage_controller::overlay() const {
    engine::GameObject* o = damage_shower_texture.get();
    return o != nullptr ? o->get_component<engine::Image>() : nullptr;
}

void player_damage_controller::show_overlay(bool on) {
    if (engine::Image* img = overlay()) img->set_enabled(on);
}

// Alpha goes back to 1 here because make_damage merely enables the image: without this the next
// flash would start at the faded value.
void player_damage_controller::end_window() {
    can_damage = true;
    if (engine::Image* img = overlay()) {
        img->set_enabled(false);
        img->color = {r, g, b, 1};
    }
}

void player_damage_controller::start() {
    can_damage = true;
    if (engine::Image* img = overlay()) {
        img->set_enabled(false);
        r = img->color.r;
        g = img->color.g;
        b = img->color.b;
        img->color.a = 1;
    }
    gui_obj = world().find_with_tag(tag::ingamegui);
    level_no = GameManager::level_no;
    healed_time = healed_time_for_level(level_no);
    show_damage();
}

void player_damage_controller::update() {
    engine::Image* img = overlay();
    if (img == nullptr) return;
    if (world().time().time_scale < 0.1f) {
        // Paused: the flash must not hang over the pause screen.
        if (img->is_active_and_enabled() && img->color.a > 0) img->color.a = 0;
    } else if (!can_damage && !is_player_dead) {
        // Takes a share of what is left, per frame and not per second: 1, 0.95, 0.9025. Once a
        // pause has set alpha to 0 it stays there until the window ends.
        img->color.a -= img->color.a * kOverlayFade;
    }
}

void player_damage_controller::damage_from(engine::Vec3 shooter) {
    shooter_ = shooter;
    shooter_known_ = true;
}

void player_damage_controller::make_damage(float current_damage) {
    if (std::isfinite(current_damage)) damage_received += current_damage;
    last_health_taken = 0;
    // Read and cleared ahead of the window check, since a dropped hit would otherwise leave its
    // shooter to the next one.
    const bool from_shooter = shooter_known_;
    shooter_known_ = false;  // it names this hit only
    if (current_damage >= kHeavyHit) {
        // The old timer has to go, or it would cut short the window this hit is about to open.
        // During a window a hit of 12 therefore counts, while one of 11 is dropped below.
        cancel_invoke(heal_timer_);
        heal_timer_ = {};
        end_window();
    }
    if (!can_damage || is_player_dead) return;

    can_damage = false;
    if (std::isfinite(current_damage) && current_damage > 0) {
        // Worked out before overall_damage grows: at 90 damage a hit of 25 takes min(25, 10) = 10
        // health, while overall_damage goes on to 115.
        last_health_taken = std::min(current_damage, std::max(0.0f, kMaxHealth - overall_damage));
        health_lost += last_health_taken;
    }
    if (from_shooter && last_health_taken > 0) {
        if (engine::GameObject* f = world().find_with_tag(tag::hit_feedback))
            f->send_message(msg::show_damage_direction, shooter_);
    }
    overall_damage += current_damage;
    if (overall_damage >= kMaxHealth) {
        // Set before the messages go out, so a further hit sent in answer to them stops at the
        // check above.
        is_player_dead = true;
        show_overlay(false);
        if (engine::GameObject* hud = world().find_with_tag(tag::ingamegui))
            hud->send_message(msg::player_dead);
        if (engine::Camera* cam = engine::Camera::main())
            cam->game_object().send_message(msg::play_player_killed_sound);
    }
    show_overlay(true);
    show_damage();
    // The handle is kept so that a heavy hit can cancel the timer; the callback clears it because
    // a timer that has fired has nothing left to cancel.
    heal_timer_ = invoke(
        [this] {
            heal_timer_ = {};
            end_window();
        },
        healed_time);
}

void player_damage_controller::show_damage() {
    // The cast drops the fraction: 99.6 is reported as 99, and the player is still alive at that
    // point.
    if (engine::GameObject* hud = gui_obj.get())
        hud->send_message(msg::health_changes, engine::Value(static_cast<int>(overall_damage)));
}

// A kit clears the damage but not is_player_dead, so it does not revive a dead player. health_lost
// keeps its total as well.
void player_damage_controller::use_medic_kit() {
    ++med_kits_used;
    overall_damage = 0;
    show_damage();
}

void player_damage_controller::kill_the_player() {
    if (engine::GameObject* s = scraths.get()) s->set_active(true);
    if (engine::GameObject* p = ingame_panel.get()) p->set_active(false);
    invoke(
        [this] {
            engine::GameObject* env = world().find_with_tag(tag::env);
            auto* start_pos = env != nullptr ? env->get_component<array_start_pos>() : nullptr;
            engine::GameObject* at =
                start_pos != nullptr ? start_pos->player_start_pos.get() : nullptr;
            if (at == nullptr || ragdol_player.empty()) {
                engine::Log::info("no player start point or ragdoll for the player's death");
            } else {
                world().scenes().instantiate(ragdol_player, at->transform().position(),
                                             transform().rotation());
            }
            // Placed after both branches, so the death follows even when no ragdoll could be made.
            // 1000 is above kHeavyHit, so a running window cannot hold it off; it lands about 1.45
            // s after kill_the_player is called.
            invoke([this] { make_damage(1000); }, kFinalBlowDelay);
        },
        kRagdollDelay);
}

}  // namespace game
