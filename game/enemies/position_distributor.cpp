#include "game/enemies/position_distributor.h"

#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

void position_distributor::reflect(engine::Reflect<position_distributor>& r) {
    r.field("wandering_pos", &position_distributor::wandering_pos);
}

// Locks are made in awake as well as start so that a soldier created in the same frame
// and starting first still finds them.
void position_distributor::awake() {
    pos_free_lock_wand.assign(wandering_pos.size(), false);
}

void position_distributor::start() {
    if (pos_free_lock_wand.size() != wandering_pos.size())
        pos_free_lock_wand.assign(wandering_pos.size(), false);
}

bool position_distributor::get_random_position(cover_point_receiver& soldier, int held) {
    int chosen =
        allocate_exclusive(wandering_pos, pos_free_lock_wand, world().random(), held, counter_wand);
    if (chosen < 0) {
        if (!reported_full_) engine::Log::warning("every wandering point is held");
        reported_full_ = true;
        return false;
    }
    reported_full_ = false;
    soldier.set_next_firing_pos(wandering_pos[static_cast<std::size_t>(chosen)].get(), chosen);
    return true;
}

}  // namespace game
