// The configuration menu's switch between the MONO and COLOR looks.
#include "e2e/session.h"

#include <algorithm>

namespace e2e {
namespace {

// Row 14 once 146.52 has been entered for CH-2, compared again after both display switches to show
// that the value survives them.
const std::string ch2 = "        CH-2    146.52000     off    off      146.52000     off    off";

// Waits for the cell to show these SGR colours.
testing::AssertionResult wait_colours(Session& s, int row, int col, int fg, int bg) {
    // Declared outside the poll so that the failure message can name the colours read last; it
    // still says -1 on -1 if the row never reached that column.
    Cell last;
    if (poll_until(
            [&] {
                const std::vector<Cell> cells = s.cells(row);
                // A row can come back with fewer cells than the screen has columns, so a missing
                // cell counts as not ready yet.
                if (size_t(col) >= cells.size()) return false;
                last = cells[size_t(col)];
                return last.fg == fg && last.bg == bg;
            },
            time_limit))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "cell " << row << "," << col << " has colours " << last.fg
                                       << " on " << last.bg << ", not " << fg << " on " << bg;
}

// EDIT, SETTING, Space on VDU TYPE, Esc.
testing::AssertionResult switch_display(Session& s, const std::string& from,
                                        const std::string& to) {
    // A key goes out once the screen shows that the one before it took effect, and the first wait
    // that fails is returned with its picture of the screen.
    s.keys({"M-e"});
    if (auto r = s.wait_row(24, "  Computer setting"); !r) return r;
    s.keys({"s"});
    if (auto r = s.wait_text("║ VDU TYPE  " + from); !r) return r;
    if (auto r = s.wait_row(24, "  Configure Screen Colors"); !r) return r;
    s.keys({"Space"});
    if (auto r = s.wait_text("║ VDU TYPE  " + to); !r) return r;
    s.keys({"Escape"});
    return s.wait_gone("[CONFIGURATION]");
}

TEST(Settings, DisplayTypeAndPortsSwitchWithTheDataKeptAndTheTypeStored) {
    Session s;
    ASSERT_TRUE(s.to_main_screen());
    s.keys({"Down"});
    s.type("146.52");
    s.keys({"Enter"});
    ASSERT_TRUE(s.wait_row(14, ch2));
    const std::vector<std::string> mono = s.screen();

    ASSERT_TRUE(switch_display(s, "MONO", "COLOR"));
    // Blue on white for the main area, bright yellow values, bright white
    // on red for the message line, on cyan for the menu bar.
    ASSERT_TRUE(wait_colours(s, 4, 1, 34, 47));
    EXPECT_TRUE(wait_colours(s, 4, 13, 93, 47));
    EXPECT_TRUE(wait_colours(s, 24, 4, 97, 41));
    EXPECT_TRUE(wait_colours(s, 0, 2, 97, 46));
    EXPECT_TRUE(s.wait_until(
        [&](const std::vector<std::string>& rows) {
            // The sizes are compared first because this form of std::equal takes no end for the
            // second range. Row 0, the menu bar, is left out.
            return rows.size() == mono.size() &&
                   std::equal(rows.begin() + 1, rows.end(), mono.begin() + 1);
        },
        "the same text as before, below the menu bar"));
    std::optional<std::string> cfg = read_file(s.dir() / "TAVO.CFG");
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->size(), 62u);
    // The length is given because the literal begins with NUL bytes; built from the pointer alone,
    // the string would end at the first one.
    EXPECT_EQ(cfg->substr(0, 7), std::string("\x00\x00\x00\x71\x7F\x73\x7E", 7));

    // The ports switch for the run; the header shows the new ones.
    s.keys({"M-e"});
    ASSERT_TRUE(s.wait_row(24, "  Computer setting"));
    s.keys({"s"});
    ASSERT_TRUE(s.wait_text("[CONFIGURATION]"));
    s.keys({"Down", "Space", "Down", "Space"});
    // LPT is changed by the last key sent, so once LPT2 shows, the COM change typed before it
    // should be there too.
    ASSERT_TRUE(s.wait_text("║ LPT PORT  LPT2   ║"));
    EXPECT_TRUE(s.wait_text("║ COM PORT  COM2   ║"));
    s.keys({"Escape"});
    ASSERT_TRUE(
        s.wait_row(7, " FREQ RANGE  134 - 174MHZ    REF OSC    EXT             PRINTER    LPT2"));
    EXPECT_EQ(s.row(6), " FREQ BAND   VHF             PRESCALAR  1/64            COM PORT   COM2");
    EXPECT_TRUE(wait_colours(s, 4, 1, 34, 47));

    ASSERT_TRUE(switch_display(s, "COLOR", "MONO"));
    ASSERT_TRUE(wait_colours(s, 4, 1, -1, -1));
    // With both colours back at the default, the title on row 2 is set off by reverse video
    // instead.
    EXPECT_TRUE(s.cells(2)[25].reverse);
    EXPECT_EQ(s.row(14), ch2);
    cfg = read_file(s.dir() / "TAVO.CFG");
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->substr(0, 7), std::string("\x01\x00\x00\x07\x70\x70\x0F", 7));
}

} // namespace
} // namespace e2e
