// The fleet's live lines: the bytes drawn on a terminal for a few lanes.
#include "cli/fleet_live.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

const std::string a1 = "lane 1 A", b1 = "lane 2 B", c1 = "lane 3 C";

// Each line is written as return, erase to the end of the row, text and newline. The cursor
// therefore rests one row below the block, and later moves up are counted from there.
TEST(FleetLive, FirstDrawWritesEveryLineAndLeavesTheCursorBelow) {
    std::ostringstream err;
    // The first flag says that the stream is a terminal, the second that the terminal echoes what
    // is typed.
    LiveLines live(err, true, true);
    live.draw({a1, b1, c1});
    EXPECT_EQ(err.str(), "\r\033[Klane 1 A\n\r\033[Klane 2 B\n\r\033[Klane 3 C\n");
}

TEST(FleetLive, RedrawGoesUpToTheFirstChangedLineOnly) {
    // The move up is the number of lines minus the index of the first changed one: a change in the
    // second of three gives 3 - 1 = 2. Lines after it are rewritten even if equal, which brings
    // the cursor back below the block.
    struct Case {
        std::vector<std::string> next;
        std::string drawn;
    } cases[] = {
        {{a1, b1, c1}, ""},
        {{a1, b1, "lane 3 X"}, "\033[1A\r\033[Klane 3 X\n"},
        {{a1, "lane 2 X", c1}, "\033[2A\r\033[Klane 2 X\n\r\033[Klane 3 C\n"},
        {{"lane 1 X", b1, c1},
         "\033[3A\r\033[Klane 1 X\n\r\033[Klane 2 B\n\r\033[Klane 3 C\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream err;
        LiveLines live(err, true, true);
        live.draw({a1, b1, c1});
        err.str("");
        live.draw(c.next);
        EXPECT_EQ(err.str(), c.drawn) << c.next[0] << c.next[1] << c.next[2];
    }
}

TEST(FleetLive, WipeClearsTheLinesSoTextTakesTheirPlaceAndTheyComeBackBelow) {
    std::ostringstream err;
    LiveLines live(err, true, true);
    live.draw({a1, b1});
    err.str("");
    live.wipe();
    EXPECT_EQ(err.str(), "\033[2A\r\033[J");
    live.wipe(); // nothing shown: nothing to take off
    EXPECT_EQ(err.str(), "\033[2A\r\033[J");
    err << "lane 1 (/dev/x): a prompt\n";
    // After a wipe no lines count as shown, so this draw starts at the cursor, under the prompt,
    // without moving up.
    live.draw({a1, b1});
    EXPECT_EQ(err.str(), "\033[2A\r\033[Jlane 1 (/dev/x): a prompt\n"
                         "\r\033[Klane 1 A\n\r\033[Klane 2 B\n");
}

TEST(FleetLive, ALaneMoreOrLessRedrawsTheWholeBlock) {
    std::ostringstream err;
    LiveLines live(err, true, true);
    live.draw({a1, b1});
    err.str("");
    live.draw({a1, b1, c1});
    // The move up uses the old count, 2, since that many rows are on the screen.
    EXPECT_EQ(err.str(), "\033[2A\r\033[J\r\033[Klane 1 A\n\r\033[Klane 2 B\n\r\033[Klane 3 C\n");
}

TEST(FleetLive, AnAnswerEchoedBelowTheLinesStaysAndTheLinesComeBackUnderIt) {
    for (bool echoed : {true, false}) {
        std::ostringstream err;
        LiveLines live(err, true, echoed);
        live.draw({a1, b1});
        err.str("");
        live.answered("2\x1b[H");
        live.draw({a1, b1});
        const std::string redrawn = "\r\033[Klane 1 A\n\r\033[Klane 2 B\n";
        // The echoed answer and its newline put the cursor one row lower, so 2 + 1 = 3 rows are
        // cleared and the answer is written back with its escape byte spelled out. Without echo
        // the rows are untouched, and equal lines draw nothing.
        EXPECT_EQ(err.str(), echoed ? "\033[3A\r\033[J2\\x1b[H\n" + redrawn : "") << echoed;
    }
}

TEST(FleetLive, NothingIsDrawnOffATerminal) {
    std::ostringstream err;
    LiveLines live(err, false, true);
    live.draw({a1, b1});
    live.wipe();
    EXPECT_EQ(err.str(), "");
}

TEST(FleetLive, TheLineShowsEveryFieldWithTheBarOfBytes) {
    EXPECT_EQ(live_line(2, "/dev/ttyUSB1", "T-07", "writing", 35, 70, "verified"),
              "lane 2  /dev/ttyUSB1       T-07            writing  [#####.....] 35/70 "
              "verified");
    EXPECT_EQ(live_line(1, "/dev/pts/3", "", "waiting", 0, 70, ""),
              "lane 1  /dev/pts/3         -               waiting  [..........]  0/70 -");
    // A path over 18 characters loses its beginning, because the end tells one lead from another.
    EXPECT_EQ(live_line(3, "/tmp/bench/usb-hub/lead3", "T", "idle", 0, 70, ""),
              "lane 3  ench/usb-hub/lead3 T               idle     [..........]  0/70 -");
    // The bar rounds down: 69 of 70 gives 9 marks, so a full bar means every byte.
    EXPECT_EQ(live_line(1, "d", "T", "reading", 69, 70, "failed"),
              "lane 1  d                  T               reading  [#########.] 69/70 failed");
}

TEST(FleetLive, OutsideBytesCannotActOnTheTerminalNorWidenTheLine) {
    const std::string line =
        live_line(12, "/dev/\x1b]0;owned\x07-and-a-very-long-name", "\x1b[2J" + std::string(40, 'x'),
                  "writing", 70, 70, "verified");
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass for
    // control characters.
    for (char c : line)
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << line;
    // A line that wrapped on an 80-column terminal would take two rows and upset the count of rows
    // to move up.
    EXPECT_LE(line.size(), 79u) << line;
    // A tag in UTF-8 is clipped between characters, never inside one.
    const std::string tag = std::string(14, 'x') + "\xc3\xa9";
    // The tag field is 15 wide; 14 letters and a two-byte character make 16, so a cut by bytes
    // would leave half the character.
    const std::string clipped = live_line(1, "d", tag, "idle", 0, 70, "");
    EXPECT_NE(clipped.find(std::string(14, 'x') + " "), std::string::npos) << clipped;
    EXPECT_EQ(clipped.find("\xc3"), std::string::npos) << clipped;
}

} // namespace
