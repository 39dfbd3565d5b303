// The terminal around the program: too small, resized, larger than the
// screen, and without a UTF-8 locale.
#include "e2e/session.h"

namespace e2e {
namespace {

const std::string menu_files = "  Load screen data from disk";

Launch sized(int cols, int rows) {
    Launch l;
    l.cols = cols;
    l.rows = rows;
    return l;
}

TEST(Terminal, TooSmallAsksForMoreAndStartsOnceResized) {
    Session s(sized(78, 24));
    ASSERT_TRUE(s.wait_row(
        0, "TAVO needs a terminal of at least 80 x 25 characters (this one is 78 x 24)"));
    s.resize(60, 20);
    ASSERT_TRUE(s.wait_row(0, "TAVO needs 80 x 25 (this is 60 x 20)"));
    s.resize(80, 25);
    ASSERT_TRUE(s.to_main_screen());
    EXPECT_EQ(s.row(13), "        CH-1    134.00000     off    off      134.00000     off    off");
}

TEST(Terminal, ResizingWithAMenuOpenKeepsTheMenuWorking) {
    Session s;
    ASSERT_TRUE(s.to_main_screen());
    s.keys({"F10"});
    ASSERT_TRUE(s.wait_row(24, menu_files));

    s.resize(100, 30);
    ASSERT_TRUE(s.wait_until([](const auto& rows) { return rows.size() == 30; }, "30 rows"));
    ASSERT_TRUE(s.wait_row(24, menu_files));
    EXPECT_EQ(columns(s.row(2), 0, 13), "│ OPEN      │");

    s.resize(70, 20);
    ASSERT_TRUE(s.wait_row(0, "TAVO needs 80 x 25 (this is 70 x 20)"));
    s.resize(80, 25);
    ASSERT_TRUE(s.wait_row(24, menu_files));
    EXPECT_EQ(columns(s.row(7), 0, 13), "│ EXIT      │");
    s.keys({"Down"});
    ASSERT_TRUE(s.wait_row(24, "  Save screen data to disk"));
    s.keys({"Escape"});
    ASSERT_TRUE(s.wait_row(24, "    F3 for DCS Compliment     F10 for Menus"));
    EXPECT_EQ(s.row(2), "                         TAVO for RQ-540  --  V 2.12");
}

TEST(Terminal, LargerTerminalShowsTheScreenTopLeftAndTakesClicksThere) {
    Launch l = sized(100, 30);
    l.args = {"-m", "-c2", "-l2"};
    Session s(l);
    ASSERT_TRUE(s.wait_text("PRESS ANY KEY"));
    s.keys({"Enter"});
    ASSERT_TRUE(s.wait_row(
        4, " FILE        noname.ch       SPACING    5.0,6.25KHZ     PRIVILEGE  MANUFACTURER"));
    EXPECT_EQ(s.row(6), " FREQ BAND   VHF             PRESCALAR  1/64            COM PORT   COM2");
    EXPECT_EQ(s.row(7), " FREQ RANGE  134 - 174MHZ    REF OSC    EXT             PRINTER    LPT2");
    const std::vector<std::string> rows = s.screen();
    ASSERT_EQ(rows.size(), 30u);
    for (size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(columns(rows[r], 80, 20), std::string(20, ' ')) << "row " << r;
        if (r >= 25) {
            EXPECT_EQ(rows[r], "") << "row " << r;
        }
    }
    // Clicks count from the same top-left corner.
    s.click(0, 14);
    ASSERT_TRUE(s.wait_row(24, "  Read data from radio"));
    EXPECT_EQ(s.row(13), "        CH-1    134.00000     off    off      134.00000     off    off");
}

TEST(Terminal, WithoutUtf8FramesComeFromTheTerminalsLineSet) {
    Launch l;
    l.lang = "C";
    Session s(l);
    ASSERT_TRUE(s.wait_text("PROBLEM OPENING FILE"));
    const std::vector<std::string> rows = s.screen();
    EXPECT_EQ(columns(rows[8], 25, 24), "lqqqqqqqqqqqqqqqqqqqqqqk");
    EXPECT_EQ(columns(rows[9], 25, 24), "x PROBLEM OPENING FILE x");
    EXPECT_EQ(columns(rows[13], 25, 24), "mqqqqqqqqqqqqqqqqqqqqqqj");
    const std::vector<Cell> top = s.cells(8);
    ASSERT_GT(top.size(), 48u);
    EXPECT_TRUE(top[25].line_set);
    EXPECT_TRUE(top[48].line_set);
    for (const std::string& r : rows)
        for (unsigned char c : r)
            ASSERT_LT(c, 0x80) << "not ASCII: " << r;

    ASSERT_TRUE(s.to_main_screen());
    s.keys({"F10"});
    ASSERT_TRUE(s.wait_row(24, menu_files));
    EXPECT_EQ(columns(s.row(1), 0, 13), "lqqqqqqqqqqqk");
    EXPECT_EQ(columns(s.row(4), 0, 13), "x qqqqqqqqq x");
    EXPECT_TRUE(s.cells(1)[0].line_set);
}

} // namespace
} // namespace e2e
