/*
 * Flies enemy bullets and rockets from muzzle to target and recycles them through one pool per
 * projectile template. fire_enemy_bullet takes a put-away copy or makes one, then sets its target;
 * the first start or update launches it, and update moves it until it arrives, is spent or
 * outlives kLifetime. Contact with the player deals damage from the trigger callback, while retire
 * puts the copy back. The flags launched_, in_pool_ and spent_ carry this cycle, so each must be
 * reset between flights.
 */
#include "game/enemies/enemy_bullet_mover.h"

#include <algorithm>
#include <vector>

#include "game/core/game_manager.h"
#include "game/core/names.h"
#include "game/enemies/effect_pool.h"
#include "game/enemies/enemy_weapon_controller.h"
#include "game/enemies/rocket_damage.h"
#include "game/player/player_damage_controller.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace game {

void enemy_bullet_mover::reflect(engine::Reflect<enemy_bullet_mover>& r) {
    r.field("target", &enemy_bullet_mover::target);
    r.field("damage", &enemy_bullet_mover::damage);
    r.field("is_rocket", &enemy_bullet_mover::is_rocket);
    r.field("on_boat", &enemy_bullet_mover::on_boat);
}

void enemy_bullet_mover::awake() {
    // Launching and hitting overwrite damage, so the template's values are kept here for retire to
    // put back before the copy's next flight.
    preset_damage_ = damage;
    preset_on_boat_ = on_boat;
    face_target();
}

namespace {

// The put-away copies of each projectile template, and every copy made. A level holds a
// handful of projectile templates, so a short list serves.
struct Pool {
    const engine::Template* tpl = nullptr;
    // Only compared, never dereferenced, because that world may already be gone.
    const engine::World* world = nullptr;
    // Handles, not pointers: a scene unload can destroy a put-away copy, so whoever takes one must
    // check that it still resolves.
    std::vector<engine::ObjectRef> free;
    // Every copy made, in flight or put away. The copies go with their level's scene, so the
    // ones gone are forgotten before another is made: a campaign's pool stays one level big.
    std::vector<engine::ObjectRef> copies;

    std::size_t live() const {
        return static_cast<std::size_t>(std::count_if(
            copies.begin(), copies.end(), [](const engine::ObjectRef& r) { return r.alive(); }));
    }
    void forget_gone() {
        const auto gone = [](const engine::ObjectRef& r) { return !r.alive(); };
        copies.erase(std::remove_if(copies.begin(), copies.end(), gone), copies.end());
        free.erase(std::remove_if(free.begin(), free.end(), gone), free.end());
    }
    // Example: with room for 64 in free, the 65th live copy raises the capacity to at least 130.
    void add(engine::GameObject& copy) {
        forget_gone();
        copies.push_back(copy.ref());
        // Room for every copy, so putting one away never grows the list.
        if (free.capacity() < copies.size()) free.reserve(2 * copies.size());
    }
};

std::vector<Pool>& pools() {
    static std::vector<Pool> p;
    return p;
}

// Finds or creates the template's pool. The reference holds only until another template's pool is
// added, since growing the vector may move them.
Pool& pool_of(const engine::Template* tpl, const engine::World& world) {
    for (Pool& p : pools()) {
        if (p.tpl != tpl) continue;
        if (p.world != &world) {  // a new world: what was put away went with the old one
            p.world = &world;
            p.free.clear();
            p.copies.clear();
        }
        return p;
    }
    pools().push_back(Pool{tpl, &world, {}, {}});
    pools().back().free.reserve(64);  // more than a level's fire has in the air at once
    return pools().back();
}

}  // namespace

std::size_t enemy_bullet_mover::pooled(const engine::Template* projectile) {
    for (const Pool& p : pools()) {
        if (p.tpl == projectile && p.world == engine::World::current_or_null()) return p.live();
    }
    return 0;
}

