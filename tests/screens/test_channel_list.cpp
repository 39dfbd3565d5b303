/*
 * Covers the channel list as a page: its headings and rows, moving the cursor by key and by mouse,
 * the tone list under a right click, and the help topic for a column. Events go through the
 * fixture's press and mouse into process_event, and the tests then read the cursor in doc.globals,
 * the cursor on the screen, the edited mark and the screen text. The two cursors must agree:
 * channel index and field number map to row 13 + index and column field_col[field - 1].
 */
#include "screens/channels/channel_list.h"

#include "screens/help/help.h"
#include "model/document.h"
#include "model/settings.h"
#include "channel_screen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using test::ChannelScreen;

class ChannelList : public ChannelScreen {};

TEST_F(ChannelList, HeadingsAndRowsOfThePage) {
    const int hidden = screen().mouse_hide_count();
    channel_list::title(settings);
    channel_list::draw_page(doc.globals, settings);

    EXPECT_EQ(screen().row_text(10), "                              DECODERS                      "
                                     "ENCODERS            ");
    EXPECT_EQ(screen().row_text(11), "        CH#      RX FREQ     CTCSS   DCS       TX FREQ     "
                                     "CTCSS   DCS          ");
    EXPECT_EQ(screen().attr_at(10, 0), test::heading_attr);
    EXPECT_EQ(screen().attr_at(11, 79), test::heading_attr);
    // With fresh data only channel 1 is in use; the other five show dashes.
    EXPECT_EQ(row(0), "        CH-1    134.00000     off    off      134.00000     off    off");
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(row(i), "        CH-" + std::to_string(i + 1) +
                              "    ---.-----    -----   ---      ---.-----    -----   ---");
    EXPECT_EQ(screen().cursor_row(), 13);
    EXPECT_EQ(screen().cursor_col(), 16);
    EXPECT_EQ(screen().mouse_hide_count(), hidden);
}

// --- keys ----------------------------------------------------------------------

struct MoveCase {
    const char* name;
    int chan, field;
    uint16_t key;
    int chan_after, field_after;
};

// The cursor stops at the edges instead of wrapping: Up on index 0 and Right in field 6 change
// nothing. Ctrl-Home and Ctrl-End differ: the first goes to channel 1 and field 1, the second to
// channel 6 in the same field.
const MoveCase move_cases[] = {
    {"UpOnChannelOneStays", 0, 2, key::up, 0, 2},
    {"Up", 3, 2, key::up, 2, 2},
    {"DownOnChannelSixStays", 5, 4, key::down, 5, 4},
    {"Down", 2, 4, key::down, 3, 4},
    {"LeftInTheFirstColumnStays", 2, 1, key::left, 2, 1},
    {"Left", 2, 3, key::left, 2, 2},
    {"CtrlLeft", 2, 3, key::ctrl_left, 2, 2},
    {"RightInTheLastColumnStays", 2, 6, key::right, 2, 6},
    {"Right", 2, 3, key::right, 2, 4},
    {"CtrlRight", 2, 5, key::ctrl_right, 2, 6},
    {"Home", 4, 5, key::home, 4, 1},
    {"End", 4, 2, key::end, 4, 6},
    {"CtrlHomeAlsoReturnsToColumnOne", 4, 5, key::ctrl_home, 0, 1},
    {"CtrlEndKeepsTheColumn", 1, 3, key::ctrl_end, 5, 3},
    // Keys without a character that the list does not know.
    {"F2", 2, 3, key::f2, 2, 3},
    {"F1", 2, 3, key::f1, 2, 3},
    {"PgDn", 2, 3, key::pgdn, 2, 3},
    {"Ins", 2, 1, key::ins, 2, 1},
    {"AltX", 2, 1, 0x2D00, 2, 1},
    {"F3InTheReceiveFrequency", 2, 1, key::f3, 2, 1},
    {"F3InTheDecoderCtcss", 2, 2, key::f3, 2, 2},
    {"F3InTheTransmitFrequency", 2, 4, key::f3, 2, 4},
    {"F3InTheEncoderCtcss", 2, 5, key::f3, 2, 5},
};

class CursorKeys : public ChannelScreen, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(CursorKeys, MoveTheCursorAndLeaveTheData) {
    const MoveCase& c = GetParam();
    // DCS on every channel, so that F3 would show if it reached the editor.
    for (Channel& chan : doc.globals.chan) {
        chan.rx_dcs = chan.tx_dcs = 1;
        // Brings the tone type into line with the codes; F3 replaces a code only under the DCS
        // type.
        chan.chk_sub_audio();
    }
    const auto data = doc.globals.chan;
    at(c.chan, c.field);
    channel_list::draw_page(doc.globals, settings);
    const auto before = all_rows();

    press(c.key);

