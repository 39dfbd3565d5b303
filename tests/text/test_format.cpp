/*
 * Compares formatted with printf's own rules, from an empty result to one of 1002 characters.
 */
#include "text/format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Formatted, WritesWhatPrintfWritesAtAnyLength) {
    EXPECT_EQ(formatted("%-6s|%3d%%|%02X", "COLOR", 7, 0xB2), "COLOR |  7%|B2");
    // Nine characters already exceed the width of 8, so nothing is padded.
    EXPECT_EQ(formatted("%8.5f", 146.5), "146.50000");
    // Past any fixed buffer: nothing is cut.
    const std::string long_text(1000, 'x');
    EXPECT_EQ(formatted("<%s>", long_text.c_str()), "<" + long_text + ">");
    EXPECT_EQ(formatted("%s", ""), "");
}

} // namespace
