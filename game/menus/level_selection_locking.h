#pragma once
// The lock looks of the level selection panel, recomputed from "levels_unlocked" each time
// the panel opens:
//   mission_sel_locking      the two mission buttons: mission i is open once the player has
//                            unlocked i whole missions' worth of levels (mission 0 always);
//   level_selection_locking  the 30 level buttons of the shown mission: each shows exactly
//                            one of its unlocked and locked looks.
// Levels are numbered from 1; level n of mission m is level m * levels_in_mission + n.

#include <vector>

#include "game/menus/main_menu_1.h"
#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class mission_sel_locking : public engine::Component {
  public:
    static inline int levels_in_mission = 30;

    int levels_unlocked = 1;
    std::vector<engine::ObjectRef> mission_locked;    // entries 0 and 1
    std::vector<engine::ObjectRef> mission_unlocked;  // entries 0 and 1

    void on_enable() override;

    static void reflect(engine::Reflect<mission_sel_locking>& r);
};

class level_selection_locking : public engine::Component {
  public:
    // The mission page the main menu shows (its static mission_no); unset (tests), the first
    // mission is shown.
    static inline const int* menu_mission_no = &main_menu_1::mission_no;

    int mission_selected = 0;
    int levels_unlocked = 1;                         // then: the count open in this mission
    std::vector<engine::ObjectRef> unlocked_levels;  // index i: level button i (1..30)
    std::vector<engine::ObjectRef> locked_levels;

    void on_enable() override;

    // The levels open on mission page `mission` for a store that unlocked `unlocked`.
    static int open_in_mission(int unlocked, int mission);

    static void reflect(engine::Reflect<level_selection_locking>& r);
};

}  // namespace game
