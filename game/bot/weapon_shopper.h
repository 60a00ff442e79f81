#pragma once
// The campaign bot's shopping, by taps only. Every campaign restocks in the store it passes:
// each power-up short of kRestockTo (med kits, then air strikes, then rockets) is bought in
// its small pack while the coins cover it, as a player would before a level. Unless told to
// keep the first rifle (--bot-first-rifle) it also, before a level, opens the weapon
// selection by the level selection's RIFLES button, buys the dearest rifle it can afford,
// equips the best one it owns, buys the upgrades of it it can afford - clip size first,
// which shortens the rifle's cycle most, then stability, then damage - and goes back; what
// topping up the power-ups would cost stays in the pocket. A button it cannot find is logged
// once a visit and skipped, so the campaign never stalls on it.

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
    static constexpr const char* kAirStrikesTab = "MenuCanvas/StorePanel/Tabs/AirStrikesTab";
    static constexpr const char* kBuySmallAirStrike =
        "MenuCanvas/StorePanel/AirStrikesPage/BuySmall";
    static constexpr const char* kRocketsTab = "MenuCanvas/StorePanel/Tabs/RocketsTab";
    static constexpr const char* kBuySmallRockets = "MenuCanvas/StorePanel/RocketsPage/BuySmall";
    static constexpr int kRifleCount = 5;
    // The small packs' prices in the store (tools/store_layout.py).
    static constexpr int kMedKitPrice = 100;
    static constexpr int kAirStrikePrice = 150;
    static constexpr int kRocketsPrice = 100;

    // `rifles`: rifles and upgrades too; else only the store's restocking.
    explicit WeaponShopper(bool rifles) : rifles_(rifles) {}
    // Each power-up is restocked up to this many (the first run's stock).
    static constexpr int kRestockTo = 3;
    // A power-up is short of kRestockTo and the coins buy one: worth a visit to the store.
    static bool can_restock();

    // One step of this visit's shopping: true when it tapped (the campaign waits), false
    // when there is nothing (more) to do on the screen shown.
    bool in_menu(engine::World& world, engine::ScriptedInput& script);
    // A level was played: the next visit to the menu shops again.
    void new_visit();
    // What topping every power-up up to kRestockTo would cost.
    static int restock_reserve();

  private:
    bool on_weapon_screen(engine::World& world, engine::ScriptedInput& script);
    bool in_store(engine::World& world, engine::ScriptedInput& script);
    bool tap(engine::World& world, engine::ScriptedInput& script, const std::string& path);
    // The price on a hidden or shown label under the screen; -1 when there is none.
    static int price_at(engine::GameObject& screen, const std::string& path);
    int affordable_row(engine::GameObject& screen, int weapon, int coins) const;
    bool weapons_done_ = false;
    bool upgrades_checked_ = false;
    bool rifles_ = false;
    int store_item_ = 0;  // the power-up being restocked
    int store_taps_ = 0;  // taps on its page this visit
};

}  // namespace game
