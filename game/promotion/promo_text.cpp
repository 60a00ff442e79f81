/*
 * Cuts downloaded text into pieces by index over string views and copies only what is kept into
 * owned strings. The list reader and the geo reader walk alike: find the next separator, trim the
 * piece before it, skip it when blank, and pass it through printable_utf8 before it is kept. The
 * id and link helpers cut at the first and second occurrence of a single character. No state is
 * held between calls.
 */
#include "game/promotion/promo_text.h"

namespace game::promo {
namespace {

constexpr std::string_view kBlank = " \t\r\n";
constexpr std::size_t kMaxGeoPieces = 256;
constexpr std::size_t kMaxCountryBytes = 64;

std::string_view trim(std::string_view s) {
    const std::size_t b = s.find_first_not_of(kBlank);
    if (b == std::string_view::npos) return {};
    const std::size_t e = s.find_last_not_of(kBlank);
    return s.substr(b, e - b + 1);
}

}  // namespace

bool printable_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) return false;
            ++i;
            continue;
        }
        std::size_t len = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if ((c & 0xe0) == 0xc0) {
            len = 2, min = 0x80, cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3, min = 0x800, cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut short by the end of the text is refused here, before s[i + k] could read
        // past it.
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 starts with cp = 3 and ends as 3 * 64 +
            // 0x29 = 0xE9.
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Overlong forms, UTF-16 surrogates and values past Unicode are not UTF-8.
        if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        if (cp >= 0x80 && cp < 0xa0) return false;  // C1 controls
        i += len;
    }
    return true;
}

ListRead read_list(std::string_view text, std::string_view separators, const ListLimits& limits) {
    ListRead out;
    std::size_t pos = 0;
    // pos may equal the size, which gives one last empty piece; the step to end + 1 then ends the
    // loop.
    while (pos <= text.size()) {
        std::size_t end = text.find_first_of(separators, pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view item = trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (item.empty()) continue;
        // Tested after blank items are skipped, so trailing separators do not set `cut`. Blanked
        // items count toward the limit.
        if (out.items.size() >= limits.max_items) {
            out.cut = true;
            break;
        }
        if (item.size() > limits.max_item_bytes || !printable_utf8(item)) {
            out.items.emplace_back();
            ++out.blanked;
        } else {
            out.items.emplace_back(item);
        }
    }
    return out;
}

// "a-b-c-d-e" gives "a-b" and "c-d"; an id with fewer than two dashes goes whole into part1.
NativeId cut_native_id(std::string_view id) {
    const std::size_t first = id.find('-');
    // npos is passed on as it is, because npos + 1 would wrap to 0 and find the first dash again.
    const std::size_t second = first == std::string_view::npos ? first : id.find('-', first + 1);
    if (second == std::string_view::npos) return {std::string(id), {}};
    NativeId n{std::string(id.substr(0, second)), {}};
    std::string_view rest = id.substr(second + 1);
    const std::size_t r1 = rest.find('-');
    const std::size_t r2 = r1 == std::string_view::npos ? r1 : rest.find('-', r1 + 1);
    if (r2 != std::string_view::npos) rest = rest.substr(0, r2);
    n.part2 = std::string(rest);
    return n;
}

bool is_own_link(std::string_view link, std::string_view package_id) {
    const std::size_t eq = link.find('=');
    if (eq == std::string_view::npos) return false;
    std::string_view after = link.substr(eq + 1);
    if (const std::size_t next = after.find('='); next != std::string_view::npos)
        after = after.substr(0, next);
    return after == package_id;
}

// `index` counts from zero over the non-blank pieces: {"a": "b"} reads as {, a, b, }, so index 2
// is b. An unreadable piece at that index ends the search with nothing; the next one is not tried.
std::optional<std::string> geo_piece(std::string_view reply, std::size_t index) {
    std::size_t seen = 0;
    std::size_t pos = 0;
    while (pos <= reply.size() && seen < kMaxGeoPieces) {
        std::size_t end = reply.find_first_of(",:\"", pos);
        if (end == std::string_view::npos) end = reply.size();
        // Blank pieces (the space after a colon in pretty-printed JSON) count as empty.
        const std::string_view piece = trim(reply.substr(pos, end - pos));
        pos = end + 1;
        if (piece.empty()) continue;
        if (seen++ != index) continue;
        if (piece.size() > kMaxCountryBytes || !printable_utf8(piece)) return std::nullopt;
        return std::string(piece);
    }
    return std::nullopt;
}

}  // namespace game::promo
