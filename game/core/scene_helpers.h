#pragma once
// Two one-liners every screen uses: the player's preference store and showing or hiding a
// referenced object (a missing one is left alone).

#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object_ref.h"

namespace game {

inline engine::Prefs& prefs() {
    return engine::Prefs::instance();
}

inline void show(const engine::ObjectRef& ref, bool on) {
    if (engine::GameObject* o = ref.get()) o->set_active(on);
}

}  // namespace game
