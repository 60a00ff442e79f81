/*
 * Builds the names of numbered preference keys and looks up the table entry that describes a key.
 * The builders and the table's N patterns must agree on spelling, or a built key no longer finds
 * its entry.
 */
#include "game/core/pref_keys.h"

#include <cctype>

namespace game::keys {

std::string level_fail_count(int level) {
    return "level_no_" + std::to_string(level) + "_fail_count";
}
std::string weapons_unlocked(int weapon) {
    return "weapons_unlocked_" + std::to_string(weapon);
}
std::string weapon_clipsize(int weapon) {
    return "weapon_" + std::to_string(weapon) + "_clipsize";
}
std::string weapon_damage(int weapon) {
    return "weapon_" + std::to_string(weapon) + "_damage";
}
std::string weapon_stability(int weapon) {
    return "weapon_" + std::to_string(weapon) + "_stability";
}

namespace {

// "weapon_12_damage" matches "weapon_N_damage": the N stands for one or more digits.
bool matches_pattern(std::string_view pattern, std::string_view name) {
    auto n = pattern.find('N');
    if (n == std::string_view::npos) return false;
    std::string_view head = pattern.substr(0, n), tail = pattern.substr(n + 1);
    // Requires at least one character for N and keeps the subtractions below from wrapping.
    // "weapon_3_damage" has 15 characters against 7 + 7, which leaves "3" as the digits.
    if (name.size() <= head.size() + tail.size()) return false;
    if (name.substr(0, head.size()) != head) return false;
    if (name.substr(name.size() - tail.size()) != tail) return false;
    std::string_view digits = name.substr(head.size(), name.size() - head.size() - tail.size());
    // The cast matters because isdigit is undefined for negative char values.
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

const KeyInfo* find_key(std::string_view name) {
    // Exact names win over patterns. The pointer returned refers to the static table, so it stays
    // valid; null means the key is not listed.
    for (const KeyInfo& k : kAllKeys) {
        if (k.name == name) return &k;
    }
    for (const KeyInfo& k : kAllKeys) {
        if (matches_pattern(k.name, name)) return &k;
    }
    return nullptr;
}

}  // namespace game::keys
