#include "game/bot/weapon_shopper.h"

#include <iterator>
#include <string_view>

#include "game/bot/shooting_bot.h"
#include "game/core/pref_keys.h"
#include "game/store/weapon_selection.h"
#include "platform/input/scripted_input.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/world.h"
#include "platform/ui/text.h"

namespace game {

namespace {

// The upgrade rows in the order they are bought: clip size does most for a bolt-action
// rifle (more rounds before each bolt and reload), stability steadies the scope, and damage
// matters least (a head shot kills whatever it is).
const char* const kRows[] = {"ClipSizeRow", "StabilityRow", "DamageRow"};

bool shown(engine::World& world, const std::string& path) {
    engine::GameObject* o = world.find(path);
    return o && o->active_in_hierarchy();
}

std::string card(int n) {
    return "MainPage/Cards/Rifle" + std::to_string(n);
}

std::string rows_of(int n) {
    return "UpgradePage/Rifle" + std::to_string(n) + "Upgrades/";
}

}  // namespace

void WeaponShopper::new_visit() {
    weapons_done_ = false;
    upgrades_checked_ = false;
    store_item_ = 0;
    store_taps_ = 0;
}

bool WeaponShopper::tap(engine::World& world, engine::ScriptedInput& script,
                        const std::string& path) {
    if (!shown(world, path)) return false;
    return script.tap_object(path, ShootingBot::kButtonFinger);
}

int WeaponShopper::price_at(engine::GameObject& screen, const std::string& path) {
    engine::GameObject* o = screen.find_child(path);
    auto* t = o ? o->get_component<engine::Text>() : nullptr;
    const auto p = t ? price_of_label(t->text()) : std::nullopt;
    return p ? *p : -1;
}

// The first upgrade row of `weapon` with a price the coins cover, or -1.
int WeaponShopper::affordable_row(engine::GameObject& screen, int weapon, int coins) const {
    for (int r = 0; r < 3; ++r) {
        const std::string row = rows_of(weapon) + kRows[r];
        engine::GameObject* b = screen.find_child(row + "/UpgradeButton");
        const int price = price_at(screen, row + "/Price");
        // A row never drawn yet shows its price once the page opens: worth a look.
        if (b && b->active_self() && price < 0 && !upgrades_checked_) return r;
        if (b && b->active_self() && price >= 0 && price <= coins) return r;
    }
    return -1;
}

bool WeaponShopper::on_weapon_screen(engine::World& world, engine::ScriptedInput& script) {
    engine::GameObject* screen = world.find(kScreen);
    const std::string base = std::string(kScreen) + "/";
    engine::Prefs& prefs = engine::Prefs::instance();
    // What topping up the power-ups costs stays in the pocket for the store that follows: a
    // player who is short restocks before he upgrades.
    const int coins = prefs.get_int(keys::total_coins, 0) - restock_reserve();
    int shown_card = 0;
    for (int n = 1; n <= kRifleCount; ++n) {
        if (shown(world, base + card(n))) shown_card = n;
    }
    if (shown(world, base + "NotEnoughCoins"))
        return tap(world, script, base + "NotEnoughCoins/OkButton");
    if (shown(world, base + "UpgradePage")) {
        for (int n = 1; n <= kRifleCount; ++n) {
            if (!shown(world, base + rows_of(n) + kRows[0])) continue;
            for (const char* row : kRows) {
                const std::string at = rows_of(n) + row;
                const int price = price_at(*screen, at + "/Price");
                if (price >= 0 && price <= coins &&
                    tap(world, script, base + at + "/UpgradeButton"))
                    return true;
            }
        }
        upgrades_checked_ = true;
        return tap(world, script, base + "UpgradePage/BackButton");
    }
    // The dearest locked rifle the coins cover, else the best owned one to equip and upgrade.
    int buy = 0;
    int best = 1;
    for (int n = 1; n <= kRifleCount; ++n) {
        const bool owned = prefs.get_int(keys::weapons_unlocked(n), n == 1 ? 1 : 0) != 0;
        if (owned) best = n;
        const int price = price_at(*screen, card(n) + "/Locked/Price");
        if (!owned && price >= 0 && price <= coins) buy = n;
    }
    const int goal = buy > 0 ? buy : best;
    if (shown_card != goal) return tap(world, script, base + "MainPage/NextButton");
    if (buy > 0) return tap(world, script, base + card(goal) + "/Locked/BuyButton");
    if (prefs.get_int(keys::weapon_sel_1, 1) != best)
        return tap(world, script, base + card(goal) + "/EquipButton");
    if (!upgrades_checked_ && affordable_row(*screen, best, coins) >= 0)
        return tap(world, script, base + "MainPage/UpgradeButton");
    weapons_done_ = true;
    return tap(world, script, base + "MainPage/BackButton");
}

namespace {

struct Restock {
    std::string_view key;
    const char* tab;
    const char* buy;
    int price;
    int units;  // in its small pack
};

constexpr Restock kRestock[] = {
    {keys::medic_pack_count, WeaponShopper::kMedKitsTab, WeaponShopper::kBuySmallMedKit,
     WeaponShopper::kMedKitPrice, 1},
    {keys::air_strike_count, WeaponShopper::kAirStrikesTab, WeaponShopper::kBuySmallAirStrike,
     WeaponShopper::kAirStrikePrice, 1},
    {keys::rocket_count, WeaponShopper::kRocketsTab, WeaponShopper::kBuySmallRockets,
     WeaponShopper::kRocketsPrice, 3},
};

}  // namespace

int WeaponShopper::restock_reserve() {
    const engine::Prefs& prefs = engine::Prefs::instance();
    int reserve = 0;
    for (const Restock& r : kRestock) {
        const int short_by = kRestockTo - prefs.get_int(r.key, 0);
        if (short_by > 0) reserve += (short_by + r.units - 1) / r.units * r.price;  // packs
    }
    return reserve;
}

bool WeaponShopper::can_restock() {
    const engine::Prefs& prefs = engine::Prefs::instance();
    for (const Restock& r : kRestock) {
        if (prefs.get_int(r.key, 0) < kRestockTo && prefs.get_int(keys::total_coins, 0) >= r.price)
            return true;
    }
    return false;
}

bool WeaponShopper::in_store(engine::World& world, engine::ScriptedInput& script) {
    const engine::Prefs& prefs = engine::Prefs::instance();
    // Each power-up: its tab once, then its small pack until it holds kRestockTo (or the
    // coins run short, or kRestockTo taps went by without a purchase showing).
    while (store_item_ < static_cast<int>(std::size(kRestock))) {
        const Restock& r = kRestock[store_item_];
        if (prefs.get_int(r.key, 0) >= kRestockTo ||
            prefs.get_int(keys::total_coins, 0) < r.price || store_taps_ > kRestockTo) {
            ++store_item_;
            store_taps_ = 0;
            continue;
        }
        const char* path = store_taps_ == 0 ? r.tab : r.buy;
        ++store_taps_;
        if (tap(world, script, path)) return true;
        engine::Log::info(std::string("campaign shopper: no ") + path + " to tap; going on");
        ++store_item_;
        store_taps_ = 0;
    }
    return false;
}

bool WeaponShopper::in_menu(engine::World& world, engine::ScriptedInput& script) {
    if (shown(world, kScreen)) {
        if (on_weapon_screen(world, script)) return true;
        // Nothing to tap on it (a screen without its buttons): leave it to the campaign.
        weapons_done_ = true;
        return false;
    }
    if (shown(world, "MenuCanvas/StorePanel")) return in_store(world, script);
    if (rifles_ && !weapons_done_ && shown(world, "MenuCanvas/LevelSelection")) {
        weapons_done_ = true;  // once a visit, whatever happens on the screen
        if (tap(world, script, kRifles)) return true;
        engine::Log::info(std::string("campaign shopper: no ") + kRifles + " to tap; going on");
    }
    return false;
}

}  // namespace game
