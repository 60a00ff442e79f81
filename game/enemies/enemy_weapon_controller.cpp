/*
 * Turns the object towards the stored player_pos and fires at it, one projectile at most per
 * frame. update() is a chain of gates: the HUD mode, whether start() found a player, then either
 * shoot() or a range check that can set can_fire. Nothing here clears can_fire, so once set the
 * range check is no longer reached. shoot() counts its shots in number_of_fire, and
 * can_fire_change() uses that count to end a run of rockets or bullets and let set_mode() choose
 * the next projectile and rate.
 */
#include "game/enemies/enemy_weapon_controller.h"

#include "game/core/names.h"
#include "game/enemies/enemy_bullet_mover.h"
#include "game/player/in_game_gui.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

void enemy_weapon_controller::reflect(engine::Reflect<enemy_weapon_controller>& r) {
    r.field("can_fire", &enemy_weapon_controller::can_fire);
    r.field("fire_rate", &enemy_weapon_controller::fire_rate);
    r.field("min_distance", &enemy_weapon_controller::min_distance);
    r.field("bullet", &enemy_weapon_controller::bullet);
    r.field("rocket", &enemy_weapon_controller::rocket);
    r.field("bullet_pos", &enemy_weapon_controller::bullet_pos);
    r.field("has_rocket", &enemy_weapon_controller::has_rocket);
    r.on<&enemy_weapon_controller::start_firing>("start_firing");
}

void enemy_weapon_controller::start() {
    engine::GameObject* p = world().find_with_tag(tag::Player);
    player = engine::ObjectRef(p);
    have_player_ = p != nullptr;
    if (p) {
        player_pos = p->transform().position();
    } else {
        engine::Log::warning(
            "enemy_weapon_controller: no object tagged Player; the gun stays idle");
    }
    if (bullet.empty() || (has_rocket && rocket.empty())) {
        engine::Log::warning("enemy_weapon_controller: a projectile template is missing on " +
                             game_object().path());
    }
    // The loaded fire_rate must be saved as the bullet rate before set_mode() overwrites it. A gun
    // without rockets skips this and keeps its loaded rate throughout.
    if (has_rocket) {
        simple_fire_rate = fire_rate;
        rocket_fire_rate = kRocketFireRate;
        set_mode(world().random().range(0, 2) == 0);
    }
    gui_obj_ = engine::ObjectRef(world().find_with_tag(tag::ingamegui));
    if (!gui_script()) {
        engine::Log::warning("enemy_weapon_controller: no InGameGUI on ingamegui; firing unpaused");
    }
}

InGameGUI* enemy_weapon_controller::gui_script() const {
    engine::GameObject* o = gui_obj_.get();
    return o ? o->get_component<InGameGUI>() : nullptr;
}

void enemy_weapon_controller::start_firing() {
    can_fire = true;
}

void enemy_weapon_controller::update() {
    // A missing HUD leaves hud null, so the gun carries on as if in play.
    if (const InGameGUI* hud = gui_script(); hud && hud->Mode != 0) return;
    if (!have_player_) return;
    // When both positions are equal there is no direction to look in, so the turn is skipped.
    if (transform().position() != player_pos) transform().look_at(player_pos);
    if (can_fire) {
        shoot();
        return;
    }
    // The counter reaches 5 on the fifth call, so the distance is measured on one frame in five.
    // It uses the player's current position and the root of the vehicle, unlike the aim.
    if (++counter < kRangeCheckFrames) return;
    counter = 0;
    const engine::GameObject* p = player.get();
    if (!p) return;
    engine::GameObject& root = *game_object().root();
    if (engine::distance(p->transform().position(), root.transform().position()) < min_distance) {
        can_fire = true;
    }
}

void enemy_weapon_controller::shoot() {
    const double now = world().time().time;
    // next_fire_time holds the last shot's time: after a shot at 2.00 with a rate of 0.04, the
    // next comes on the first frame later than 2.04.
    if (!(now > next_fire_time + fire_rate)) return;
    next_fire_time = now;
    engine::Random& rnd = world().random();
    const float dx = static_cast<float>(rnd.range(0, kAimSpread));
    const float dy = static_cast<float>(rnd.range(0, kAimSpread));
    const engine::Vec3 aim = player_pos + engine::Vec3{dx, dy, 0};
    const engine::GameObject* muzzle = bullet_pos.get();
    const engine::Vec3 from = muzzle ? muzzle->transform().position() : transform().position();

    if (!has_rocket) {
        fire_enemy_bullet(bullet, from, aim);
        return;
    }
    if (fire_rocket_on) {
        fire_enemy_bullet(rocket, from, aim);
        ++number_of_fire;
        can_fire_change(kRocketsPerToss);
        return;
    }
    fire_enemy_bullet(bullet, from, aim);
    ++number_of_fire;
    // The count is 1 only just after a reset, so the camera gets this message once per run of 50
    // bullets.
    if (number_of_fire == 1) {
        if (engine::Camera* cam = engine::Camera::main()) {
            cam->game_object().send_message(msg::play_under_heavy_fire);
        }
    }
    can_fire_change(kBulletsPerToss);
}

void enemy_weapon_controller::can_fire_change(int limit) {
    // With a limit of 1 each rocket leads to a new toss, which may pick rockets again.
    if (number_of_fire < limit) return;
    number_of_fire = 0;
    set_mode(world().random().range(0, 2) == 0);
}

void enemy_weapon_controller::set_mode(bool rockets) {
    fire_rocket_on = rockets;
    fire_rate = rockets ? rocket_fire_rate : simple_fire_rate;
}

}  // namespace game