// Tops the pool up to `copies` in total, counting those in flight: with 3 in the air and 8 asked
// for, 5 are made. A template without the mover could never return to the pool, so its first copy
// is destroyed and the filling stops.
void enemy_bullet_mover::reserve(const engine::TemplateRef& projectile, std::size_t copies) {
    engine::World* w = engine::World::current_or_null();
    if (!projectile || !w) return;
    Pool& pool = pool_of(projectile.tpl, *w);
    pool.forget_gone();
    if (pool.free.capacity() < copies) pool.free.reserve(copies);
    while (pool.copies.size() < copies) {
        engine::GameObject* obj =
            w->scenes().instantiate(projectile, engine::Vec3{}, engine::Quat::identity());
        if (!obj) return;
        pool.add(*obj);
        auto* mover = obj->get_component<enemy_bullet_mover>();
        if (!mover) {
            w->destroy(*obj);
            return;
        }
        mover->pool_ = projectile.tpl;
        mover->in_pool_ = true;
        obj->set_active(false);
        pool.free.push_back(obj->ref());
    }
}

// Runs again each time a pooled copy is switched on, clearing the previous flight's state.
// launched_ is not touched here; retire clears it.
void enemy_bullet_mover::on_enable() {
    first_frame_ = true;
    arrived_ = false;
    spent_ = false;
}

void enemy_bullet_mover::spent() {
    // Only a mark: the object stays active until the next update retires it, and on_trigger_enter
    // ignores the player meanwhile.
    spent_ = true;
}

void enemy_bullet_mover::start() {
    // A reused copy gets no second start, so update makes the same check; launched_ keeps it to
    // one launch per flight whichever comes first.
    if (!launched_) launch();
}

void enemy_bullet_mover::launch() {
    launched_ = true;
    // Must be read before the first move: hurt reports this point to the victim as where the shot
    // came from.
    origin_ = transform().position();
    player = engine::ObjectRef(world().find_with_tag(tag::Player));
    // A rocket keeps the damage set on its template.
    if (!is_rocket) damage = bullet_damage_for_level(GameManager::level_no, on_boat);
    face_target();
    if (on_boat) aim_at_boat_point();
}

void enemy_bullet_mover::retire() {
    engine::GameObject& self = game_object();
    // Without pool_ the projectile was not made through the pool, so it is destroyed instead of
    // kept.
    if (!pool_ || self.is_destroying()) {
        world().destroy(self);
        return;
    }
    launched_ = false;
    in_pool_ = true;
    damage = preset_damage_;
    on_boat = preset_on_boat_;
    self.set_active(false);
    // Adding the copy to the list comes last, once its presets are back and it is switched off.
    pool_of(pool_, world()).free.push_back(self.ref());
}

// On a boat level the shot goes to one of the points the player's rig keeps around it.
void enemy_bullet_mover::aim_at_boat_point() {
    engine::GameObject* p = player.get();
    auto* health = p ? p->get_component<player_damage_controller>() : nullptr;
    const int n = health ? static_cast<int>(health->pos_to_shoot_heli.size()) : 0;
    if (n == 0) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            engine::Log::warning(
                "enemy_bullet_mover: no pos_to_shoot_heli points on the player; boat shots keep "
                "their aim");
        }
        return;
    }
    // The upper bound is excluded, so n points give indexes 0 to n - 1. An empty slot leaves the
    // target as it was.
    if (engine::GameObject* point = health->pos_to_shoot_heli[world().random().range(0, n)].get()) {
        target = point->transform().position();
    }
}

void enemy_bullet_mover::update() {
    engine::GameObject& self = game_object();
    if (self.is_destroying()) return;  // exploded on contact this frame
    if (spent_) {                      // exploded on contact in this frame's physics
        retire();
        return;
    }
    if (!launched_) launch();  // fired again from the pool
    if (first_frame_) {
        // The life runs from the first frame; later frames do not restart it.
        first_frame_ = false;
        born_ = world().time().time;
    }
    if (world().time().time - born_ >= kLifetime) {
        retire();
        return;
    }
    // A zero target means none is set: the projectile stays in place until its lifetime ends.
    if (target == engine::Vec3{}) return;
    if (arrived_) {
        // Landing waits for a later fixed step, so physics gets to see the projectile at the
        // target and can report a contact before it is put away.
        if (world().time().fixed_time > arrived_fixed_time_) land();
        return;
    }
    engine::Transform& t = transform();
    const engine::Vec3 to = target - t.position();
    const float step = kSpeed * world().time().delta_time;
    // Snapping prevents overshoot: with 0.3 left and a step of 0.5, a full step would carry it
    // past the target and turn it back.
    if (to.length() <= step) {
        t.set_position(target);
        arrived_ = true;
        arrived_fixed_time_ = world().time().fixed_time;
        return;
    }
    t.set_position(t.position() + to.normalized() * step);
    t.look_at(target);
}

