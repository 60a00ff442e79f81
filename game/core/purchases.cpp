/*
 * Changes the coin balance and keeps the list of what was bought. buy() does its check, payment
 * and goods inside one transaction and lists the sale only afterwards. add_coins() gets its new
 * balance from coins_sum(), whose bounds limit_progress() also sets on the store.
 */
#include "game/core/purchases.h"

#include <algorithm>
#include <utility>

#include "game/core/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/log.h"

namespace game {
namespace {

std::vector<Purchase>& log_of_purchases() {
    static std::vector<Purchase> list;
    return list;
}

std::function<void()>& seam() {
    static std::function<void()> fn;
    return fn;
}

}  // namespace

bool buy(std::string_view item, int price, const std::function<void()>& goods) {
    if (price < 0) {
        engine::Log::error("store: " + std::string(item) + " has a negative price (" +
                           std::to_string(price) + "); not sold");
        return false;
    }
    auto& prefs = engine::Prefs::instance();
    bool bought = false;
    prefs.transaction([&] {
        // A price equal to the balance is sold: 30 coins at price 30 leave 0, while 29 coins
        // return here with nothing written and `bought` still false.
        const int coins = prefs.get_int(keys::total_coins, 0);
        if (coins < price) return;
        prefs.set_int(keys::total_coins, coins - price);
        if (seam()) seam()();
        if (goods) goods();
        bought = true;
    });
    if (bought) {
        log_of_purchases().push_back({std::string(item), price});
        engine::Log::info("store: bought " + std::string(item) + " for " + std::to_string(price));
    }
    return bought;
}

int coins_sum(int a, int b) {
    // Widened before adding, so the sum cannot overflow ahead of the clamp; 5 and -20 give 0.
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, 0, kMaxCoins));
}

void add_coins(int coins) {
    auto& prefs = engine::Prefs::instance();
    prefs.set_int(keys::total_coins, coins_sum(prefs.get_int(keys::total_coins), coins));
}

void limit_progress(engine::Prefs& prefs, int levels) {
    prefs.limit_int(keys::total_coins, 0, kMaxCoins);
    // Five levels allow 1 to 6; std::max keeps the range from turning empty if `levels` is
    // negative.
    prefs.limit_int(keys::levels_unlocked, 1, std::max(1, levels + 1));
}

void set_purchase_seam(std::function<void()> fn) {
    seam() = std::move(fn);
}

// Refers to the live list, so a later buy() or clear_purchases() changes what the caller sees.
const std::vector<Purchase>& purchases() {
    return log_of_purchases();
}

void clear_purchases() {
    log_of_purchases().clear();
}

}  // namespace game
