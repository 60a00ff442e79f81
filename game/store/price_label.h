#pragma once
// A price label's text as a whole number of coins: digits only, at most nine of them (a label
// holding anything else is bad content, and sells nothing).

#include <optional>
#include <string_view>

namespace game {

inline std::optional<int> price_of_label(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace game
