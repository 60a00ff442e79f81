/*
 * Runs the parts around the golden bullet's flight by messages. The starter asks for the fire
 * sound when enabled, then drops the loose pieces and sends the message that sets the bullet
 * moving. The sound component plays through a separate audio object that can outlive the bullet,
 * and the fader raises the trail's alpha once told to. After the hit the camera part flies to the
 * player, and its arrival clears the shared golden-bullet flag that holds the enemies still.
 */
#include "game/weapon/golden_bullet_parts.h"

#include <algorithm>

#include "game/core/names.h"
#include "game/core/pref_keys.h"
#include "game/weapon/golden_effect_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_field.h"
#include "platform/prefs/prefs.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

// ---- starter -------------------------------------------------------------------------------

void golden_bullet_starter::reflect(engine::Reflect<golden_bullet_starter>& r) {
    r.field("barrel_obj", &golden_bullet_starter::barrel_obj);
    r.field("start", &golden_bullet_starter::start_point);
    r.field("end", &golden_bullet_starter::end_point);
    r.field("muzzle", &golden_bullet_starter::muzzle);
    r.field("speed", &golden_bullet_starter::speed);
}

void golden_bullet_starter::on_enable() {
    game_object().send_message(msg::play_fire_sound);
}

void golden_bullet_starter::start() {
    // Detached pieces stay behind when the bullet flies off and are not destroyed along with it,
    // which is why reached_at_point() gives them lifetimes of their own.
    for (engine::ObjectRef piece : {barrel_obj, muzzle}) {
        if (engine::GameObject* o = piece.get()) o->set_parent(nullptr, true);
    }
    reached = true;
    reached_at_point();
}

void golden_bullet_starter::reached_at_point() {
    if (engine::GameObject* flash = muzzle.get()) {
        flash->set_active(true);
        world().destroy(*flash, kMuzzleLifetime);
    }
    // This message starts the flight in golden_effect_controller, which also sends the fade_out
    // that tint_fader waits for.
    game_object().send_message(msg::start_moving);
    if (engine::GameObject* barrel = barrel_obj.get()) world().destroy(*barrel, kBarrelLifetime);
    game_object().send_message(msg::play_moving_sound);
}

// ---- sounds --------------------------------------------------------------------------------

void golden_bullet_sounds::reflect(engine::Reflect<golden_bullet_sounds>& r) {
    r.field("bullet_fire_sound", &golden_bullet_sounds::bullet_fire_sound);
    r.field("bullet_moving_sound", &golden_bullet_sounds::bullet_moving_sound);
    r.field("bullet_hit_sound", &golden_bullet_sounds::bullet_hit_sound);
    r.field("audio_player", &golden_bullet_sounds::audio_player);
    r.on<&golden_bullet_sounds::play_fire_sound>("play_fire_sound");
    r.on<&golden_bullet_sounds::play_moving_sound>("play_moving_sound");
    r.on<&golden_bullet_sounds::play_hit_sound>("play_hit_sound");
    r.on<&golden_bullet_sounds::set_non_repeating>("set_non_repeating");
    r.on<&golden_bullet_sounds::set_repeating>("set_repeating");
}

void golden_bullet_sounds::awake() {
    if (!audio_player) {
        if (auto* s = game_object().get_component_in_children<engine::AudioSource>(true)) {
            audio_player = &s->game_object();
        }
    }
    engine::GameObject* player = audio_player.get();
    // When the source sits on the bullet itself there is nothing to detach; play_hit_sound() makes
    // the same test so that it does not destroy the bullet.
    if (player && player != &game_object()) player->set_parent(nullptr, true);
}

// Looked up on each call, because the audio object is destroyed shortly after the hit; callers
// must accept null.
engine::AudioSource* golden_bullet_sounds::source() const {
    engine::GameObject* player = audio_player.get();
    return player ? player->get_component<engine::AudioSource>() : nullptr;
}

bool golden_bullet_sounds::sound_allowed() {
    // "Sound" holds "yes" when the player has muted the game.
    return bullet_sound_on() && engine::Prefs::instance().get_string(keys::sound_muted) != "yes";
}

