/*
 * Hands out firing positions under one lock per position and looks up the attack spot of a spawn
 * id. `dest_pos` and `pos_free_lock_fired` run in parallel, index for index. The draw and the lock
 * changes happen in allocate_exclusive(); attack spots take no lock, so soldiers of one spawn id
 * share theirs.
 */
#include "game/enemies/dest_positions.h"

#include <string>

#include "game/enemies/class_of_trans.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

void dest_positions::reflect(engine::Reflect<dest_positions>& r) {
    r.field("dest_pos", &dest_positions::dest_pos);
    // Inside this class the name means the vector member, not the component class of the same
    // name.
    r.field("array_class_of_trans", &dest_positions::array_class_of_trans);
}

// Locks are made in awake as well as start so that a soldier created in the same frame
// and starting first still finds them.
void dest_positions::awake() {
    pos_free_lock_fired.assign(dest_pos.size(), false);
}

void dest_positions::start() {
    // Locks of the right size are kept, because a soldier may already have taken a position since
    // awake().
    if (pos_free_lock_fired.size() != dest_pos.size())
        pos_free_lock_fired.assign(dest_pos.size(), false);
}

bool dest_positions::get_random_position_for_firing(cover_point_receiver& soldier, int held) {
    // The held position is still locked during the draw, so it cannot be drawn again. With `held`
    // 2 and a pick of 5, lock 2 clears, lock 5 is set and `counter_fired` becomes 5.
    int chosen =
        allocate_exclusive(dest_pos, pos_free_lock_fired, world().random(), held, counter_fired);
    if (chosen < 0) {
        // Warns once per run of refusals; the next success re-arms the warning.
        if (!reported_full_) engine::Log::warning("every firing position is held");
        reported_full_ = true;
        return false;
    }
    reported_full_ = false;
    soldier.set_next_firing_pos_for_firing(dest_pos[static_cast<std::size_t>(chosen)].get(),
                                           chosen);
    return true;
}

engine::GameObject* dest_positions::attack_spot(int spawn_id) const {
    engine::GameObject* spot = nullptr;
    if (spawn_id >= 0 && spawn_id < static_cast<int>(array_class_of_trans.size())) {
        engine::GameObject* o = array_class_of_trans[static_cast<std::size_t>(spawn_id)].get();
        auto* list = o ? o->get_component<class_of_trans>() : nullptr;
        spot = list ? list->point(0) : nullptr;
    }
    if (!spot) engine::Log::info("no attack spot for spawn id " + std::to_string(spawn_id));
    return spot;
}

}  // namespace game
