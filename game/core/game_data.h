#pragma once
// The selected weapon's number and upgrade levels, one instance for the whole process. The
// fields start as the store holds them (a level started straight from the command line plays
// with what was bought, as one started from the menu does); the weapon selection screen
// refills them before a level loads; the gun reads them.

#include "platform/scene/component.h"

namespace game {

class game_data : public engine::Component {
  public:
    int ist_clip_size = 1;
    int ist_damage = 1;
    int zoom = 1;
    int ist_stability = 1;

    // From the moment a level's end is announced until the player restarts, goes home or
    // goes on; enemies stop attacking while it is set.
    static inline bool is_game_end = false;

    // The process-wide instance (found or made on first use; survives scene loads).
    static game_data* Instance();

    // A fresh instance's fields: the selected weapon's stored levels (nothing is written).
    void made_by_singleton();

    // "weapon_sel_1", written as 1 first when absent.
    int get_ist_weapon_no();
    void set_ist_weapon_no(int weapon_number);
    // The stored upgrade levels of the selected weapon; 1 when absent (nothing is written).
    int get_ist_clipsize();
    int get_ist_damage();
    int get_ist_stability();

    static void reflect(engine::Reflect<game_data>& r);
};

}  // namespace game
