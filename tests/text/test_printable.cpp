/*
 * Checks how printable readies text for a terminal: a control byte, or a byte that belongs to no
 * valid UTF-8 character, becomes \x and two lower-case hex digits, and other text passes
 * unchanged.
 */
#include "text/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Printable, ControlsAndBrokenUtf8BecomeEscapesTextStaysAsItIs) {
    // U+009B is escaped even as valid UTF-8 (C2 9B), being a control, while C2 A0, past the last
    // control, stays. Literals are split before "31m" because a hex escape would swallow the
    // digits.
    const struct {
        std::string in, shown;
    } cases[] = {
        {"plan.ch", "plan.ch"},
        {"a\x1b]0;X\x07\x1b[2J.ch", "a\\x1b]0;X\\x07\\x1b[2J.ch"},
        {"tab\there\nnew\rline", "tab\\x09here\\x0anew\\x0dline"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7f", "del\\x7f"},
        {"raw c1 \x9b"
         "31m",
         "raw c1 \\x9b31m"},
        {"utf-8 c1 \xc2\x9b"
         "31m \xc2\x85",
         "utf-8 c1 \\xc2\\x9b31m \\xc2\\x85"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xbb \xc2\xa0",
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xbb \xc2\xa0"},
        {"latin-1 caf\xe9", "latin-1 caf\\xe9"},
        {"overlong \xc0\xaf \xe0\x80\xaf", "overlong \\xc0\\xaf \\xe0\\x80\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"past U+10FFFF \xf4\x90\x80\x80", "past U+10FFFF \\xf4\\x90\\x80\\x80"},
        {"cut \xe2\x82", "cut \\xe2\\x82"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printable(c.in), c.shown) << c.in;
}

// Where the terminal takes no UTF-8, nothing past ASCII reaches it raw.
TEST(Printable, WithoutUtf8EveryByteAboveAsciiIsAnEscape) {
    EXPECT_EQ(printable("caf\xc3\xa9 \xc4\x9b \x1b[2J ok", false),
              "caf\\xc3\\xa9 \\xc4\\x9b \\x1b[2J ok");
}

} // namespace
