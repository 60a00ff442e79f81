#pragma once
// The weapon holder on the player: every Gun hangs under it, one active at a time. Entry 0
// is the rocket launcher; entry N is the player's weapon number N (the one chosen in the
// menus). The touch controls drive it; it forwards to the active gun.

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class Gun;

class GunHanddle : public engine::Component {
  public:
    engine::ObjectRef FPScamera;
    std::vector<engine::ObjectRef> Guns;  // objects carrying a Gun; entry 0 the launcher
    int GunIndex = 0;
    Gun* CurrentGun = nullptr;
    int temp = 1;

    void start() override;

    void SwitchGun(int index);
    void SwitchGun_toggle();
    void Shoot();
    void Zoom();
    void Reload();
    void ZoomAdjust(int delta);
    void HoldBreath(int noiseMult);
    void hide_gun();

    Gun* gun(int index) const;
    int gun_count() const { return static_cast<int>(Guns.size()); }

    static void reflect(engine::Reflect<GunHanddle>& r);

  private:
    bool camera_enabled() const;
};

// Registers the weapon, rig, control and bot-facing components.
void register_weapon_types();

}  // namespace game
