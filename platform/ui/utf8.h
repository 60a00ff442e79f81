#pragma once
// UTF-8 walking for text layout and editing. Bytes that do not form a character read as
// U+FFFD, one byte at a time, so garbage never stops the walk.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

// Reads the character at `i` and moves `i` past it.
inline char32_t next(std::string_view s, std::size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    int extra = -1;
    if (b < 0x80) {
        ++i;
        return b;
    }
    if ((b >> 5) == 0x6) {
        extra = 1;
    } else if ((b >> 4) == 0xE) {
        extra = 2;
    } else if ((b >> 3) == 0x1E) {
        extra = 3;
    }
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((n & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (n & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
    return c;
}

inline std::size_t length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n)
        next(s, i);
    return n;
}

// Removes the last character (a whole multi-byte sequence).
inline void pop_back(std::string& s) {
    if (s.empty()) return;
    std::size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80 && s.size() - i < 4)
        --i;
    s.erase(i);
}

}  // namespace engine::utf8
