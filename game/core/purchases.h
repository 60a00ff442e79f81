#pragma once
// Every coin spend in the game goes through buy(): the price leaves "total_coins" and the goods
// arrive in one preference transaction, so a crash can neither take the coins for nothing nor
// hand the goods out free. The purchases of the process are kept, in order, for the dump.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Prefs;
}

namespace game {

struct Purchase {
    std::string item;  // e.g. "rocket_pack", "weapon_2", "weapon_2_damage_3"
    int price = 0;
};

// Takes `price` coins and runs `goods` (the preference writes of what is bought) in one
// transaction. With fewer coins than the price nothing is written, nothing is recorded and the
// result is false. A negative price is refused as a content error.
bool buy(std::string_view item, int price, const std::function<void()>& goods);

// The most coins a player can hold: far above anything the game pays or sells (a development
// build starts with 999999), and far enough below INT_MAX that no sum of two balances wraps.
inline constexpr int kMaxCoins = 999'999'999;

// Adds `coins` (negative to take) to "total_coins", saturating at 0 and kMaxCoins.
void add_coins(int coins);
// a + b kept within [0, kMaxCoins], whatever the two hold.
int coins_sum(int a, int b);

// Tells the player's store the ranges the game can use: coins 0..kMaxCoins and unlocked levels
// 1..levels + 1 (one past the last level: every level cleared, as the first win of the last
// level leaves it). Values outside are read as the nearest end.
void limit_progress(engine::Prefs& prefs, int levels);

// A test's seam: runs inside every purchase, after the price is taken and before the goods
// are written (to stop the process there). Empty in the game.
void set_purchase_seam(std::function<void()> seam);

// This process's purchases, oldest first.
const std::vector<Purchase>& purchases();
void clear_purchases();

}  // namespace game
