/*
 * Starts a timer at each enabling that turns the object off.
 */
#include "game/scenery/diable_after.h"

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"

namespace game {

void diable_after::reflect(engine::Reflect<diable_after>& r) {
    r.field("disable_after", &diable_after::disable_after);
    r.on<&diable_after::disable>("disable");
}

void diable_after::on_enable() {
    // A hide still pending from a showing that ended at 1.0 s would otherwise cut a prompt new one
    // to 0.5 s.
    cancel_invoke(pending_);
    pending_ = invoke([this] { disable(); }, disable_after);
}

void diable_after::disable() {
    game_object().set_active(false);
}

}  // namespace game