    EXPECT_EQ(doc.globals.cur_chan, c.chan_after);
    EXPECT_EQ(doc.globals.cur_field, c.field_after);
    EXPECT_EQ(screen().cursor_row(), 13 + c.chan_after);
    EXPECT_EQ(screen().cursor_col(), doc.globals.field_col[c.field_after - 1]);
    // Unlike the other keys on a tone cell, which mark the data, the keys here must leave the mark
    // clear.
    EXPECT_EQ(doc.data_edited, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(doc.globals.chan[i].rx_dcs, data[i].rx_dcs);
    EXPECT_EQ(all_rows(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, CursorKeys, ::testing::ValuesIn(move_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// --- mouse -----------------------------------------------------------------------

struct ClickCase {
    const char* name;
    int row, col;
    int16_t code;
    bool chirps;
    int chan, field; // the cursor afterwards
    // The edited mark after the click: 1 for a left click on a tone cell, 0 on a frequency cell.
    int edited;
};

// The cursor starts on channel 4, decoder DCS.
const ClickCase click_cases[] = {
    {"RowAboveTheList", 12, 50, left_pressed, true, 3, 3, 0},
    {"RowBelowTheList", 19, 50, left_pressed, true, 3, 3, 0},
    {"LeftOfTheList", 15, 14, left_pressed, true, 3, 3, 0},
    {"RightOfTheList", 15, 71, left_pressed, true, 3, 3, 0},
    {"RightButtonOutside", 12, 50, right_pressed, true, 3, 3, 0},
    {"TransmitFrequency", 15, 50, left_pressed, false, 2, 4, 0},
    {"Column15", 13, 15, left_pressed, false, 0, 1, 0},
    {"Column26", 18, 26, left_pressed, false, 5, 1, 0},
    {"Column27", 13, 27, left_pressed, false, 0, 2, 1},
    {"Column34", 13, 34, left_pressed, false, 0, 2, 1},
    {"Column35", 13, 35, left_pressed, false, 0, 3, 1},
    {"Column43", 13, 43, left_pressed, false, 0, 3, 1},
    {"Column44", 13, 44, left_pressed, false, 0, 4, 0},
    {"Column56", 13, 56, left_pressed, false, 0, 4, 0},
    {"Column57", 13, 57, left_pressed, false, 0, 5, 1},
    {"Column64", 13, 64, left_pressed, false, 0, 5, 1},
    {"Column65", 13, 65, left_pressed, false, 0, 6, 1},
    {"Column70", 18, 70, left_pressed, false, 5, 6, 1},
    {"MoveIsIgnored", 15, 50, mouse_moved, false, 3, 3, 0},
    {"ReleaseIsIgnored", 15, 50, left_released, false, 3, 3, 0},
    {"RightReleaseIsIgnored", 15, 20, right_released, false, 3, 3, 0},
};

class Clicks : public ChannelScreen, public ::testing::WithParamInterface<ClickCase> {};

// Rows 13 to 18 and columns 15 to 70 belong to the list; a press outside them chirps and leaves
// the cursor on channel 4, field 3. Inside, the row gives the channel and the column the field: 15
// to 26, 27 to 34, 35 to 43, 44 to 56, 57 to 64 and 65 to 70 for fields 1 to 6. Row 18, column 70
// is thus channel index 18 - 13 = 5, field 6. Moves and releases do nothing, not even a chirp.
TEST_P(Clicks, MoveTheCursorOrBeep) {
    const ClickCase& c = GetParam();
    channel_list::title(settings);
    at(3, 3);
    channel_list::draw_page(doc.globals, settings);
    const auto before = all_rows();

    mouse(c.row, c.col, c.code);

    EXPECT_EQ(screen().bursts(), c.chirps ? 2 : 0);
    EXPECT_EQ(doc.globals.cur_chan, c.chan);
    EXPECT_EQ(doc.globals.cur_field, c.field);
    EXPECT_EQ(screen().cursor_row(), 13 + c.chan);
    EXPECT_EQ(screen().cursor_col(), doc.globals.field_col[c.field - 1]);
    EXPECT_EQ(doc.data_edited, c.edited);
    EXPECT_EQ(all_rows(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, Clicks, ::testing::ValuesIn(click_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ChannelList, RightButtonOpensTheToneListUnderThePointer) {
    channel_list::draw_page(doc.globals, settings);
    std::vector<uint16_t> keys(12, key::down);
    keys.push_back(key::enter);
    script(keys);

    // Row 16 is channel index 3 and column 60 lies in field 5, the encoder CTCSS. The click both
    // moves the cursor there and opens the list. Twelve Downs from off, index 0, reach index 12,
    // shown as 100.0.
    mouse(16, 60, right_pressed);

    EXPECT_TRUE(screen().script_empty());
    EXPECT_EQ(doc.globals.cur_chan, 3);
    EXPECT_EQ(doc.globals.cur_field, 5);
    EXPECT_EQ(doc.globals.chan[3].tx_ctcss, 12);
    EXPECT_EQ(doc.globals.chan[3].in_use, 1);
    EXPECT_EQ(screen().text(16, 59, 5), "100.0");
    EXPECT_EQ(screen().cursor_row(), 16);
    EXPECT_EQ(screen().cursor_col(), 59);
}

// --- help --------------------------------------------------------------------------

TEST_F(ChannelList, HelpShowsTheTopicOfTheColumn) {
    test::TempDir dir;
    {
        // The inner block closes the file before help.open, so the topics are written out by the
        // time it is read.
        std::ofstream hlp(dir.file("TAVO.HLP"));
        // One topic for each of the six fields, numbered 99 + field: field 2 should show 101.
        for (int topic = 100; topic <= 105; ++topic)
            hlp << "\\" << topic << "\nTHIS IS TOPIC " << topic << "\n";
    }
    help.open("TAVO", settings.menu3_atr);
    ASSERT_TRUE(help.available());
    at(4, 2);

    const auto shown = screen_while_waiting([this] { channel_list::help(doc.globals); });

    int found = 0;
    // The topic must appear on exactly one line, and its neighbours must not run into it.
    for (const std::string& line : shown) {
        if (line.find("THIS IS TOPIC 101") != std::string::npos) ++found;
        EXPECT_EQ(line.find("THIS IS TOPIC 100"), std::string::npos);
        EXPECT_EQ(line.find("THIS IS TOPIC 102"), std::string::npos);
    }
    EXPECT_EQ(found, 1);
}

} // namespace
