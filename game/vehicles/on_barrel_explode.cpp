/*
 * Takes bullet and rocket hits, throws out debris and then, a frame later, deals the blast to
 * nearby soldiers. Both hit operations lead to blow_up, which creates the debris and starts strike
 * as a coroutine; strike sends the messages and finally removes the object. blown_up_ blocks
 * further hits during the frame in between.
 */
#include "game/vehicles/on_barrel_explode.h"

#include "game/core/names.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace game {

using engine::GameObject;

void on_barrel_explode::reflect(engine::Reflect<on_barrel_explode>& r) {
    r.field("destroy_prefab", &on_barrel_explode::destroy_prefab);
    r.field("max_explode_distance", &on_barrel_explode::max_explode_distance);
    r.field("min_explode_distance", &on_barrel_explode::min_explode_distance);
    r.field("is_building", &on_barrel_explode::is_building);
    r.field("health", &on_barrel_explode::health);
    r.on<&on_barrel_explode::explode_barrel>("explode_barrel");
    r.on<&on_barrel_explode::explode_barrel_rocket>("explode_barrel_rocket");
}

void on_barrel_explode::explode_barrel() {
    health -= kBulletDamage;
    // Health matters only for a building: from 500, five hits leave 400, 300, 200, 100 and 0, and
    // the fifth brings it down.
    if (is_building && health > 0) return;
    blow_up();
}

void on_barrel_explode::explode_barrel_rocket() {
    blow_up();
}

void on_barrel_explode::blow_up() {
    if (blown_up_) return;
    engine::World& w = world();
    const engine::Transform& t = transform();
    // A barrel's debris stands up whatever way the barrel lies; a building's falls its own way.
    const engine::Quat rotation = is_building ? t.rotation() : engine::Quat::euler(-90, 0, 0);
    for (const engine::TemplateRef& tpl : destroy_prefab) {
        // Empty entries start no strike, so a list with nothing but empty entries leaves the
        // object standing and blown_up_ false.
        if (tpl.empty()) continue;
        if (GameObject* debris = w.scenes().instantiate(tpl, t.position(), rotation)) {
            w.destroy(*debris, kDebrisLifetime);
        }
        blown_up_ = true;
        start_coroutine(strike());
    }
    if (blown_up_) {
        // Counted after the loop, so an object with several debris templates adds one.
        ++barrels_exploded;
    } else {
        engine::Log::warning("on_barrel_explode: " + game_object().name() +
                             " has nothing to blow up into; it stays");
    }
}

engine::Task on_barrel_explode::strike() {
    // The only suspension comes before soldiers_ is filled, so strikes of the same object can
    // share that list.
    co_await engine::next_frame();
    engine::World& w = world();
    const engine::Vec3 here = transform().position();
    const engine::NameId& die =
        is_building ? msg::die_with_building : msg::die_with_barrel_explosion;
    // A copy: a soldier that dies is re-tagged while we walk.
    w.find_all_with_tag(tag::enemy_soldier, soldiers_);
    for (GameObject* s : soldiers_) {
        const float d = engine::distance(here, s->transform().position());
        // Both limits are exclusive. With limits 4 and 6, a soldier at 3 dies, one at 5 is wounded
        // and one at 6 is only alerted; with the defaults, both 6, no one is merely wounded.
        if (d < min_explode_distance) {
            s->send_message(die);
        } else if (d < max_explode_distance) {
            s->send_message(msg::damage_is, kWoundDamage);
        }
        s->send_message(msg::start_shooting);
    }
    if (GameObject* sound = w.find_with_tag(tag::interactive_sound))
        sound->send_message(msg::barrel_shot_sound);
    if (GameObject* music = w.find_with_tag(tag::ingame_music))
        music->send_message(msg::change_music, kSecondMusicTrack);
    w.destroy(game_object());
}

}  // namespace game
