/*
 * Checks utf8_cut, which finds where to shorten text to a byte limit, and valid_utf8.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8Cut, NeverInsideACharacter) {
    // A limit of 8 would fall between C3 and 84, so the cut goes back to 7; with 5, the three-byte
    // character ends right at the limit and stays.
    const struct {
        std::string text;
        size_t size, cut;
    } cases[] = {
        {"abc", 8, 3},
        {"aaaaaaa\xC3\x84", 8, 7},
        {"aa\xE2\x82\xAC", 4, 2},
        {"aa\xE2\x82\xAC", 5, 5},
        {"aaaaaaa\xC4x", 8, 8}, // no UTF-8: cut where asked
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8_cut(c.text, c.size), c.cut) << c.text;
}

TEST(Utf8, MalformedFormsAreNotUtf8) {
    EXPECT_TRUE(valid_utf8("caf\xC3\xA9"));
    EXPECT_FALSE(valid_utf8("caf\xE9"));          // Latin-1
    EXPECT_FALSE(valid_utf8("\xC0\xAF"));         // overlong
    EXPECT_FALSE(valid_utf8("\xED\xA0\x80"));     // a surrogate
    EXPECT_FALSE(valid_utf8("\xF4\x90\x80\x80")); // past U+10FFFF
    EXPECT_FALSE(valid_utf8("a\xE2\x82"));        // cut short
}

} // namespace
