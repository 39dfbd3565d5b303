/*
 * Drives the channel list's editing through its event handler: typing frequencies, switching a
 * channel or its transmitter, choosing tones from the lists and complementing DCS codes with F3. A
 * test prepares the document, places the cursor and queues any keys that an editor or list will
 * read while it is open. Only then does it send the opening event, because that call does not
 * return until the editor or list has closed. Afterwards it compares the record, the edited mark
 * and the redrawn screen.
 */
#include "model/channel.h"

#include "model/document.h"
#include "screens/channels/channel_list.h"
#include "channel_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using test::ChannelScreen;

class ChannelEdit : public ChannelScreen {};

// Nine characters wide, the width of a frequency cell, so the result can be compared with the
// screen as it is: 445.0 becomes 445.00000.
std::string freq_text(double mhz) {
    char text[16];
    std::snprintf(text, sizeof text, "%9.5f", mhz);
    return text;
}

// The fixture has the same helper, but as a protected member, which the case tables at namespace
// scope cannot call.
uint16_t ch(char c) {
    return platform::key_for_char(uint8_t(c));
}

// n presses of Down in a list, then `last`.
std::vector<uint16_t> down_then(int n, uint16_t last) {
    // Round brackets choose the constructor that takes a count and a value, so down_then(12,
    // key::enter) holds 13 keys.
    std::vector<uint16_t> keys(std::size_t(n), key::down);
    keys.push_back(last);
    return keys;
}

// --- frequencies -------------------------------------------------------------

struct FreqCase {
    const char* name;
    // The channel counts from 0 and the field from 1: fields 1 and 4 are the receive and transmit
    // frequencies.
    int chan, field;
    int16_t inhibited;
    std::vector<uint16_t> keys; // the opening key, then what the editor reads
    double rx, tx;
    int cursor_chan; // after the editor was left
};

// UHF with a split of 5.0 MHz; every channel starts at 450.0 MHz, channel 2
// (index 1) empty and, unless said otherwise, transmitting on 460.0 MHz.
const FreqCase freq_cases[] = {
    {"TypedOnAnEmptyChannel", 1, 1, 0, {ch('4'), ch('4'), ch('5'), key::enter}, 445.0, 450.0, 1},
    {"EscKeepsTheReceiveFrequencyButNotTheTransmitFrequency",
     1,
     1,
     0,
     {key::enter, key::esc},
     450.0,
     455.0,
     1},
    {"SnapsUpToTheRaster",
     1,
     1,
     0,
     {ch('4'), ch('4'), ch('5'), ch('.'), ch('0'), ch('0'), ch('3'), key::enter},
     445.01,
     450.01,
     1},
    {"ClampsToTheBand", 1, 1, 0, {ch('6'), ch('0'), ch('0'), key::enter}, 512.0, 512.0, 1},
    {"UpTakesTheCursorToTheChannelAbove",
     2,
     1,
     0,
     {ch('4'), ch('4'), ch('6'), key::up},
     446.0,
     451.0,
     1},
    {"DownTakesTheCursorToTheChannelBelow",
     2,
     1,
     0,
     {ch('4'), ch('4'), ch('6'), key::down},
     446.0,
     451.0,
     3},
    {"TransmitFrequencyLiftsTheInhibit",
     1,
     4,
     1,
     {ch('4'), ch('5'), ch('5'), key::enter},
     450.0,
     455.0,
     1},
};

class FreqEdit : public ChannelScreen, public ::testing::WithParamInterface<FreqCase> {};

// A new receive frequency carries the transmit frequency along at the 5.0 MHz split: 445.0 stores
// 450.0 over the old 460.0. Typed values are snapped and clamped: 445.003 becomes 445.01, and 600
// becomes 512.0, where the transmit frequency stops too. Editing the transmit frequency leaves the
// receive frequency alone. Leaving with Up or Down stores the value as Enter does and also moves
// the cursor one channel.
TEST_P(FreqEdit, StoresCheckedFrequenciesAndRedrawsTheRow) {
    const FreqCase& c = GetParam();
    uhf();
    // Sets the transmit frequency away from the 455.0 that the split gives for 450.0, so that the
    // recalculation shows even when Esc leaves the receive frequency as it was.
    for (Channel& chan : doc.globals.chan)
        chan.tx_freq = 460.0;
    doc.globals.chan[c.chan].tx_inhibit = c.inhibited;
    channel_list::draw_page(doc.globals, settings);
    at(c.chan, c.field);
    // The first key goes in as the opening event, so only the rest is queued. Each case needs at
    // least one key.
    script({c.keys.begin() + 1, c.keys.end()});

    press(c.keys.front());

    const Channel& chan = doc.globals.chan[c.chan];
    EXPECT_TRUE(screen().script_empty());
    EXPECT_DOUBLE_EQ(chan.rx_freq, c.rx);
    EXPECT_DOUBLE_EQ(chan.tx_freq, c.tx);
    EXPECT_EQ(chan.in_use, 1);
    EXPECT_EQ(chan.tx_inhibit, 0);
    EXPECT_EQ(doc.data_edited, 1);
    EXPECT_EQ(screen().text(13 + c.chan, 16, 9), freq_text(c.rx));
    EXPECT_EQ(screen().text(13 + c.chan, 46, 9), freq_text(c.tx));
    EXPECT_EQ(doc.globals.cur_chan, c.cursor_chan);
    EXPECT_EQ(screen().cursor_row(), 13 + c.cursor_chan);
    EXPECT_EQ(screen().cursor_col(), doc.globals.field_col[c.field - 1]);
}

