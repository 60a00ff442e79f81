#include "game/enemies/cover_allocation.h"

#include <string>

#include "game/enemies/array_class_of_trans.h"
#include "platform/scene/log.h"

namespace game {

namespace {

bool is_free(std::span<const engine::ObjectRef> points, const std::vector<bool>& locks,
             std::size_t i) {
    return !locks[i] && points[i].get() != nullptr;
}

}  // namespace

int allocate_exclusive(std::span<const engine::ObjectRef> points, std::vector<bool>& locks,
                       engine::Random& random, int held, int& last_choice) {
    // Locks follow the list: a point added after start-up starts clear.
    if (locks.size() != points.size()) locks.resize(points.size(), false);

    int free_count = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        free_count += is_free(points, locks, i);
    if (free_count == 0) return -1;

    // Uniform over the free points, as redrawing until an unlocked one comes up would be,
    // but in one draw.
    int nth = random.range(0, free_count);
    int chosen = -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (is_free(points, locks, i) && nth-- == 0) {
            chosen = static_cast<int>(i);
            break;
        }
    }
    last_choice = chosen;

    if (held >= 0 && held < static_cast<int>(locks.size()))
        locks[static_cast<std::size_t>(held)] = false;
    locks[static_cast<std::size_t>(chosen)] = true;
    return chosen;
}

engine::GameObject* next_route_point(const array_class_of_trans& routes, int spawn_id,
                                     int& switcher) {
    class_of_trans* route = routes.list(spawn_id);
    if (!route || route->count() == 0) {
        engine::Log::info("no patrol route for spawn id " + std::to_string(spawn_id));
        return nullptr;
    }
    int next = switcher + 1;
    // A cursor past the end (a shorter route than before) starts over too.
    if (next >= route->count() || next < 0) next = 0;
    switcher = next;
    return route->point(switcher);
}

}  // namespace game
