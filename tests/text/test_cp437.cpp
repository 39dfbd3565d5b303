/*
 * Checks the code page 437 conversions: chosen glyphs against their Unicode values, the way back
 * from Unicode for the whole page, the UTF-8 encoder, and the substitutes for a terminal that can
 * show only ASCII or its line-drawing set.
 */
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Cp437, GlyphsAsUnicode) {
    const struct {
        uint8_t ch;
        char32_t cp;
    } cases[] = {
        {0x00, 0x0020}, {0x01, 0x263A}, {0x02, 0x263B}, {0x0F, 0x263C}, {0x10, 0x25BA},
        {0x18, 0x2191}, {0x19, 0x2193}, {0x1A, 0x2192}, {0x1B, 0x2190}, {0x1E, 0x25B2},
        {0x20, 0x0020}, {0x41, 0x0041}, {0x7E, 0x007E}, {0x7F, 0x2302}, {0x80, 0x00C7},
        {0x82, 0x00E9}, {0x9C, 0x00A3}, {0xB0, 0x2591}, {0xB1, 0x2592}, {0xB2, 0x2593},
        {0xB3, 0x2502}, {0xBA, 0x2551}, {0xBB, 0x2557}, {0xBF, 0x2510}, {0xC4, 0x2500},
        {0xC5, 0x253C}, {0xC9, 0x2554}, {0xCD, 0x2550}, {0xCE, 0x256C}, {0xD9, 0x2518},
        {0xDA, 0x250C}, {0xDB, 0x2588}, {0xDC, 0x2584}, {0xDF, 0x2580}, {0xE0, 0x03B1},
        {0xE3, 0x03C0}, {0xF8, 0x00B0}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
    };
    // The code is printed as an int because a uint8_t would come out as a character.
    for (const auto& c : cases)
        EXPECT_EQ(uint32_t(cp437_to_unicode(c.ch)), uint32_t(c.cp)) << std::hex << int(c.ch);
}

TEST(Cp437, EveryGlyphIsDistinctAndPrintable) {
    // Each code but 00 (a blank like 20) maps back to itself, and none is a
    // control character of Unicode.
    for (int i = 1; i < 256; ++i) {
        const char32_t cp = cp437_to_unicode(uint8_t(i));
        EXPECT_FALSE(cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) << std::hex << i;
        // The way back also proves the glyphs distinct: if two codes shared a code point, it could
        // return only one of them. Code 00 is left out because its U+0020 belongs to 20.
        EXPECT_EQ(unicode_to_cp437(cp), i) << std::hex << i;
    }
    EXPECT_EQ(unicode_to_cp437(0x4E2D), -1);
}

TEST(Cp437, Utf8Encoding) {
    std::string s;
    // One character for each length UTF-8 has: 41 takes one byte, E9 two, 2554 three and 1F600
    // four.
    for (char32_t cp : {char32_t(0x41), char32_t(0xE9), char32_t(0x2554), char32_t(0x1F600)})
        append_utf8(s, cp);
    EXPECT_EQ(s, "A\xc3\xa9\xe2\x95\x94\xf0\x9f\x98\x80");
}

// With line_set the letter names a line-drawing glyph, so double and single corners (C9 and DA)
// share 'l'; without it the character is shown as it is.
TEST(Cp437, NarrowFallback) {
    const struct {
        uint8_t ch;
        char glyph;
        bool line_set;
    } cases[] = {
        {0xC9, 'l', true},  {0xBB, 'k', true},  {0xC8, 'm', true},  {0xBC, 'j', true},
        {0xCD, 'q', true},  {0xBA, 'x', true},  {0xDA, 'l', true},  {0xC4, 'q', true},
        {0xB3, 'x', true},  {0xC5, 'n', true},  {0xC3, 't', true},  {0xB4, 'u', true},
        {0xB1, 'a', true},  {0xDB, '#', false}, {0x41, 'A', false}, {0x00, ' ', false},
        {0x82, 'e', false}, {0x18, '^', false}, {0x1A, '>', false}, {0x7F, '^', false},
    };
    for (const auto& c : cases) {
        const NarrowGlyph g = cp437_narrow(c.ch);
        EXPECT_EQ(g.ch, c.glyph) << std::hex << int(c.ch);
        EXPECT_EQ(g.line_set, c.line_set) << std::hex << int(c.ch);
    }
    for (int i = 0; i < 256; ++i) {
        const char ch = cp437_narrow(uint8_t(i)).ch;
        EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << std::hex << i;
    }
}

} // namespace
