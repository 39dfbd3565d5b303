// The main screen, its menus and the help viewer, as a terminal shows them.
#include "e2e/session.h"

#include <regex>

namespace e2e {
namespace {

// Row 24 shows this when no menu is open; the tests below wait for it as the sign that the program
// is back on the main screen before they read other rows.
const std::string title_line = "    F3 for DCS Compliment     F10 for Menus";

// Compares two snapshots: one with the notice up, taken before to_main_screen() moves on from it,
// and one of the whole main screen after.
TEST(MainScreen, StartsWithTheMissingFileNoticeThenTheHeaderAndChannelList) {
    Session s;
    ASSERT_TRUE(s.wait_text("PROBLEM OPENING FILE"));
    const std::vector<std::string> notice = s.screen();
    EXPECT_EQ(columns(notice[8], 25, 24), "┌──────────────────────┐");
    EXPECT_EQ(columns(notice[9], 25, 24), "│ PROBLEM OPENING FILE │");
    EXPECT_EQ(columns(notice[10], 25, 24), "│     noname.ch        │");
    EXPECT_EQ(columns(notice[12], 25, 24), "│    PRESS ANY KEY     │");
    EXPECT_EQ(columns(notice[13], 25, 24), "└──────────────────────┘");

    ASSERT_TRUE(s.to_main_screen());
    const std::vector<std::string> rows = s.screen();
    ASSERT_EQ(rows.size(), 25u);
    // Row 0 is compared in two pieces because the clock at columns 68 to 75 changes; for that part
    // the digits' shape is enough.
    EXPECT_EQ(columns(rows[0], 0, 68), columns(" FILES  EDIT  RADIO  HELP", 0, 68));
    EXPECT_TRUE(
        std::regex_match(columns(rows[0], 68, 8), std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]")))
        << rows[0];
    const std::vector<std::string> want = {
        "",
        "                         TAVO for RQ-540  --  V 2.12",
        "",
        " FILE        noname.ch       SPACING    5.0,6.25KHZ     PRIVILEGE  DEALER",
        "                             IF         21.4MHZ",
        " FREQ BAND   VHF             PRESCALAR  1/64            COM PORT   COM1",
        " FREQ RANGE  134 - 174MHZ    REF OSC    EXT             PRINTER    LPT1",
        "",
        "",
        "                              DECODERS                      ENCODERS",
        "        CH#      RX FREQ     CTCSS   DCS       TX FREQ     CTCSS   DCS",
        "",
        "        CH-1    134.00000     off    off      134.00000     off    off",
        "        CH-2    ---.-----    -----   ---      ---.-----    -----   ---",
        "        CH-3    ---.-----    -----   ---      ---.-----    -----   ---",
        "        CH-4    ---.-----    -----   ---      ---.-----    -----   ---",
        "        CH-5    ---.-----    -----   ---      ---.-----    -----   ---",
        "        CH-6    ---.-----    -----   ---      ---.-----    -----   ---",
        "",
        "",
        "",
        "",
        "",
        title_line,
    };
    // `want` starts at row 1, so its 24 entries pair with rows 1 to 24; the size assertion above
    // keeps the index in range.
    for (size_t r = 1; r < rows.size(); ++r)
        EXPECT_EQ(rows[r], want[r - 1]) << "row " << r;
    // The title stands out; the text cursor waits on CH-1's receive frequency.
    EXPECT_TRUE(s.cells(2)[25].reverse);
    // Column 1 is the F of the FILE label, which stays plain; column 13 is the first letter of its
    // value noname.ch, which is bold.
    EXPECT_FALSE(s.cells(4)[1].reverse);
    EXPECT_TRUE(s.cells(4)[13].bold);
    EXPECT_EQ(s.pane("#{cursor_flag}"), "1");
    EXPECT_EQ(s.cursor(), "16,13");
}

// One menu option: the screen row it stands on, the text expected there, and the comment row 24
// shows while it is highlighted.
struct Option {
    int row;
    std::string box_row; // the pull-down's row, from its left edge
    std::string comment;
};
// `col` is the box's left edge, one column before the menu's name in the bar: EDIT starts at
// column 8, its box at 7.
struct PullDown {
    const char* name;
    int col;
    std::vector<Option> options;
};

// Each menu in bar order, each option in the order Down reaches it: the
// separators of FILES are passed over.
const std::vector<PullDown> pull_downs = {
    {"FILES",
     0,
     {{2, "│ OPEN      │", "  Load screen data from disk"},
      {3, "│ SAVE      │", "  Save screen data to disk"},
      {5, "│ PRINT     │", "  Print Parameters"},
      {7, "│ EXIT      │", "  Return to DOS"}}},
    {"EDIT",
     7,
     {{2, "│ SETTING  │", "  Computer setting"}, {3, "│ HARDWARE │", "  Hardware dependent data"}}},
    {"RADIO",
     13,
     {{2, "│ UPLOAD   │", "  Read data from radio"},
      {3, "│ DOWNLOAD │", "  Program radio with data"}}},
    {"HELP",
     20,
     {{2, "│ INFO  │", "  Information on TAVO"}, {3, "│ OTHER │", "  TAVO Help Overview"}}},
};

// Walks every menu by keyboard, then opens RADIO directly and breaks out of it. Each step waits
// for the option's comment on row 24 before reading the box, since the keys take effect in another
// process.
TEST(MainScreen, MenusShowTheirOptionsAndCommentsAndCtrlCIsABreak) {
    Session s;
    ASSERT_TRUE(s.to_main_screen());
    s.keys({"F10"});
    for (const PullDown& menu : pull_downs) {
        SCOPED_TRACE(menu.name);
        for (const Option& o : menu.options) {
            ASSERT_TRUE(s.wait_row(24, o.comment));
            const std::string text = s.row(o.row);
            // size() counts bytes but columns() takes screen columns. For OPEN, 17 bytes less 4
            // leaves 13 columns: two frame glyphs and 11 characters.
            const int width = int(o.box_row.size() - 4); // two 3-byte frame glyphs
            EXPECT_EQ(columns(text, menu.col, width), o.box_row);
            const std::vector<Cell> cells = s.cells(o.row);
            EXPECT_TRUE(cells[size_t(menu.col + 1)].reverse) << o.box_row << " is not highlighted";
            // Compares addresses, so the loop variables must stay references. No Down follows the
            // last option, and the Right below opens the next menu on its first option, which the
            // next round waits for.
            if (&o != &menu.options.back()) s.keys({"Down"});
        }
        EXPECT_EQ(columns(s.row(1), menu.col, 1), "┌");
        if (&menu != &pull_downs.back()) s.keys({"Right"});
    }
    s.keys({"Escape"});
    ASSERT_TRUE(s.wait_row(24, title_line));
    // The HELP box spanned columns 20 to 28 and lay over the title from column 25, so an intact
    // row shows that the covered text came back.
    EXPECT_EQ(s.row(2), "                         TAVO for RQ-540  --  V 2.12");

    // Alt+letter opens its menu directly.
    s.keys({"M-r"});
    ASSERT_TRUE(s.wait_row(24, "  Read data from radio"));

    // Ctrl-C is Ctrl-Break: the menu closes and a warning shows; the
    // program goes on.
    s.keys({"C-c"});
    ASSERT_TRUE(s.wait_text("DON'T DO THAT, .."));
    EXPECT_TRUE(s.wait_text("IT MIGHT DO SOME DAMAGE!"));
    // The RADIO box filled columns 13 to 24 of this row, just left of the title; blanks there mean
    // it is gone while the warning is still up.
    EXPECT_EQ(columns(s.row(2), 13, 12), "            ");
    s.keys({"Enter"});
    ASSERT_TRUE(s.wait_gone("IT MIGHT DO SOME DAMAGE!"));
    ASSERT_TRUE(s.wait_row(24, title_line));
    EXPECT_EQ(s.row(2), "                         TAVO for RQ-540  --  V 2.12");
}

// click() takes row, then column: (0, 21) is the H of HELP in the bar, and (2, 23) lies within
// INFO in the box that opens at column 20.
TEST(MainScreen, MouseOpensHelpAndChoosesInfo) {
    Session s;
    ASSERT_TRUE(s.to_main_screen());
    s.click(0, 21);
    ASSERT_TRUE(s.wait_row(24, "  Information on TAVO"));
    s.click(2, 23);
    ASSERT_TRUE(s.wait_text("TAVO Ver 2.12 (Dec  8 1995)"));
    EXPECT_TRUE(s.wait_text("RQ-540 PC Program"));
    s.click(20, 60);
    ASSERT_TRUE(s.wait_gone("TAVO Ver 2.12"));
    EXPECT_EQ(s.row(6), " FREQ BAND   VHF             PRESCALAR  1/64            COM PORT   COM1");
    EXPECT_EQ(s.row(24), title_line);
}

// Rows 6 to 15 of the help window, from its left frame at column 10.
std::string help_text_row(Session& s, int r) {
    // Starts one past the frame and takes 59 columns; callers cut help_line() to the same width so
    // that both sides compare alike.
    return columns(s.row(r), 11, 59);
}

TEST(Help, OverviewScrollsAndEachScreenAsksForItsOwnTopic) {
    Session s;
    ASSERT_TRUE(s.to_main_screen());
    s.keys({"M-h"});
    ASSERT_TRUE(s.wait_row(24, "  Information on TAVO"));
    s.keys({"o"});
    ASSERT_TRUE(s.wait_text("[HELP]"));
    EXPECT_EQ(help_text_row(s, 6), columns(help_line(1), 0, 59));
    EXPECT_EQ(columns(s.row(16), 60, 6), "MORE ▼");
    s.keys({"PageDown"});
    // The upper mark on row 5 appears once the text has scrolled. Reading row 6 without this wait
    // could still find the first page.
    ASSERT_TRUE(s.wait_until([](const auto& rows) { return columns(rows[5], 60, 6) == "MORE ▲"; },
                             "the upper MORE mark"));
    EXPECT_NE(help_text_row(s, 6), columns(help_line(1), 0, 59));
    s.keys({"Escape"});
    ASSERT_TRUE(s.wait_gone("[HELP]"));
    EXPECT_EQ(s.row(6), " FREQ BAND   VHF             PRESCALAR  1/64            COM PORT   COM1");

    struct Asked {
        std::vector<std::string_view> keys;
        int topic;
    };
    // F1 on a highlighted menu option, and on a column of the channel list.
    const std::vector<Asked> asked = {
        {{"F10", "Down"}, 3},
        {{"M-r", "Down"}, 9},
        {{"Right", "Right"}, 102},
    };
    // Each case must end on the main screen, as the next one's keys start from there. The case
    // that moves the channel cursor comes last, so no other depends on where it stands.
    for (const Asked& a : asked) {
        SCOPED_TRACE("topic " + std::to_string(a.topic));
        for (std::string_view k : a.keys)
            s.keys({k});
        s.keys({"F1"});
        ASSERT_TRUE(s.wait_text("[HELP]"));
        EXPECT_EQ(help_text_row(s, 6), columns(help_line(a.topic), 0, 59));
        s.keys({"Escape"});
        ASSERT_TRUE(s.wait_gone("[HELP]"));
        // One Escape is expected to close the menu along with the help opened from it.
        ASSERT_TRUE(s.wait_row(24, title_line));
    }
}

} // namespace
} // namespace e2e
