// The ad settings, the ad order file and promotion.json refuse a bad text with the place
// where it goes wrong, and take nothing that only looks like JSON.

#include <gtest/gtest.h>

#include <string>

#include "game/ads/ad_settings.h"
#include "game/promotion/promo_config.h"

namespace {

// Picks the parser a table row goes to, so one loop can drive three functions that each fill a
// different result type.
enum class Reader { ad_settings, ad_order, promotion };

bool parse(Reader r, const std::string& text, std::string& why) {
    switch (r) {
        case Reader::ad_settings: {
            game::AdSettings s;
            return game::parse_ad_settings(text, s, why);
        }
        case Reader::ad_order: {
            game::AdOrder o;
            return game::parse_ad_order(text, o, why);
        }
        case Reader::promotion: {
            game::promo::PromoConfig c;
            return game::promo::parse_promo_config(text, c, why);
        }
    }
    // Reached only by a value outside the enum. It cannot pass for a refusal with a place, as why
    // stays empty and the search for the expected text fails.
    return false;
}

TEST(SettingsText, ABadTextIsRefusedWithItsPlace) {
    struct Case {
        Reader reader;
        std::string text;
        std::string expect;  // in the reason
    };
    // The length is given because a plain const char* would end at the NUL. The object fills
    // columns 1 to 22, so the NUL is at column 23, and 22 + 1 + 1 + 7 makes 31.
    const std::string nul_then_garbage = std::string("{\"bannerMediation\": 1}\0\x01garbage", 31);
    // Columns count from 1. 1e400 is beyond a double (about 1.8e308) and is reported at its last
    // character: in the ad order row it fills columns 21 to 25.
    const Case cases[] = {
        {Reader::ad_settings, "{\n  \"debugMode\": tru\n}", "not JSON: line 2, column 19: "},
        {Reader::ad_settings, "{\"debugMode\": true,}", "not JSON: line 1, column 20: "},
        {Reader::ad_settings, "[1]", "not a JSON object"},
        {Reader::ad_order, nul_then_garbage, "not JSON: line 1, column 23: a NUL byte in the text"},
        {Reader::ad_order, "{\"bannerMediation\": 1} {}", "not JSON: line 1, column 24: "},
        {Reader::ad_order, "{\"bannerMediation\": 1e400}",
         "not JSON: line 1, column 25: a number too large ('1e400')"},
        {Reader::promotion, "{\"local_server\": 1e400}",
         "not JSON: line 1, column 22: a number too large ('1e400')"},
        {Reader::promotion, "{\n\"developer\": \"x\"\n,,}", "not JSON: line 3, column 2: "},
        {Reader::promotion, std::string("{}\0", 3), "a NUL byte in the text"},
        {Reader::promotion, "\"text\"", "not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        std::string why;
        EXPECT_FALSE(parse(c.reader, c.text, why));
        // A search, not an equality: rows that end in a colon leave the wording after the place
        // open.
        EXPECT_NE(why.find(c.expect), std::string::npos) << why;
    }
    // The object that opens the NUL and trailing-text rows parses alone, so what follows it is
    // what gets them refused.
    std::string why;
    EXPECT_TRUE(parse(Reader::ad_order, "{\"bannerMediation\": 1}", why)) << why;
}

}  // namespace
