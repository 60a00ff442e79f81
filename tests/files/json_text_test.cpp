// JSON from files and servers: where a text goes wrong, in words, and never an exception.

#include "platform/files/json_text.h"

#include <gtest/gtest.h>

namespace {

// Runs good and bad texts through the parser and compares the start of each error, position first.
// The rest of a message may vary where the expected text ends in a space.
TEST(JsonText, ABadTextIsRefusedWithItsLineAndColumn) {
    struct Case {
        std::string text;
        std::string expect;  // the whole error; empty: parses
    };
    // The column is where reading stopped, not where the bad word began: in "1e400" it is the last
    // digit, column 11, though the number starts at 7.
    const Case cases[] = {
        {R"({"a": [1, 2]})", ""},
        {"  {\"a\": 1}\n\n", ""},
        {"{\n  \"a\": 1,\n  \"b\": tru\n}", "line 3, column 11: "},
        {"{\"a\": 1,}", "line 1, column 9: "},
        {"{\"n\": 1e400}", "line 1, column 11: a number too large ('1e400')"},
        {"[1,\n -1e999]", "line 2, column 7: a number too large ('-1e999')"},
        {std::string("{\"a\": 1}\0garbage", 16), "line 1, column 9: a NUL byte in the text"},
        {"{\"a\": 1} trailing", "line 1, column 12: "},
        {"", "line 1, column 1: "},
        {std::string(70, '[') + std::string(70, ']'),
         "line 1, column 65: nested deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        // Not null beforehand, so the null check proves that a failure resets the value.
        nlohmann::json j = 7;
        std::string error;
        const bool ok = engine::parse_json_text(c.text, j, error);
        EXPECT_EQ(ok, c.expect.empty()) << error;
        if (ok) continue;
        EXPECT_TRUE(j.is_null());
        EXPECT_EQ(error.substr(0, c.expect.size()), c.expect) << error;
        // After a trailing space the error must go on with some words.
        EXPECT_GT(error.size(), c.expect.size() - (c.expect.back() == ' ' ? 0 : 1)) << error;
    }
}

TEST(JsonText, PositionsCountLinesAndColumnsFromOne) {
    EXPECT_EQ(engine::text_position("ab\ncd", 0), "line 1, column 1");
    // Offset 4 is the "d", second after the newline at offset 2.
    EXPECT_EQ(engine::text_position("ab\ncd", 4), "line 2, column 2");
    // An offset past the end counts as the end, just after "b".
    EXPECT_EQ(engine::text_position("ab", 99), "line 1, column 3");
}

}  // namespace
