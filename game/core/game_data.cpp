/*
 * Keeps the selected weapon's number and upgrade levels in the preferences, under keys built from
 * that number. The getters read the store afresh on each call, while the fields hold a copy taken
 * when the singleton is made.
 */
#include "game/core/game_data.h"

#include "game/core/pref_keys.h"
#include "game/core/singleton.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/reflect.h"

namespace game {

void game_data::reflect(engine::Reflect<game_data>& r) {
    r.field("ist_clip_size", &game_data::ist_clip_size);
    r.field("ist_damage", &game_data::ist_damage);
    r.field("zoom", &game_data::zoom);
    r.field("ist_stability", &game_data::ist_stability);
}

game_data* game_data::Instance() {
    return Singleton<game_data>::mInstance();
}

int game_data::get_ist_weapon_no() {
    engine::Prefs& prefs = engine::Prefs::instance();
    if (!prefs.has_key(keys::weapon_sel_1)) prefs.set_int(keys::weapon_sel_1, 1);
    return prefs.get_int(keys::weapon_sel_1);
}

// Only the stored number changes: the getters follow it at once, but the fields keep the levels
// they had until something refills them.
void game_data::set_ist_weapon_no(int weapon_number) {
    engine::Prefs::instance().set_int(keys::weapon_sel_1, weapon_number);
}

namespace {
// A missing key reads as level 1, but a stored 0 comes back as 0.
int level_or_one(const std::string& key) {
    engine::Prefs& prefs = engine::Prefs::instance();
    return prefs.has_key(key) ? prefs.get_int(key) : 1;
}
}  // namespace

void game_data::made_by_singleton() {
    // Read only: the weapon number is written on its first real read, not here.
    const int weapon = engine::Prefs::instance().get_int(keys::weapon_sel_1, 1);
    ist_clip_size = level_or_one(keys::weapon_clipsize(weapon));
    ist_damage = level_or_one(keys::weapon_damage(weapon));
    zoom = level_or_one(keys::weapon_stability(weapon));
}

// On a store without a selection, get_ist_weapon_no first writes weapon 1, and the level is then
// looked up under that weapon's key.
int game_data::get_ist_clipsize() {
    return level_or_one(keys::weapon_clipsize(get_ist_weapon_no()));
}
int game_data::get_ist_damage() {
    return level_or_one(keys::weapon_damage(get_ist_weapon_no()));
}
int game_data::get_ist_stability() {
    return level_or_one(keys::weapon_stability(get_ist_weapon_no()));
}

}  // namespace game
