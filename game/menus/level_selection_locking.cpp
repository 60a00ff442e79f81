/*
 * Turns the stored count of unlocked levels into which of each button's two looks is active. Both
 * components do this work in on_enable alone, so a count that changes while the panel is open
 * shows at the next opening. They share the mission size held by mission_sel_locking and the
 * helpers below, which tolerate short lists and empty references.
 */
#include "game/menus/level_selection_locking.h"

#include <string>

#include "game/core/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"

namespace game {

namespace {

// Whole missions unlocked; a mission size of 0 counts as none.
int missions_done(int unlocked) {
    // Integer division: with a size of 30, 29 unlocked levels give 0 missions and 45 give 1.
    const int size = mission_sel_locking::levels_in_mission;
    return size != 0 ? unlocked / size : 0;
}

void show(const std::vector<engine::ObjectRef>& list, std::size_t i, bool on) {
    if (i < list.size())
        if (engine::GameObject* o = list[i].get()) o->set_active(on);
}

}  // namespace

void mission_sel_locking::reflect(engine::Reflect<mission_sel_locking>& r) {
    r.field("levels_unlocked", &mission_sel_locking::levels_unlocked);
    r.field("mission_locked", &mission_sel_locking::mission_locked);
    r.field("mission_unlocked", &mission_sel_locking::mission_unlocked);
}

void mission_sel_locking::on_enable() {
    levels_unlocked = engine::Prefs::instance().get_int(keys::levels_unlocked, 1);
    const int c = missions_done(levels_unlocked);
    for (int i = 0; i < 2; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // With 45 levels unlocked c is 1, so both mission buttons are open; with 29 it is 0 and
        // only the first is.
        show(mission_unlocked, at, i <= c);
        show(mission_locked, at, i > c);
    }
}

void level_selection_locking::reflect(engine::Reflect<level_selection_locking>& r) {
    r.field("mission_selected", &level_selection_locking::mission_selected);
    r.field("levels_unlocked", &level_selection_locking::levels_unlocked);
    r.field("unlocked_levels", &level_selection_locking::unlocked_levels);
    r.field("locked_levels", &level_selection_locking::locked_levels);
}

// With 45 unlocked and 30 per mission, page 0 gets 45, page 1 gets 45 % 30 = 15 and page 2 gets 0.
// An earlier page returns the full count, which may exceed the mission size; the caller only tests
// whether it reaches each button's number.
int level_selection_locking::open_in_mission(int unlocked, int mission) {
    const int c = missions_done(unlocked);
    if (mission == c) {
        const int size = mission_sel_locking::levels_in_mission;
        return size != 0 ? unlocked % size : unlocked;
    }
    if (mission > c) return 0;  // beyond the player's progress
    return unlocked;            // an earlier mission: every level is open
}

void level_selection_locking::on_enable() {
    const int stored = engine::Prefs::instance().get_int(keys::levels_unlocked, 1);
    mission_selected = menu_mission_no ? *menu_mission_no : 0;
    levels_unlocked = open_in_mission(stored, mission_selected);
    const int size = mission_sel_locking::levels_in_mission;
    // Index 0 is unused because levels count from 1, so 30 levels need 31 entries. A shorter list
    // is only logged; show skips the indexes it lacks.
    const auto needed = static_cast<std::size_t>(size > 0 ? size + 1 : 0);
    if (unlocked_levels.size() < needed || locked_levels.size() < needed) {
        engine::Log::info(game_object().name() + ": level_selection_locking has " +
                          std::to_string(unlocked_levels.size()) + " unlocked and " +
                          std::to_string(locked_levels.size()) + " locked looks, wants " +
                          std::to_string(needed));
    }
    for (int i = 1; i <= size; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const bool open = levels_unlocked >= i;
        show(unlocked_levels, at, open);
        show(locked_levels, at, !open);
    }
}

}  // namespace game
