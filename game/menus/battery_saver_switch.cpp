/*
 * Keeps the choice only in the stored preference, where 1 means saving and a missing entry counts
 * as off; the frame-rate cap and the switch's looks are both derived from it, so a toggle must
 * write the preference before it applies and redraws.
 */
#include "game/menus/battery_saver_switch.h"

#include "game/core/pref_keys.h"
#include "game/menus/ui_words.h"
#include "game/player/success_animator.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"

namespace game {

namespace {
bool saving() {
    return engine::Prefs::instance().get_int(keys::battery_saver, 0) == 1;
}
}  // namespace

void battery_saver_switch::reflect(engine::Reflect<battery_saver_switch>& r) {
    r.field("state_text", &battery_saver_switch::state_text);
    r.field("on_look", &battery_saver_switch::on_look);
    r.field("off_look", &battery_saver_switch::off_look);
    r.on<&battery_saver_switch::toggle>("toggle");
}

void battery_saver_switch::apply() {
    engine::Screen::target_frame_rate = saving() ? kSavingFrameRate : 0;
}

// Enabling refreshes the looks but leaves the cap alone, so start-up has to call apply itself.
void battery_saver_switch::on_enable() {
    redraw();
}

void battery_saver_switch::toggle() {
    engine::Prefs::instance().set_int(keys::battery_saver, saving() ? 0 : 1);
    apply();
    redraw();
}

void battery_saver_switch::redraw() {
    const bool on = saving();
    set_word(state_text.get(), on ? "ON" : "OFF");
    if (engine::GameObject* o = on_look.get()) o->set_active(on);
    if (engine::GameObject* o = off_look.get()) o->set_active(!on);
}

}  // namespace game
