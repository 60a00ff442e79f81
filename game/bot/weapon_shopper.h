#pragma once
// The campaign bot's shopping (--bot-shopper), by taps only: before a level it opens the
// weapon selection by the level selection's RIFLES button, buys the dearest rifle it can
// afford, equips the best one it owns, buys every upgrade of it it can afford, and goes
// back; in the store it buys a small med kit when it has none. A button it cannot find is
// logged once a visit and skipped, so the campaign never stalls on it.

#include <string>

namespace engine {
class GameObject;
class ScriptedInput;
class World;
}  // namespace engine

namespace game {

class WeaponShopper {
  public:
    static constexpr const char* kRifles = "MenuCanvas/LevelSelection/RiflesButton";
    static constexpr const char* kScreen = "MenuCanvas/Weapon_Selection";
    static constexpr const char* kMedKitsTab = "MenuCanvas/StorePanel/Tabs/MedKitsTab";
    static constexpr const char* kBuySmallMedKit = "MenuCanvas/StorePanel/MedKitsPage/BuySmall";
    static constexpr int kRifleCount = 5;
    // The one-kit pack's price in the store (tools/store_layout.py).
    static constexpr int kMedKitPrice = 100;

    // One step of this visit's shopping: true when it tapped (the campaign waits), false
    // when there is nothing (more) to do on the screen shown.
    bool in_menu(engine::World& world, engine::ScriptedInput& script);
    // A level was played: the next visit to the menu shops again.
    void new_visit();

  private:
    bool on_weapon_screen(engine::World& world, engine::ScriptedInput& script);
    bool in_store(engine::World& world, engine::ScriptedInput& script);
    bool tap(engine::World& world, engine::ScriptedInput& script, const std::string& path);
    // The price on a hidden or shown label under the screen; -1 when there is none.
    static int price_at(engine::GameObject& screen, const std::string& path);
    int affordable_row(engine::GameObject& screen, int weapon, int coins) const;

    bool weapons_done_ = false;
    bool upgrades_checked_ = false;
    int store_step_ = 0;  // 0: med kits tab, 1: small pack, 2: done
};

}  // namespace game
