/*
 * Development aid around the weapon selection. start logs the weapon number and the three values
 * held for a level; update draws the shortcut buttons each frame and acts on whichever was
 * pressed.
 */
#include "game/store/test_weapon_selection.h"

#include <string>

#include "game/core/game_data.h"
#include "game/store/weapon_selection.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_system.h"

namespace game {

void test_weapon_selection::reflect(engine::Reflect<test_weapon_selection>& r) {
    r.field("weapon_sel_menu", &test_weapon_selection::weapon_sel_menu);
}

void test_weapon_selection::start() {
    game_data* d = game_data::Instance();
    // Without game_data there is nothing to log, and update does not depend on it.
    if (!d) return;
    engine::Log::info("Weapon no = " + std::to_string(d->get_ist_weapon_no()));
    engine::Log::info("clip size = " + std::to_string(d->ist_clip_size));
    engine::Log::info("damage = " + std::to_string(d->ist_damage));
    engine::Log::info("zoom = " + std::to_string(d->zoom));
}

void test_weapon_selection::update() {
    // No buttons are drawn while this static flag is set; the check runs again each frame, so they
    // return once it clears.
    if (weapon_selection::is_weapon_selection) return;
    engine::UiSystem* ui = engine::UiSystem::current();
    if (!ui) return;
    engine::DevPanel& panel = ui->dev_panel();
    if (panel.button("select_weapon_selection")) {
        if (engine::GameObject* m = weapon_sel_menu.get()) m->set_active(true);
    }
    if (panel.button("load_prev scene")) world().scenes().load_scene("weapon_selection");
    if (panel.button("next scene")) world().scenes().load_scene("test_weapon_selection");
}

}  // namespace game
