#pragma once
// Every coin spend in the game goes through buy(): the price leaves "total_coins" and the goods
// arrive in one preference transaction, so a crash can neither take the coins for nothing nor
// hand the goods out free. The purchases of the process are kept, in order, for the dump.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct Purchase {
    std::string item;  // e.g. "rocket_pack", "weapon_2", "weapon_2_damage_3"
    int price = 0;
};

// Takes `price` coins and runs `goods` (the preference writes of what is bought) in one
// transaction. With fewer coins than the price nothing is written, nothing is recorded and the
// result is false. A negative price is refused as a content error.
bool buy(std::string_view item, int price, const std::function<void()>& goods);

// A test's seam: runs inside every purchase, after the price is taken and before the goods
// are written (to stop the process there). Empty in the game.
void set_purchase_seam(std::function<void()> seam);

// This process's purchases, oldest first.
const std::vector<Purchase>& purchases();
void clear_purchases();

}  // namespace game