void enemy_bullet_mover::land() {
    if (is_rocket) {
        game_object().send_message(msg::show_explosion);
        // Draws 1 to 4, so one landing in four hurts the player, at whatever distance he stands.
        if (world().random().range(1, 5) == 3) {
            if (engine::GameObject* p = world().find_with_tag(tag::Player)) {
                hurt(*p, kRocketLandingDamage, false);
            }
        }
    }
    retire();
}

// Deals the damage but does not retire the projectile; that is left to update, on arrival, on
// spent() or at the end of its life.
void enemy_bullet_mover::on_trigger_enter(engine::GameObject& other) {
    if (!other.compare_tag(tag::Player) || game_object().is_destroying() || spent_) return;
    if (on_boat) damage = kBoatHitDamage;
    hurt(other, damage, true);
    if (is_rocket) {
        game_object().send_message(msg::show_explosion);
        game_object().send_message(msg::Active);
    }
}

void enemy_bullet_mover::hurt(engine::GameObject& target, float amount, bool require_receiver) {
    target.send_message(msg::damage_from, origin_);
    target.send_message(msg::make_damage, engine::Value(amount),
                        require_receiver ? engine::SendOptions::RequireReceiver
                                         : engine::SendOptions::DontRequireReceiver);
}

float enemy_bullet_mover::bullet_damage_for_level(int level, bool boat) {
    // Integer halves, then clamped: level 9 gives 4 either way, level 2 gives 3 (2 on a boat) and
    // level 14 gives 6 (5 on a boat).
    const int d = level / 2;
    return static_cast<float>(boat ? std::clamp(d, 2, 5) : std::clamp(d, 3, 6));
}

void enemy_bullet_mover::face_target() {
    // Coinciding points have no direction between them to face.
    if (target == engine::Vec3{} || transform().position() == target) return;
    transform().look_at(target);
}

engine::GameObject* fire_enemy_bullet(const engine::TemplateRef& projectile, engine::Vec3 from,
                                      engine::Vec3 target) {
    if (!projectile) return nullptr;
    engine::World* w = engine::World::current_or_null();
    if (!w) return nullptr;
    Pool& pool = pool_of(projectile.tpl, *w);
    engine::GameObject* obj = nullptr;
    while (!obj && !pool.free.empty()) {
        obj = pool.free.back().get();  // empty once its scene went
        pool.free.pop_back();
        auto* m = obj ? obj->get_component<enemy_bullet_mover>() : nullptr;
        // Drops stale handles and copies not marked as put away, so one already in flight is not
        // fired twice.
        if (!m || !m->in_pool_ || m->pool_ != projectile.tpl) obj = nullptr;
    }
    const bool reused = obj != nullptr;
    if (reused) {
        // Placed before being switched on, so it does not wake where its last flight ended.
        obj->transform().set_position(from);
        obj->transform().set_rotation(engine::Quat::identity());
        obj->set_active(true);
    } else {
        obj = w->scenes().instantiate(projectile, from, engine::Quat::identity());
        if (!obj) return nullptr;
        pool.add(*obj);
    }
    if (auto* mover = obj->get_component<enemy_bullet_mover>()) {
        mover->pool_ = projectile.tpl;
        mover->in_pool_ = false;
        mover->target = target;
        if (from != target) mover->transform().look_at(target);
    }
    ++enemy_bullet_mover::shots_fired;
    // Called last, so the observer sees the projectile with its target and pool state already set.
    if (enemy_bullet_mover::on_fired) enemy_bullet_mover::on_fired(*obj, from, target);
    return obj;
}

void register_enemy_fire_types() {
    engine::register_types<enemy_bullet_mover, enemy_weapon_controller, Damage, DamageManager,
                           pooled_effect>();
}

}  // namespace game
