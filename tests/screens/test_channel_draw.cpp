/*
 * Checks how disp_chan paints one channel row from its record. Each test puts records into
 * doc.globals.chan, calls disp_chan and reads the headless screen back; the table compares whole
 * rows, and a separate test pins the column where each value starts. Channel index i is drawn on
 * screen row 13 + i.
 */
#include "model/channel.h"
#include "model/channel_records.h"

#include "model/document.h"
#include "screens/channels/channel_list.h"
#include "channel_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test::ChannelScreen;

struct RowCase {
    const char* name;
    // Zero-based, so index 5 is drawn as CH-6 on screen row 18.
    int index;
    Channel channel;
    const char* row;
};

using test::make;

// Tones are stored as list indices, not values: CTCSS 12 reads 100.0 and 38 reads 250.3, DCS 1
// reads 023 and 104 reads 754, and 0 reads off. The inhibit blanks only the transmit frequency,
// while a channel not in use shows dashes for all its values.
const RowCase row_cases[] = {
    {"EmptyShowsDashesWhateverItHolds", 1, make(0, 146.52, 146.52, 1, 12, 0, 12, 0, 1),
     "        CH-2    ---.-----    -----   ---      ---.-----    -----   ---"},
    {"NoTones", 2, make(1, 146.52, 146.52, 0, 0, 0, 0, 0, 0),
     "        CH-3    146.52000     off    off      146.52000     off    off"},
    {"DecoderCtcssOnly", 0, make(1, 146.52, 146.52, 1, 12, 0, 0, 0, 0),
     "        CH-1    146.52000    100.0   off      146.52000     off    off"},
    {"DcsBothWays", 5, make(1, 450.0125, 455.0125, 2, 0, 1, 0, 8, 0),
     "        CH-6    450.01250     off    023      455.01250     off    047"},
    {"InhibitedTransmitterKeepsEncoderTone", 3, make(1, 160.0, 165.0, 1, 0, 0, 38, 0, 1),
     "        CH-4    160.00000     off    off      ---.-----    250.3   off"},
    {"DcsDecoderOff", 4, make(1, 512.0, 400.0, 2, 0, 0, 0, 104, 0),
     "        CH-5    512.00000     off    off      400.00000     off    754"},
};

class ChannelDraw : public ChannelScreen {};

class ChannelRow : public ChannelScreen, public ::testing::WithParamInterface<RowCase> {};

TEST_P(ChannelRow, DrawsSeventyCharactersInTheNormalColour) {
    const RowCase& c = GetParam();
    doc.globals.chan[c.index] = c.channel;
    // A marker in the first column after the row; disp_chan must not write over it.
    screen().write_cell(13 + c.index, 70, platform::make_cell('X', 0x07));
    const int hidden = screen().mouse_hide_count();

    channel_list::disp_chan(doc.globals, c.index, settings);

    EXPECT_EQ(row(c.index), c.row);
    EXPECT_EQ(screen().char_at(13 + c.index, 70), 'X');
    for (int col = 0; col < 70; ++col)
        ASSERT_EQ(screen().attr_at(13 + c.index, col), test::channel_normal) << "column " << col;
    EXPECT_EQ(screen().mouse_hide_count(), hidden);
}

INSTANTIATE_TEST_SUITE_P(Rows, ChannelRow, ::testing::ValuesIn(row_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ChannelDraw, ValuesStartAtTheirColumns) {
    doc.globals.chan[2] = make(1, 146.52, 173.5, 1, 12, 0, 1, 0, 0);
    doc.globals.chan[4] = make(1, 146.52, 146.52, 2, 0, 104, 0, 1, 0);
    channel_list::disp_chan(doc.globals, 2, settings);
    channel_list::disp_chan(doc.globals, 4, settings);

    EXPECT_EQ(screen().text(15, 8, 4), "CH-3");
    EXPECT_EQ(screen().text(15, 16, 9), "146.52000");
    EXPECT_EQ(screen().text(15, 29, 5), "100.0");
    EXPECT_EQ(screen().text(15, 37, 3), "off");
    EXPECT_EQ(screen().text(15, 46, 9), "173.50000");
    // CTCSS index 1 is 67.0, one character shorter than 100.0, so it is padded on the left to fill
    // its five columns.
    EXPECT_EQ(screen().text(15, 59, 5), " 67.0");
    EXPECT_EQ(screen().text(15, 67, 3), "off");
    EXPECT_EQ(screen().text(17, 29, 5), " off ");
    EXPECT_EQ(screen().text(17, 37, 3), "754");
    EXPECT_EQ(screen().text(17, 59, 5), " off ");
    EXPECT_EQ(screen().text(17, 67, 3), "023");
}

} // namespace
