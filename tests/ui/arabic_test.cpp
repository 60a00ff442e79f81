// Arabic shaping for display: joined letter forms, in visual order.

#include "platform/services/arabic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/utf8.h"

namespace engine {
namespace {

std::vector<char32_t> code_points(const std::string& s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();)
        out.push_back(utf8::next(s, i));
    return out;
}

TEST(ArabicShaping, KnownWordsComeOutJoinedAndRightToLeft) {
    struct Case {
        const char* logical;
        std::vector<char32_t> visual;
    };
    const Case cases[] = {
        // salam: seen (initial), lam-alef ligature (final), meem (isolated), read from the
        // left of the screen: meem, lam-alef, seen. The ligature's filler is gone.
        {"\u0633\u0644\u0627\u0645", {0xFEE1, 0xFEFC, 0xFEB3}},
        // marhaba: meem (initial), reh (final), hah (initial), beh (medial), alef (final).
        {"\u0645\u0631\u062D\u0628\u0627", {0xFE8E, 0xFE92, 0xFEA3, 0xFEAE, 0xFEE3}},
        // la alone: the isolated lam-alef.
        {"\u0644\u0627", {0xFEFB}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(code_points(shape_arabic(c.logical)), c.visual) << c.logical;
    }
}

TEST(ArabicShaping, LatinDigitsLinesAndGarbage) {
    EXPECT_EQ(shape_arabic(""), "");
    EXPECT_EQ(shape_arabic("LEVEL 12"), "LEVEL 12");
    // Digits inside Arabic keep their own left-to-right order.
    std::vector<char32_t> mixed = code_points(shape_arabic("\u0645 12"));
    EXPECT_EQ(mixed, (std::vector<char32_t>{'1', '2', ' ', 0xFEE1}));
    // Each line is shaped on its own; the line break stays.
    std::vector<char32_t> lines = code_points(shape_arabic("\u0644\u0627\nOK"));
    EXPECT_EQ(lines, (std::vector<char32_t>{0xFEFB, '\n', 'O', 'K'}));
    // Broken bytes come out as replacement characters, never a crash.
    std::vector<char32_t> broken =
        code_points(shape_arabic("\xFF"
                                 "a\xD8"));
    EXPECT_EQ(broken, (std::vector<char32_t>{0xFFFD, 'a', 0xFFFD}));
}

}  // namespace
}  // namespace engine
