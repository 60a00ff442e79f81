/*
 * Deals damage in two ways: a non-explosive projectile takes hit points from the one pool it
 * strikes, while an explosive one searches a sphere and hits the pools found there. Collisions and
 * the timer in update() both end in Active(), which runs once per firing because done_ latches it.
 * on_enable() clears the latches, so a pooled rocket can be fired again. Damage reaches an object
 * through DamageManager, which has its own latch, dead_, so that death happens once.
 */
#include "game/enemies/rocket_damage.h"

#include <algorithm>

#include "game/core/names.h"
#include "game/enemies/effect_pool.h"
#include "game/enemies/enemy_bullet_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace game {
namespace {

// Null pointers are dropped, so callers can pass the result of a component lookup directly. The
// search is linear, which suits the short lists of one blast.
template <class T>
void push_unique(std::vector<T*>& v, T* p) {
    if (p && std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}

}  // namespace

// ---- DamageManager ----

void DamageManager::reflect(engine::Reflect<DamageManager>& r) {
    r.field("HP", &DamageManager::HP);
    r.field("DeathEffect", &DamageManager::DeathEffect);
    r.field("destroy_on_death", &DamageManager::destroy_on_death);
    r.on<&DamageManager::ApplyDamage>("ApplyDamage");
}

// Zero or negative damage is ignored, so this cannot heal. With HP at 100 and hits of 20, the
// fifth hit brings HP to 0 and kills; a larger last hit may leave HP negative. dead_ is set before
// the effect and the destruction, so later hits return at once.
void DamageManager::ApplyDamage(int damage) {
    if (dead_ || damage <= 0) return;
    HP -= damage;
    if (HP > 0) return;
    dead_ = true;
    engine::Transform& t = transform();
    if (!DeathEffect.empty()) {
        if (engine::GameObject* fx =
                world().scenes().instantiate(DeathEffect, t.position(), t.rotation())) {
            // The effect is a separate object with its own delayed destruction, so it can outlive
            // the object that died.
            world().destroy(*fx, kEffectLifetime);
        }
    }
    if (destroy_on_death) world().destroy(game_object());
}

// ---- Damage ----

void Damage::reflect(engine::Reflect<game::Damage>& r) {
    r.field("Effect", &game::Damage::Effect);
    r.field("Owner", &game::Damage::Owner);
    r.field("Damage", &game::Damage::Damage);
    r.field("TargetTag", &game::Damage::TargetTag);
    r.field("should_show_effect", &game::Damage::should_show_effect);
    r.field("Explosive", &game::Damage::Explosive);
    r.field("ExplosionRadius", &game::Damage::ExplosionRadius);
    r.field("ExplosionForce", &game::Damage::ExplosionForce);
    r.field("HitedActive", &game::Damage::HitedActive);
    r.field("TimeActive", &game::Damage::TimeActive);
    r.field("timetemp", &game::Damage::timetemp);
    r.field("is_rocket", &game::Damage::is_rocket);
    r.on<&game::Damage::show_explosion>("show_explosion");
    r.on<&game::Damage::Active>("Active");
}

void Damage::start() {
    // The timer starts now only if the owner has a collider; otherwise timetemp keeps the value it
    // was loaded with.
    const engine::GameObject* owner = Owner.get();
    if (owner && owner->get_component<engine::Collider>()) timetemp = world().time().time;
}

void Damage::update() {
    // This is the timed fuse for projectiles that do not explode on a hit. It stays true after the
    // time has passed, and done_ makes the repeated calls harmless.
    if (!HitedActive && world().time().time >= timetemp + TimeActive) Active();
}

void Damage::awake() {
    // Room for a blast's usual catch, so the blasts of a pooled rocket allocate nothing.
    hits_.reserve(32);
    pools_.reserve(16);
    bodies_.reserve(16);
}

void Damage::on_enable() {
    // Fired again from its pool: a new rocket.
    done_ = false;
    soldiers_blown_ = false;
    should_show_effect = false;
}

void Damage::show_explosion() {
    if (Effect.empty()) return;
    engine::Transform& t = transform();
    play_pooled_effect(Effect, t.position(), t.rotation(), kEffectLifetime);
}

void Damage::Active() {
    // One collision can reach this twice, from the direct hit and from the building_blocker check,
    // so the latch is set before anything else happens.
    if (done_) return;
    done_ = true;
    if (Explosive) blast();
    // A projectile goes back to its pool; anything else carrying the kit goes.
    if (auto* mover = game_object().get_component<enemy_bullet_mover>()) {
        mover->spent();
    } else {
        world().destroy(game_object());
    }
}

// Each pool and each body in reach is hit once, however many of its colliders are in reach.
void Damage::blast() {
    engine::PhysicsWorld* physics = engine::PhysicsWorld::find(world());
    if (!physics) {
        engine::Log::warning("Damage: no physics world; the blast reaches nothing");
        return;
    }
    const engine::Vec3 at = transform().position();
    physics->overlap_sphere(at, ExplosionRadius, engine::kAllLayers, hits_);
    pools_.clear();
    bodies_.clear();
    engine::GameObject& self = game_object();
    for (engine::Collider* c : hits_) {
        engine::GameObject& o = c->game_object();
        // The rocket's own colliders, on itself or on its children, lie inside the sphere too and
        // must not count as targets.
        if (&o == &self || o.is_child_of(self)) continue;
        push_unique(pools_, o.get_component_in_parent<DamageManager>());
        push_unique(bodies_, c->attached_rigidbody());
    }
    // Bodies are pushed before damage is dealt, because ApplyDamage() may destroy the object it is
    // called on.
    for (engine::Rigidbody* b : bodies_) {
        b->add_explosion_force(ExplosionForce, at, ExplosionRadius, kUpwardsModifier);
    }
    for (DamageManager* pool : pools_) {
        pool->ApplyDamage(Damage);
    }
}

void Damage::on_collision_enter(const engine::Collision& c) {
    engine::GameObject* other = c.other.get();
    if (!other) return;
    // Objects sharing the projectile's tag do not set it off. An explosive one leaves the damage
    // to blast(); dealing it here as well would charge the struck pool twice.
    if (HitedActive && !other->compare_tag(tag::Particle) && other->tag() != game_object().tag()) {
        if (!Explosive) {
            if (auto* pool = other->get_component_in_parent<DamageManager>()) {
                pool->ApplyDamage(Damage);
            }
        }
        Active();
    }
    if (other->compare_tag(tag::Enemy)) other->send_message(msg::explode);
    if (other->compare_tag(tag::wall) || other->compare_tag(tag::blocker)) {
        should_show_effect = true;
    }
    // This tag sets the projectile off even when HitedActive is false and it would otherwise wait
    // for its timer.
    if (other->compare_tag(tag::building_blocker)) Active();
    // The comparison is strict: a Damage of 80 does not count as heavy, 81 does.
    if (Damage > kHeavyDamage) blow_up_soldiers();
}

void Damage::blow_up_soldiers() {
    // A rocket may touch several colliders in one firing, but the soldiers are told once;
    // on_enable() rearms this.
    if (soldiers_blown_) return;
    soldiers_blown_ = true;
    const engine::Value at(transform().position());
    // A copy: a soldier that blows up is re-tagged while we walk.
    world().find_all_with_tag(tag::enemy_soldier, soldiers_);
    for (engine::GameObject* s : soldiers_) {
        s->send_message(msg::explode, at);
    }
}

}  // namespace game
