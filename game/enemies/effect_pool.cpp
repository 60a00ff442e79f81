/*
 * Plays short effects from reusable copies, so that a repeated effect need not be instantiated
 * each time. Pools are kept per template in one process-wide list. play_pooled_effect() takes an
 * inactive copy or makes a new one, places it and restarts its billboards; pooled_effect::update()
 * switches the copy off when its time is up, and being inactive is what marks it as free for the
 * next play.
 */
#include "game/enemies/effect_pool.h"

#include <vector>

#include "platform/render/billboard_effect.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace game {

namespace {

struct EffectPool {
    const engine::Template* tpl = nullptr;
    const engine::World* world = nullptr;
    std::vector<engine::ObjectRef> copies;  // in play and put away
};

std::vector<EffectPool>& pools() {
    static std::vector<EffectPool> p;
    return p;
}

// The reference points into the vector of pools, so it holds only until a later call adds a pool
// for another template.
EffectPool& pool_of(const engine::Template* tpl, const engine::World& world) {
    for (EffectPool& p : pools()) {
        if (p.tpl != tpl) continue;
        if (p.world != &world) {  // a new world: the old copies went with the old one
            p.world = &world;
            p.copies.clear();
        }
        return p;
    }
    pools().push_back(EffectPool{tpl, &world, {}});
    pools().back().copies.reserve(16);
    return pools().back();
}

// Every billboard of the copy from its beginning; kept, not removed, when it is done.
void replay(engine::GameObject& copy) {
    copy.visit([](const engine::GameObject& o) {
        // The visitor gets const objects, but `copy` itself came in as non-const, so the cast only
        // restores access the caller already had.
        if (auto* b = const_cast<engine::GameObject&>(o).get_component<engine::BillboardEffect>()) {
            b->destroy_when_done = false;
            b->play();
        }
        return true;
    });
}

}  // namespace

void pooled_effect::reflect(engine::Reflect<pooled_effect>& r) {
    r.field("lifetime", &pooled_effect::lifetime);
}

void pooled_effect::update() {
    age_ += world().time().delta_time;
    // Switched off, not destroyed, so the pool can find it again. From age 0 with a lifetime of 1
    // and frames of 0.25 s, the fourth update puts it away.
    if (age_ >= lifetime) game_object().set_active(false);
}

engine::GameObject* play_pooled_effect(const engine::TemplateRef& effect, engine::Vec3 at,
                                       engine::Quat rotation, double lifetime) {
    if (!effect) return nullptr;
    engine::World* w = engine::World::current_or_null();
    if (!w) return nullptr;
    EffectPool& pool = pool_of(effect.tpl, *w);
    engine::GameObject* copy = nullptr;
    for (std::size_t i = 0; i < pool.copies.size() && !copy; ++i) {
        engine::GameObject* c = pool.copies[i].get();
        if (!c) {  // gone with its scene: forget it
            // The last entry fills the gap, so order is not kept: [gone, A, B] becomes [B, A], and
            // slot 0 is looked at again. At `i` = 0 the unsigned decrement wraps and the loop's
            // increment brings it back to 0.
            pool.copies[i] = pool.copies.back();
            pool.copies.pop_back();
            --i;
            continue;
        }
        if (!c->active_self() && !c->is_destroying()) copy = c;
    }
    if (copy) {
        // Moved while still inactive, so the copy does not come on at the place of its previous
        // play.
        copy->transform().set_position(at);
        copy->transform().set_rotation(rotation);
        copy->set_active(true);
    } else {
        copy = w->scenes().instantiate(effect, at, rotation);
        if (!copy) return nullptr;
        // Without this component nothing here would switch the copy off, and it would never become
        // free for reuse.
        copy->add_component<pooled_effect>();
        pool.copies.push_back(copy->ref());
    }
    // Set on every play, since a reused copy still carries the lifetime of its previous one.
    if (auto* p = copy->get_component<pooled_effect>()) p->lifetime = lifetime;
    replay(*copy);
    return copy;
}

std::size_t pooled_effects(const engine::Template* effect) {
    for (const EffectPool& p : pools()) {
        // Counts playing and idle copies alike, and only for the current world; a pool left from
        // an earlier world reads as 0.
        if (p.tpl == effect && p.world == engine::World::current_or_null()) return p.copies.size();
    }
    return 0;
}

}  // namespace game
