/*
 * Prepares text for display one line at a time: UTF-8 is decoded to code points, FriBidi reorders
 * and shapes them, and the result is encoded again. Malformed input never fails; it yields
 * replacement characters. The output is in visual order, so it should not be passed through again.
 */
#include "platform/services/arabic.h"

#include <fribidi.h>

#include <string_view>
#include <vector>

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// FriBidi puts this filler where the alef of a lam-alef ligature was.
constexpr char32_t kLigatureFiller = 0xFEFF;

void decode(std::string_view s, std::vector<FriBidiChar>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        int extra = -1;
        if (b < 0x80) {
            extra = 0;
        } else if ((b >> 5) == 0x6) {
            extra = 1;
        } else if ((b >> 4) == 0xE) {
            extra = 2;
        } else if ((b >> 3) == 0x1E) {
            extra = 3;
        }
        // A stray continuation byte, an invalid lead or a sequence cut off by the end costs one
        // byte, and decoding resumes at the next.
        if (extra < 0 || (extra > 0 && i + static_cast<std::size_t>(extra) >= s.size())) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 5, 4 or 3 bits. For D8 A7 that is 0x18, and
        // adding the low six bits of A7 gives 0x627.
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (n & 0x3F);
        }
        if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
}

void encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string shape_arabic(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size() + 8);
    std::vector<FriBidiChar> logical, visual;
    std::string_view rest = utf8;
    // Each line is its own paragraph, with its direction taken from its first strong letter.
    while (true) {
        std::size_t nl = rest.find('\n');
        decode(rest.substr(0, nl), logical);
        if (!logical.empty()) {
            // FriBidi writes one output character per input character, so equal lengths suffice.
            visual.assign(logical.size(), 0);
            // A neutral base lets FriBidi choose the direction and write it back, so it is reset
            // for each line.
            FriBidiParType base = FRIBIDI_PAR_ON;
            if (fribidi_log2vis(logical.data(), static_cast<FriBidiStrIndex>(logical.size()), &base,
                                visual.data(), nullptr, nullptr, nullptr) == 0) {
                visual = logical;  // FriBidi refused the line: show it as it came
            }
            for (FriBidiChar c : visual) {
                if (c != kLigatureFiller) encode(c, out);
            }
        }
        // Tested after the line is handled, so the last line needs no newline and a trailing one
        // is kept.
        if (nl == std::string_view::npos) break;
        out += '\n';
        rest.remove_prefix(nl + 1);
    }
    return out;
}

}  // namespace engine
