/*
 * Flies the jet of an air strike and kills the listed soldiers as it passes. start places the jet
 * and sets a timer; the timer's callback opens the gate in update, whose first pass also launches
 * the kill coroutine, so flight and deaths run side by side.
 */
#include "game/vehicles/air_strike_movement.h"

#include "game/core/names.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

using engine::GameObject;
using engine::Vec3;

void air_strike_movement::reflect(engine::Reflect<air_strike_movement>& r) {
    r.field("can_move", &air_strike_movement::can_move);
    r.on<&air_strike_movement::make_runable>("make_runable");
}

void air_strike_movement::start() {
    ++air_strikes_used;
    engine::World& w = world();
    // Scheduled before the player lookup, so a jet that finds no player is still removed.
    w.destroy(game_object(), kLifetime);
    GameObject* player = w.find_with_tag(tag::Player);
    if (!player) {
        engine::Log::info("Player not found");
        return;
    }
    player_trans = player->ref();
    engine::Transform& t = transform();
    // The run lies along the world's forward axis as the jet, turned at launch, sees it.
    const Vec3 v = t.inverse_transform_direction(Vec3{0, 0, 1});
    const Vec3 at = player->transform().position();
    // For an unturned jet v is (0, 0, 1): a player at z = 20 gives a run from z = -30 to z = 170,
    // 200 units covered in about 1.7 s.
    start_pos = at - v * kRunBehind;
    final_pos = at + v * kRunAhead;
    t.set_position(start_pos);
    t.look_at(at);
    if (GameObject* sound = w.find_with_tag(tag::interactive_sound))
        sound->send_message(msg::play_request_air_support);
    invoke([this] { make_runable(); }, kAnnounceTime);
}

void air_strike_movement::update() {
    if (!can_move || !player_trans.alive()) return;
    engine::Transform& t = transform();
    t.set_position(
        engine::move_towards(t.position(), final_pos, kSpeed * world().time().delta_time));
    if (call_destruction) return;
    call_destruction = true;
    start_coroutine(kill_all());
}

engine::Task air_strike_movement::kill_all() {
    targets_.clear();
    for (GameObject* s : world().objects_with_tag(tag::enemy_soldier))
        targets_.push_back(s->ref());
    // Handles are kept because soldiers can vanish during the waits; a lost one still costs its
    // 0.1 s.
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        if (GameObject* s = targets_[i].get()) s->send_message(msg::die_with_air_strike);
        co_await engine::wait_seconds(kKillInterval);
    }
}

}  // namespace game
