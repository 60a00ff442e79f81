/*
 * Answers questions about what stands on the battlefield by walking the scene: up the parents from
 * a part to its controller, or across the world's tagged objects. It keeps no state of its own.
 * The barrel search relies on the test for a standing explosive, and the vehicle test on the
 * search for a part to hit.
 */
#include "game/bot/bot_targets.h"

#include "game/core/names.h"
#include "game/vehicles/bird_movement.h"
#include "game/vehicles/heli_controller.h"
#include "game/vehicles/humvee_controller.h"
#include "game/vehicles/on_barrel_explode.h"
#include "game/vehicles/speed_giver.h"
#include "game/weapon/gun.h"
#include "game/weapon/gun_handdle.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace game {

using engine::GameObject;

// The nearest controller up the parents decides, so a wreck gives nullptr without looking further
// up. A humvee answers with its first direct child tagged Enemy, which may differ from the part
// passed in.
GameObject* vehicle_part_of(GameObject& part) {
    for (GameObject* o = &part; o; o = o->parent()) {
        if (auto* h = o->get_component<humvee_controller>()) {
            if (h->is_destroyed) return nullptr;
            for (GameObject* c : o->children()) {
                if (c->compare_tag(tag::Enemy)) return c;
            }
            return nullptr;
        }
        if (auto* c = o->get_component<heli_controller>()) return c->is_destroyed ? nullptr : o;
    }
    return nullptr;
}

bool is_standing_vehicle(GameObject& part) {
    return vehicle_part_of(part) != nullptr;
}

// Looks along the whole route, not just at the next point. A disabled follower is passed over and
// the walk goes on to the parent.
bool is_fleeing(const GameObject& vehicle) {
    for (const GameObject* o = &vehicle; o; o = o->parent()) {
        const auto* f = o->get_component<bird_movement_Boat>();
        const route_follower* r = f;
        if (!r) r = o->get_component<bird_movement_1>();
        if (!r || !r->enabled()) continue;
        for (const engine::ObjectRef& p : r->way_points) {
            const GameObject* point = p.get();
            const auto* giver = point ? point->get_component<speed_giver>() : nullptr;
            if (giver && giver->can_fail_level) return true;
        }
    }
    return false;
}

bool is_standing_explosive(const GameObject& part) {
    const auto* b = part.get_component<on_barrel_explode>();
    return b && !b->blown_up() && !part.is_destroying();
}

GameObject* barrel_among_soldiers(engine::World& world, std::size_t min_soldiers,
                                  std::vector<GameObject*>& scratch) {
    world.find_all_with_tag(tag::explosion_barrel, scratch);
    GameObject* best = nullptr;
    std::size_t most = 0;
    for (GameObject* b : scratch) {
        const auto* barrel = b->get_component<on_barrel_explode>();
        if (!barrel || barrel->is_building || !is_standing_explosive(*b)) continue;
        std::size_t near = 0;
        for (GameObject* s : world.objects_with_tag(tag::enemy_soldier)) {
            if (engine::distance(s->transform().position(), b->transform().position()) <
                barrel->min_explode_distance)
                ++near;
        }
        // A tie keeps the first barrel: with a minimum of 2 and counts of 2, 3 and 3, the second
        // one wins.
        if (near >= min_soldiers && near > most) {
            most = near;
            best = b;
        }
    }
    return best;
}

// Only the first launcher counts. AmmoIn 1 with the rocket showing and AmmoPack 3 gives 4; with
// the rocket hidden it gives 3.
int rockets_left(const GunHanddle& holder) {
    for (int i = 0; i < holder.gun_count(); ++i) {
        const Gun* g = holder.gun(i);
        if (!g || !g->is_rocket_launcher) continue;
        // The loaded rocket shows on the launcher until it is fired.
        const GameObject* shown = g->rocket.get();
        const bool loaded = g->AmmoIn > 0 && (!shown || shown->active_self());
        return (loaded ? 1 : 0) + g->AmmoPack;
    }
    return 0;
}

}  // namespace game