void golden_bullet_sounds::play(const engine::AudioClipPtr& clip) {
    if (!sound_allowed()) return;
    if (engine::AudioSource* s = source(); s && clip) s->play_one_shot(clip, 1);
}

void golden_bullet_sounds::play_fire_sound() {
    play(bullet_fire_sound);
}

void golden_bullet_sounds::play_moving_sound() {
    play(bullet_moving_sound);
}

void golden_bullet_sounds::play_hit_sound() {
    // The flight sound is stopped before the hit sound starts; in the other order the stop could
    // cut off the hit sound as well.
    set_non_repeating();
    play(bullet_hit_sound);
    engine::GameObject* player = audio_player.get();
    // The delay leaves the detached player alive long enough for the hit sound to be heard.
    if (player && player != &game_object()) world().destroy(*player, kPlayerLifetimeAfterHit);
}

void golden_bullet_sounds::set_non_repeating() {
    engine::AudioSource* s = source();
    if (!s) return;
    s->loop = false;
    if (s->is_playing()) {
        s->stop();
        s->clip.reset();
    }
}

void golden_bullet_sounds::set_repeating() {
    if (engine::AudioSource* s = source()) s->loop = true;
}

// ---- camera return -------------------------------------------------------------------------

void goBack_to_player::reflect(engine::Reflect<goBack_to_player>& r) {
    r.field("speed", &goBack_to_player::speed);
    r.field("target_obj", &goBack_to_player::target_obj);
    r.on<&goBack_to_player::start_backing>("start_backing");
}

void goBack_to_player::start_backing(engine::GameObject* target_to_look) {
    target_obj = target_to_look;
    // A player reference that is already set is kept; the search by tag is the fallback.
    if (!player_trans) player_trans = world().find_with_tag(tag::Player);
    start_going_back = true;
}

// Idle until start_backing() has run. The player's position is read anew in each frame, so the
// camera follows a player that moves.
void goBack_to_player::update() {
    if (!start_going_back) return;
    engine::GameObject* player = player_trans.get();
    // With no player to return to the flight ends where it is.
    if (!player) {
        arrive();
        return;
    }
    if (engine::GameObject* target = target_obj.get()) {
        transform().look_at(target->transform().position());
    }
    const engine::Vec3 home = player->transform().position();
    // The step is limited by speed and game time: at speed 300 a frame of 0.02 seconds covers at
    // most 6 units.
    const engine::Vec3 here =
        engine::move_towards(transform().position(), home, speed * world().time().delta_time);
    transform().set_position(here);
    if (engine::distance(here, home) < kArriveDistance) arrive();
}

void tint_fader::reflect(engine::Reflect<tint_fader>& r) {
    r.field("trail", &tint_fader::trail);
    r.field("fade_speed", &tint_fader::fade_speed);
    r.field("max_alpha", &tint_fader::max_alpha);
    r.on<&tint_fader::fade_out>("fade_out");
}

// The lookup is repeated until it succeeds, then the pointer is kept, so a later change of `trail`
// has no effect.
engine::MeshRenderer* tint_fader::renderer() {
    if (!renderer_) {
        engine::GameObject* o = trail.get();
        renderer_ = (o ? o : &game_object())->get_component<engine::MeshRenderer>();
    }
    return renderer_;
}

void tint_fader::fade_out() {
    fading = true;
}

void tint_fader::update() {
    if (!fading) return;
    engine::MeshRenderer* r = renderer();
    if (!r) {
        fading = false;
        return;
    }
    float& alpha = r->material.color.a;
    // With the default values an alpha of 0 reaches 0.5 after about 0.71 game seconds. An alpha
    // that starts above max_alpha drops to it at once.
    alpha = std::min(max_alpha, alpha + fade_speed * world().time().delta_time);
    if (alpha >= max_alpha) fading = false;
}

// Clearing the flag is what lets soldiers and fleeing targets move again, so each way of ending
// the return has to come through here.
void goBack_to_player::arrive() {
    start_going_back = false;
    golden_effect_controller::is_golden_bullet = false;
    world().destroy(game_object());
}

}  // namespace game
