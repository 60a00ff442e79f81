/*
 * Moves a bullet to a preset point and turns its arrival into damage, impact effects and messages.
 * Each update steps towards the target until the position equals it, and the next update resolves
 * the hit once, choosing by the tag of the object struck and by whether the bullet is a rocket.
 * Most damage goes through deal_damage, which also picks the crosshair marker. A rocket that needs
 * an area blast hands itself to the tagged controller, which copies the position, waits a frame
 * and then hurts soldiers by distance.
 */
#include "game/weapon/player_bullet.h"

#include <vector>

#include "game/core/names.h"
#include "game/enemies/effect_pool.h"
#include "game/player/hit_feedback.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/type_info.h"
#include "platform/scene/world.h"

namespace game {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

namespace {

// The helicopter controller is looked up by name, so the bullet works with whatever enemy
// types the level registers.
const engine::TypeInfo* type_named(const char* name) {
    return engine::TypeRegistry::instance().find(name);
}

bool is_helicopter(const GameObject& o) {
    // The static keeps the first successful lookup. If the type was not registered at the first
    // call, the cached pointer stays null and the lookup is repeated on every call, so late
    // registration still works.
    static const engine::TypeInfo* heli = type_named("heli_controller");
    const engine::TypeInfo* t = heli ? heli : type_named("heli_controller");
    return t && o.get_component(*t) != nullptr;
}

// The living soldier a hit part belongs to (itself or a parent), or nullptr.
GameObject* soldier_of(GameObject& part) {
    for (GameObject* o = &part; o; o = o->parent()) {
        if (o->compare_tag(tag::enemy_soldier)) return o;
    }
    return nullptr;
}

}  // namespace

bool send_damage_to_soldier_of(GameObject& part, float amount) {
    // The first taker only: a soldier standing on a tower must not pass the hit on to it.
    for (GameObject* o = &part; o; o = o->parent()) {
        if (o->send_message(msg::damage_is, amount)) return true;
    }
    return false;
}

// The per-shot values (target, target_object, damage_is, head_shot) are not registered here; they
// have to be set on the component in code, and target before start() runs.
void player_bullet_mover::reflect(engine::Reflect<player_bullet_mover>& r) {
    r.field("is_rocket", &player_bullet_mover::is_rocket);
    r.field("explosion", &player_bullet_mover::explosion);
    r.field("max_explode_distance", &player_bullet_mover::max_explode_distance);
    r.field("min_explode_distance", &player_bullet_mover::min_explode_distance);
    r.field("sand_effect_prefab", &player_bullet_mover::sand_effect_prefab);
    r.field("water_effect_prefab", &player_bullet_mover::water_effect_prefab);
    r.field("wood_effect_prefab", &player_bullet_mover::wood_effect_prefab);
    r.field("metal_effect_prefab", &player_bullet_mover::metal_effect_prefab);
    r.field("metal_effect_prefab_impact", &player_bullet_mover::metal_effect_prefab_impact);
    r.field("wall_effect_prefab", &player_bullet_mover::wall_effect_prefab);
}

void player_bullet_mover::start() {
    // A zero vector counts as "no target given", so the world origin cannot be used as a hit
    // point. Setting resolved_ keeps update() from moving or resolving the bullet while it waits
    // to be removed.
    if (target.length_sq() == 0) {
        resolved_ = true;
        world().destroy(game_object());
        return;
    }
    world().destroy(game_object(), kLifetime);
    transform().look_at(target);
}

void player_bullet_mover::update() {
    if (resolved_) return;
    engine::Transform& tr = transform();
    // The exact comparison relies on move_towards landing on the target instead of overshooting.
    // With a 0.02 s frame a step is 10 units, so a target 50 units away is reached by the fifth
    // move and resolved in the sixth update.
    if (tr.position() == target) {
        // Set before resolving so that a further update cannot deal the damage twice. The destroy
        // comes last because resolving still reads this transform and may pass this object in a
        // message.
        resolved_ = true;
        resolve();
        world().destroy(game_object());
        return;
    }
    tr.set_position(
        engine::move_towards(tr.position(), target, kSpeed * world().time().delta_time));
}

// A little back along the flight: the gun scatters the target point by up to 0.35 a side,
// so it may lie inside the surface, which would hide a flat puff.
void player_bullet_mover::effect(const engine::TemplateRef& tpl) {
    if (tpl.empty()) return;
    // The forward direction is still the line of flight, since start() turned the bullet to its
    // target and update() changes only the position.
    const Vec3 at = transform().position() - transform().forward() * kEffectStandOff;
    play_pooled_effect(tpl, at, Quat::identity(), kEffectSeconds);
}

void player_bullet_mover::deal_damage(GameObject& target, float amount, bool through_parents) {
    // The soldier is looked up before the damage is sent, because a soldier who falls loses the
    // tag this search needs. One already dead is not found, so hitting the body again cannot show
    // a kill.
    GameObject* soldier = soldier_of(target);
    const engine::ObjectRef was_alive = soldier ? soldier->ref() : engine::ObjectRef();
    const bool taken = through_parents ? send_damage_to_soldier_of(target, amount)
                                       : target.send_message(msg::damage_is, amount);
    if (!taken) return;
    // A soldier who fell to it is tagged "dead_soldier" at once.
    GameObject* s = was_alive.get();
    const bool killed = s && s->compare_tag(tag::dead_soldier);
    // A head shot outranks a kill: a fatal head shot shows the head-shot marker. If the object is
    // gone after the message, killed is false and a plain hit is shown.
    show_hit_marker(world(), head_shot ? hit_feedback::kHeadShot
                             : killed  ? hit_feedback::kKill
                                       : hit_feedback::kHit);
}

void player_bullet_mover::explode() {
    effect(explosion);
}

void player_bullet_mover::blast() {
    // Limits a bullet to one area blast. The controller gets the bullet itself as the payload and
    // reads its position from it.
    if (is_call) return;
    is_call = true;
    if (GameObject* c = world().find_with_tag(tag::rocket_damage_controller)) {
        c->send_message(msg::rocket_hit, engine::Value(&game_object()));
    }
}

void player_bullet_mover::resolve() {
    GameObject* t = target_object.get();
    if (is_rocket) {
        resolve_rocket(t);
    } else {
        resolve_plain(t);
    }
}

void player_bullet_mover::resolve_plain(GameObject* t) {
    if (!t) return;
    engine::World& w = world();
    auto wood_sound = [&] {
        if (GameObject* s = w.find_with_tag(tag::interactive_sound))
            s->send_message(msg::wood_hit_sound);
    };
    // A body part passes the damage up its parents until one takes it, while an object tagged as
    // the enemy itself must take it directly.
    if (t->compare_tag(tag::body)) {
        deal_damage(*t, damage_is, true);
    } else if (t->compare_tag(tag::Enemy) || t->compare_tag(tag::enemy_soldier)) {
        deal_damage(*t, damage_is, false);
    } else if (t->compare_tag(tag::wall) || t->compare_tag(tag::blocker)) {
        effect(wall_effect_prefab);
    } else if (t->compare_tag(tag::explosion_barrel)) {
        t->send_message(msg::explode_barrel);
        wood_sound();
        effect(sand_effect_prefab);
    } else if (t->compare_tag(tag::sand)) {
        wood_sound();
        effect(sand_effect_prefab);
    } else if (t->compare_tag(tag::water)) {
        effect(water_effect_prefab);
    } else if (t->compare_tag(tag::wood)) {
        wood_sound();
        effect(wood_effect_prefab);
        // A helicopter is recognised by its component, not its tag, so its wooden or metal parts
        // show their normal impact first. It then takes the fixed helicopter damage instead of the
        // amount the bullet carries.
        if (is_helicopter(*t)) deal_damage(*t, kHeliBulletDamage, false);
    } else if (t->compare_tag(tag::metal)) {
        effect(metal_effect_prefab);
        if (!metal_effect_prefab_impact.empty()) {
            const Vec3 at = transform().position() + Vec3{0.08f, 0, 0};
            if (GameObject* mark = play_pooled_effect(metal_effect_prefab_impact, at,
                                                      Quat::euler(0, 0, 90), kMarkSeconds)) {
                // Parented to the struck object so that the mark follows it if it moves.
                mark->set_parent(t, true);
            }
        }
        if (is_helicopter(*t)) deal_damage(*t, kHeliBulletDamage, false);
    }
}

// Direct hits on soldiers, and hits on metal, explode without the area blast, so soldiers nearby
// are unharmed by them. Soldier damage is replaced by the rocket constants, whatever damage_is
// held. Helicopter damage is sent straight as a message, bypassing deal_damage, so it shows no
// marker. Water gets only its splash.
void player_bullet_mover::resolve_rocket(GameObject* t) {
    if (!t) return;
    if (t->compare_tag(tag::blocker) || t->compare_tag(tag::explosion_barrel)) {
        explode();
        blast();
        if (t->compare_tag(tag::explosion_barrel)) t->send_message(msg::explode_barrel_rocket);
    } else if (t->compare_tag(tag::body)) {
        explode();
        damage_is = kRocketBodyDamage;
        deal_damage(*t, damage_is, true);
    } else if (t->compare_tag(tag::Enemy) || t->compare_tag(tag::enemy_soldier)) {
        explode();
        damage_is = kRocketSoldierDamage;
        deal_damage(*t, damage_is, false);
    } else if (t->compare_tag(tag::wood) || t->compare_tag(tag::sand)) {
        explode();
        blast();
        if (is_helicopter(*t)) t->send_message(msg::damage_is, kHeliRocketDamage);
    } else if (t->compare_tag(tag::metal)) {
        explode();
        if (is_helicopter(*t)) t->send_message(msg::damage_is, kHeliRocketMetalDamage);
    } else if (t->compare_tag(tag::water)) {
        effect(water_effect_prefab);
    }
}

// ---- rocket_damage_controller ----

void rocket_damage_controller::reflect(engine::Reflect<rocket_damage_controller>& r) {
    r.field("explosion", &rocket_damage_controller::explosion);
    r.field("min_explode_distance", &rocket_damage_controller::min_explode_distance);
    r.field("max_explode_distance", &rocket_damage_controller::max_explode_distance);
    // This registration is what lets the bullet's message reach the method.
    r.on<&rocket_damage_controller::rocket_hit>("rocket_hit");
}

void rocket_damage_controller::rocket_hit(GameObject* pos) {
    if (!pos) return;
    // The position is copied at once because the bullet is destroyed right after it resolves;
    // nothing after the one-frame wait may use pos.
    transform().set_position(pos->transform().position());
    if (!explosion.empty()) {
        if (GameObject* e =
                world().scenes().instantiate(explosion, transform().position(), Quat::identity())) {
            world().destroy(*e, 3);
        }
    }
    start_coroutine(blast_after_a_frame());
}

engine::Task rocket_damage_controller::blast_after_a_frame() {
    co_await engine::next_frame();
    std::vector<GameObject*> soldiers;
    // Collected after the wait, so soldiers who lost the living tag in the meantime are left out,
    // and collected in full before any damage, so tags changing during the loop do not disturb it.
    world().find_all_with_tag(tag::enemy_soldier, soldiers);
    const Vec3 here = transform().position();
    for (GameObject* s : soldiers) {
        const float d = engine::distance(here, s->transform().position());
        // Both limits are exclusive. With the defaults of 6 and 15, a soldier at 5.9 takes 1500,
        // one at exactly 6 or at 10 takes 50, and one at 15 takes nothing.
        if (d < min_explode_distance) {
            damage_is = kNearDamage;
            s->send_message(msg::damage_is, damage_is);
        } else if (d < max_explode_distance) {
            s->send_message(msg::damage_is, kFarDamage);
        }
    }
}

}  // namespace game
