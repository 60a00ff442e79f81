/*
 * Keeps a rifle's ownership as a number in the preferences, non-zero meaning owned, and switches
 * the lock look by it. awake() makes sure the card's entry exists before on_enable() reads it
 * through owned(), which is static and so needs no card.
 */
#include "game/store/guns.h"

#include "game/core/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"

namespace game {

void guns::reflect(engine::Reflect<guns>& r) {
    r.field("this_weapon_no", &guns::this_weapon_no);
    r.field("locked_obj", &guns::locked_obj);
    r.field("unlocked_obj", &guns::unlocked_obj);
    r.field("max_upgrade_limit", &guns::max_upgrade_limit);
}

bool guns::owned(int weapon) {
    return engine::Prefs::instance().get_int(keys::weapons_unlocked(weapon), 0) != 0;
}

void guns::awake() {
    weapon_string = std::to_string(this_weapon_no);
    engine::Prefs& prefs = engine::Prefs::instance();
    const std::string key = keys::weapons_unlocked(this_weapon_no);
    if (this_weapon_no == 1) {
        // Written at each awake, so even a stored 0 for weapon 1 becomes 1 again.
        prefs.set_int(key, 1);
    } else if (!prefs.has_key(key)) {
        prefs.set_int(key, 0);
    }
}

void guns::on_enable() {
    if (engine::GameObject* lock = locked_obj.get()) lock->set_active(!owned(this_weapon_no));
}

}  // namespace game
