#pragma once
// Readers of the promotion servers' text files and the geo services' replies. Everything here
// comes from outside: lists are cut to a few dozen items, an item that is too long, not UTF-8
// or holds control bytes reads as empty (it keeps its place, so the items after it keep their
// numbers), and nothing here throws or logs; the callers log what was dropped.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game::promo {

struct ListLimits {
    std::size_t max_items = 64;
    std::size_t max_item_bytes = 512;
};

struct ListRead {
    std::vector<std::string> items;
    std::size_t blanked = 0;  // items that read as empty (too long, not UTF-8, control bytes)
    bool cut = false;         // more items than max_items: the rest were not read
};

// Splits at any of `separators`, drops empty items and trims blanks and carriage returns.
ListRead read_list(std::string_view text, std::string_view separators,
                   const ListLimits& limits = {});

// Well-formed UTF-8 with no control bytes.
bool printable_utf8(std::string_view s);

// A native promotion's id cut at its second "-": part 1 before it (holding the first "-"),
// part 2 the rest, itself cut before its own second "-". "a-b-c" -> "a-b", "c".
struct NativeId {
    std::string part1;
    std::string part2;
};
NativeId cut_native_id(std::string_view id);

// A store link is this game's own when the text after its first "=" (up to the next "=")
// is the package identifier.
bool is_own_link(std::string_view link, std::string_view package_id);

// The geo reply cut at commas, colons and double quotes (blank pieces dropped); piece `index`
// when there is one and it reads as a country name.
std::optional<std::string> geo_piece(std::string_view reply, std::size_t index);

}  // namespace game::promo