INSTANTIATE_TEST_SUITE_P(Cases, FreqEdit, ::testing::ValuesIn(freq_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ChannelEdit, FrequencyEditorWorksInTheHighlightOnTheCell) {
    channel_list::draw_page(doc.globals, settings);
    at(3, 4);
    const auto shown =
        screen_while_waiting([&] { press(ch('1')); },
                             [&] {
                                 // The colours are read while the editor is still open; columns 46
                                 // and 54 are the first and last of the nine that the cell takes.
                                 EXPECT_EQ(screen().attr_at(16, 46), test::channel_high);
                                 EXPECT_EQ(screen().attr_at(16, 54), test::channel_high);
                             });
    EXPECT_EQ(shown[16].substr(46, 9), "134.00000");
}

// --- switching a channel or its transmitter on and off -----------------------

struct ToggleCase {
    const char* name;
    int chan, field;
    bool right_button; // else Space
    // A pointer to member, so one test body covers both flags. They read in opposite ways: in_use
    // 1 shows the frequency, tx_inhibit 1 hides it behind dashes.
    int16_t Channel::*member;
    int16_t first, second;                // the member after one and two presses
    const char *first_text, *second_text; // the cell after one and two presses
};

const ToggleCase toggle_cases[] = {
    {"ChannelOneStaysInUse", 0, 1, false, &Channel::in_use, 1, 1, "134.00000", "134.00000"},
    {"SpaceSwitchesChannelTwo", 1, 1, false, &Channel::in_use, 1, 0, "134.00000", "---.-----"},
    {"RightButtonSwitchesChannelTwo", 1, 1, true, &Channel::in_use, 1, 0, "134.00000", "---.-----"},
    {"SpaceSwitchesTheTransmitter", 0, 4, false, &Channel::tx_inhibit, 1, 0, "---.-----",
     "134.00000"},
    {"RightButtonSwitchesTheTransmitter", 0, 4, true, &Channel::tx_inhibit, 1, 0, "---.-----",
     "134.00000"},
};

class Toggle : public ChannelScreen, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(Toggle, SwitchesAndRedraws) {
    const ToggleCase& c = GetParam();
    channel_list::draw_page(doc.globals, settings);
    const int row = 13 + c.chan, col = doc.globals.field_col[c.field - 1];
    const auto act = [&] {
        if (c.right_button)
            mouse(row, col + 2, right_pressed);
        else
            press(key::space);
    };
    at(c.chan, c.field);

    act();
    EXPECT_EQ(doc.globals.chan[c.chan].*c.member, c.first);
    EXPECT_EQ(screen().text(row, col, 9), c.first_text);
    EXPECT_EQ(doc.data_edited, 1);
    act();
    EXPECT_EQ(doc.globals.chan[c.chan].*c.member, c.second);
    EXPECT_EQ(screen().text(row, col, 9), c.second_text);
    // Switching touches the flag, not the frequencies: they stay in the record behind the dashes.
    EXPECT_DOUBLE_EQ(doc.globals.chan[c.chan].rx_freq, 134.0);
    EXPECT_DOUBLE_EQ(doc.globals.chan[c.chan].tx_freq, 134.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Toggle, ::testing::ValuesIn(toggle_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// --- tone lists ----------------------------------------------------------------

struct Tones {
    int16_t rx_ctcss, rx_dcs, tx_ctcss, tx_dcs;
    bool operator==(const Tones&) const = default;
};

// GoogleTest finds this through the argument's namespace and prints the indices when a comparison
// fails.
std::ostream& operator<<(std::ostream& os, const Tones& t) {
    return os << "{" << t.rx_ctcss << ", " << t.rx_dcs << ", " << t.tx_ctcss << ", " << t.tx_dcs
              << "}";
}

void set_tones(Channel& c, const Tones& t) {
    c.rx_ctcss = t.rx_ctcss;
    c.rx_dcs = t.rx_dcs;
    c.tx_ctcss = t.tx_ctcss;
    c.tx_dcs = t.tx_dcs;
    // Must come last: it works on the indices just stored, and the cases rely on the tone type it
    // leaves.
    c.chk_sub_audio();
}

Tones tones_of(const Channel& c) {
    return {c.rx_ctcss, c.rx_dcs, c.tx_ctcss, c.tx_dcs};
}

// Fields 2 and 5 hold the decoder and encoder CTCSS tone, fields 3 and 6 their DCS codes. The
// resulting tone_type is 0 without tones, 1 for CTCSS and 2 for DCS.
struct ToneCase {
    const char* name;
    int field;
    Tones before;
    std::vector<uint16_t> keys; // in the list
    Tones after;
    int16_t tone_type;
};

// Entry 13 of the CTCSS list is 100.0 Hz, index 12.
const ToneCase tone_cases[] = {
    {"DecoderToneIsFollowedByTheEncoder", 2, {}, down_then(12, key::enter), {12, 0, 12, 0}, 1},
    {"EncoderWithAToneOfItsOwnStays",
     2,
     {0, 0, 20, 0},
     down_then(12, key::enter),
     {12, 0, 20, 0},
     1},
    {"DecoderOffLeavesTheEncoder",
     2,
     {12, 0, 12, 0},
     {key::pgup, key::pgup, key::enter},
     {0, 0, 12, 0},
     1},
    {"DecoderListOpensOnTheCurrentTone",
     2,
     {12, 0, 12, 0},
     down_then(1, key::enter),
     {13, 0, 12, 0},
     1},
    {"DecoderCtcssClearsDcs", 2, {0, 3, 0, 3}, down_then(12, key::enter), {12, 0, 12, 0}, 1},
    {"DecoderDcsClearsCtcss", 3, {5, 0, 5, 0}, down_then(1, key::enter), {0, 1, 0, 1}, 2},
    {"CancelledDcsListClearsCtcssToo", 3, {5, 0, 5, 0}, {key::esc}, {0, 0, 0, 0}, 0},
    {"DecoderDcsListOpensOnTheCurrentCode",
     3,
     {0, 50, 0, 50},
     down_then(1, key::enter),
     {0, 51, 0, 50},
     2},
    {"EncoderCtcssLeavesTheDecoderAndClearsDcs",
     5,
     {0, 3, 0, 3},
     down_then(12, key::enter),
     {0, 0, 12, 0},
     1},
    {"EncoderDcsClearsCtcss", 6, {5, 0, 5, 0}, down_then(1, key::enter), {0, 0, 0, 1}, 2},
};

class ToneList : public ChannelScreen, public ::testing::WithParamInterface<ToneCase> {};

// Choosing a decoder tone also sets an encoder that is off: from all zeros, index 12 gives {12, 0,
// 12, 0}, but an encoder already on 20 keeps it. A choice of one kind clears the other kind on
// both sides. The DCS list does so even when it is cancelled: Esc turns {5, 0, 5, 0} into all
// zeros with tone type 0.
TEST_P(ToneList, ChoosesAndKeepsTheToneKindsApart) {
    const ToneCase& c = GetParam();
    Channel& chan = doc.globals.chan[1];
    set_tones(chan, c.before);
    channel_list::title(settings);
    channel_list::draw_page(doc.globals, settings);
    const auto before = all_rows();
    at(1, c.field);
    script(c.keys);

    press(key::space);

    EXPECT_TRUE(screen().script_empty());
    EXPECT_EQ(tones_of(chan), c.after);
    EXPECT_EQ(chan.tone_type, c.tone_type);
    // Channel 2 starts out empty, so working in a tone list also puts it in use, Esc included.
    EXPECT_EQ(chan.in_use, 1);
    EXPECT_EQ(doc.data_edited, 1);
    // The list has put back what it covered, and the row shows the new tones.
    const auto after = all_rows();
    // Row 14 is the edited channel's own row, 13 + 1, and is expected to change.
    for (int r = 0; r < 25; ++r)
        if (r != 14) {
            EXPECT_EQ(after[r], before[r]) << "row " << r;
        }
    // Drawing the row afresh must give the same text, which shows that the handler had already
    // redrawn it from the final record.
    const std::string shown = row(1);
    channel_list::disp_chan(doc.globals, 1, settings);
    EXPECT_EQ(row(1), shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToneList, ::testing::ValuesIn(tone_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct PlaceCase {
    int field;
    int col;
    const char* top; // the frame's top line with the title
    int bottom;
};

class TonePlace : public ChannelScreen, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(TonePlace, ListOpensAtItsPlaceWithItsTitle) {
    const PlaceCase& c = GetParam();
    channel_list::title(settings);
    channel_list::draw_page(doc.globals, settings);
    const auto before = all_rows();
    at(0, c.field);
    const auto shown = screen_while_waiting([&] { press(key::space); });
    const std::size_t width = std::string(c.top).size();
    EXPECT_EQ(shown[11].substr(std::size_t(c.col), width), c.top);
    // The column to the left still shows what was there before, so the frame starts exactly at
    // c.col.
    EXPECT_EQ(shown[11][std::size_t(c.col - 1)], before[11][std::size_t(c.col - 1)]);
    EXPECT_EQ(shown[std::size_t(c.bottom)].substr(std::size_t(c.col), width),
              std::string(width, '#'));
    // Row 24 is the last on the screen, so the DCS lists have no row below them to compare.
    if (c.bottom < 24) {
        EXPECT_EQ(shown[std::size_t(c.bottom + 1)][std::size_t(c.col)],
                  before[std::size_t(c.bottom + 1)][std::size_t(c.col)]);
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, TonePlace,
                         ::testing::Values(PlaceCase{2, 40, "##CTCSS##", 22},
                                           PlaceCase{3, 40, "##DCS##", 24},
                                           PlaceCase{5, 45, "##CTCSS##", 22},
                                           PlaceCase{6, 45, "##DCS##", 24}));

// --- F3 and the other keys on tone cells ---------------------------------------

struct ComplementCase {
    const char* name;
    int field;
    Tones before, once, twice;
};

// Index 1 is 023, index 8 its complement 047.
const ComplementCase complement_cases[] = {
    {"DecoderCodeAndBack", 3, {0, 1, 0, 0}, {0, 8, 0, 0}, {0, 1, 0, 0}},
    {"EncoderCodeAndBack", 6, {0, 0, 0, 1}, {0, 0, 0, 8}, {0, 0, 0, 1}},
    {"OffStaysOff", 3, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}},
    // A decoded image may hold a DCS code under a CTCSS tone type.
    {"NothingUnderCtcss", 3, {0, 1, 5, 0}, {0, 1, 5, 0}, {0, 1, 5, 0}},
};

class Complement : public ChannelScreen, public ::testing::WithParamInterface<ComplementCase> {};

TEST_P(Complement, F3ReplacesTheCodeByItsComplement) {
    const ComplementCase& c = GetParam();
    Channel& chan = doc.globals.chan[2];
    set_tones(chan, c.before);
    // Copied after set_tones, so it holds the tone type that F3 must leave alone.
    const Channel untouched = chan;
    channel_list::draw_page(doc.globals, settings);
    at(2, c.field);

    press(key::f3);
    EXPECT_EQ(tones_of(chan), c.once);
    // The mark is set even where F3 finds nothing to replace.
    EXPECT_EQ(doc.data_edited, 1);
    EXPECT_EQ(screen().text(15, doc.globals.field_col[c.field - 1], 3),
              chan.tone_type == 2 ? dcs_tab[c.field == 3 ? c.once.rx_dcs : c.once.tx_dcs] : "off");
    press(key::f3);
    EXPECT_EQ(tones_of(chan), c.twice);
    EXPECT_EQ(chan.tone_type, untouched.tone_type);
}

INSTANTIATE_TEST_SUITE_P(Cases, Complement, ::testing::ValuesIn(complement_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ChannelEdit, OtherKeysOnToneCellsOnlyMarkTheData) {
    Channel& chan = doc.globals.chan[0];
    set_tones(chan, {5, 0, 7, 0});
    channel_list::draw_page(doc.globals, settings);
    const auto before = all_rows();
    for (int field : {2, 3, 5, 6})
        for (uint16_t k : {ch('x'), ch('5'), key::enter, key::esc}) {
            // Cleared before every key, since a mark left by an earlier one would hide a key that
            // sets none.
            doc.data_edited = 0;
            at(0, field);
            press(k);
            EXPECT_EQ(doc.data_edited, 1) << field << " " << k;
        }
    EXPECT_EQ(tones_of(chan), (Tones{5, 0, 7, 0}));
    EXPECT_EQ(all_rows(), before);
}

} // namespace
