/*
 * Helpers for reading values from text: one words a range error, the other turns a hex colour into
 * float channels.
 */
#include "platform/scene/reflect.h"

#include <cstdio>

namespace engine::detail {

std::string out_of_range(double max) {
    char buf[64];
    // %g keeps six significant digits, so a limit of 2147483647 prints as 2.14748e+09.
    std::snprintf(buf, sizeof buf, "number out of range (at most %g either way)", max);
    return buf;
}

bool parse_hex_colour(std::string_view s, Color& out) {
    if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) return false;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    float ch[4] = {1, 1, 1, 1};
    // Each pass reads two digits: "#FF8000" gives 1, 0.502 and 0, and alpha keeps its preset 1. A
    // bad digit returns before `out` is touched.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = hex(s[i + 1]), lo = i + 2 < s.size() ? hex(s[i + 2]) : -1;
        if (hi < 0 || lo < 0) return false;
        ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

}  // namespace engine::detail
