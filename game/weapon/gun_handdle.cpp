/*
 * Keeps the list of guns and which one is in hand, and passes named messages such as Shoot or
 * Reload on to that gun. At start the list is filled if empty, the scope camera is handed to the
 * guns, and the weapon number from game_data picks the first selection. Each selection goes
 * through SwitchGun, which updates GunIndex and CurrentGun together. The forwarding methods do
 * nothing while no gun has been selected.
 */
#include "game/weapon/gun_handdle.h"

#include <string>

#include "game/core/game_data.h"
#include "game/player/mouse_look.h"
#include "game/player/touch_controls.h"
#include "game/weapon/fps_controller.h"
#include "game/weapon/gun.h"
#include "game/weapon/player_bullet.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"

namespace game {

void GunHanddle::reflect(engine::Reflect<GunHanddle>& r) {
    r.field("FPScamera", &GunHanddle::FPScamera);
    r.field("Guns", &GunHanddle::Guns);
    // The message "SwitchGun" reaches the toggle, which takes no index, and not SwitchGun(int).
    r.on<&GunHanddle::SwitchGun_toggle>("SwitchGun");
    r.on<&GunHanddle::Shoot>("Shoot");
    r.on<&GunHanddle::Zoom>("Zoom");
    r.on<&GunHanddle::Reload>("Reload");
    r.on<&GunHanddle::ZoomAdjust>("ZoomAdjust");
    r.on<&GunHanddle::HoldBreath>("HoldBreath");
    r.on<&GunHanddle::hide_gun>("hide_gun");
}

// Gives null for an index out of range, an empty reference or an object without a Gun, so callers
// need just one test.
Gun* GunHanddle::gun(int index) const {
    if (index < 0 || index >= gun_count()) return nullptr;
    engine::GameObject* o = Guns[static_cast<std::size_t>(index)].get();
    return o ? o->get_component<Gun>() : nullptr;
}

bool GunHanddle::camera_enabled() const {
    engine::GameObject* o = FPScamera.get();
    if (!o) return true;  // no camera named: nothing to wait for
    auto* cam = o->get_component<engine::Camera>();
    return o->active_in_hierarchy() && (!cam || cam->enabled());
}

void GunHanddle::start() {
    if (Guns.empty()) {
        std::vector<Gun*> found;
        game_object().get_components_in_children(found, true);
        for (Gun* g : found)
            Guns.push_back(g->game_object().ref());
    }
    auto* cam = FPScamera.get() ? FPScamera.get()->get_component<engine::Camera>() : nullptr;
    for (int i = 0; i < gun_count(); ++i) {
        Gun* g = gun(i);
        if (!g || !cam) continue;
        g->NormalCamera = FPScamera;
        // Replaces the default of 60 with the camera's field of view at start.
        g->fovTemp = cam->field_of_view;
    }
    game_data* data = game_data::Instance();
    temp = data ? data->get_ist_weapon_no() : 1;
    // Slot 0 is the toggle's other gun, so it is refused here too. With three guns, a stored 5
    // gives null and temp becomes 1.
    if (!gun(temp) || temp == 0) {
        // A store naming a weapon this level does not carry: the first rifle, not no gun.
        engine::Log::info("GunHanddle: no weapon " + std::to_string(temp) + "; weapon 1 instead");
        temp = 1;
    }
    SwitchGun(temp);
}

void GunHanddle::SwitchGun(int index) {
    // While the camera is off, the whole switch is dropped and the selection stays as it was.
    if (!camera_enabled()) return;
    for (int i = 0; i < gun_count(); ++i) {
        if (Gun* g = gun(i)) g->SetActive(false);
    }
    if (Gun* g = gun(index)) {
        GunIndex = index;
        CurrentGun = g;
        g->SetActive(true);
    }
}

void GunHanddle::SwitchGun_toggle() {
    // With temp 2 and gun 2 in hand, this goes to slot 0; the next call finds 0 != 2 and reads the
    // store again, picking up a changed weapon.
    if (GunIndex == temp) {
        SwitchGun(0);
        return;
    }
    game_data* data = game_data::Instance();
    temp = data ? data->get_ist_weapon_no() : 1;
    SwitchGun(temp);
}

void GunHanddle::Shoot() {
    if (CurrentGun) CurrentGun->Shoot();
}

void GunHanddle::Zoom() {
    if (CurrentGun) CurrentGun->Zoom();
}

void GunHanddle::Reload() {
    if (CurrentGun) CurrentGun->Reload();
}

void GunHanddle::ZoomAdjust(int delta) {
    if (CurrentGun) CurrentGun->ZoomDelta(delta);
}

void GunHanddle::HoldBreath(int noiseMult) {
    if (CurrentGun && CurrentGun->FPSmotor) {
        CurrentGun->FPSmotor->Holdbreath(static_cast<float>(noiseMult));
    }
}

void GunHanddle::hide_gun() {
    // Zooming is shared by all guns, so it is cleared even when none is selected.
    Gun::Zooming = false;
    if (CurrentGun) CurrentGun->game_object().set_active(false);
}

void register_weapon_types() {
    engine::register_types<FPSController, Gun, GunHanddle, bullet_manager, player_bullet_mover,
                           rocket_damage_controller>();
    register_control_types();
}

}  // namespace game
