// Editing the channels in the list and the hardware parameters in their form.
#include "e2e/session.h"

namespace e2e {
namespace {

// Channel N is on screen row 12 + N, so the six channels fill rows 13 to 18. Each edit waits for
// its row before the next begins, and later steps build on the channels that earlier ones left.
TEST(ChannelList, KeysAndClicksEditFrequenciesTonesAndSwitches) {
    Session s;
    ASSERT_TRUE(s.to_main_screen());

    s.keys({"Down"});
    s.type("146.52");
    s.keys({"Enter"});
    // Only the receive frequency was typed; the transmit side follows it at a 0.0 MHz split, the
    // VHF default.
    ASSERT_TRUE(
        s.wait_row(14, "        CH-2    146.52000     off    off      146.52000     off    off"));

    // The decoder's CTCSS list; the encoder takes the tone too while it has none.
    s.keys({"Right", "Space"});
    // Looking at 11 columns of one row ties the match to the list's own place, not to the same
    // word elsewhere on the screen.
    ASSERT_TRUE(s.wait_until(
        [](const auto& rows) {
            return columns(rows[11], 40, 11).find("CTCSS") != std::string::npos;
        },
        "the CTCSS list's title on row 11"));
    for (int i = 0; i < 12; ++i)
        s.keys({"Down"});
    s.keys({"Enter"});
    ASSERT_TRUE(
        s.wait_row(14, "        CH-2    146.52000    100.0   off      146.52000    100.0   off"));

    // A DCS code puts an empty channel in use; F3 gives the decoder's complement.
    s.keys({"Down", "Right", "Space"});
    ASSERT_TRUE(s.wait_until(
        [](const auto& rows) { return columns(rows[11], 40, 11).find("DCS") != std::string::npos; },
        "the DCS list's title on row 11"));
    s.keys({"Down"});
    s.keys({"Enter"});
    // One step down from the entry the list opens on is 023. The channel comes into use at
    // 134.00000, the low end of the 134 to 174 MHz band.
    ASSERT_TRUE(
        s.wait_row(15, "        CH-3    134.00000     off    023      134.00000     off    023"));
    s.keys({"F3"});
    // The encoder took 023 along with the decoder when the code was chosen, but F3 leaves it
    // alone.
    ASSERT_TRUE(
        s.wait_row(15, "        CH-3    134.00000     off    047      134.00000     off    023"));

    // A right click on an empty channel's frequency switches it on.
    s.click(16, 18, 2);
    ASSERT_TRUE(
        s.wait_row(16, "        CH-4    134.00000     off    off      134.00000     off    off"));

    // A left click moves the cursor; Space there inhibits the transmitter.
    s.click(14, 50);
    // click takes the row first, while cursor() gives column, then row. Column 50 lies within the
    // transmit frequency, and the cursor goes to that field's start at column 46.
    ASSERT_TRUE(poll_until([&] { return s.cursor() == "46,14"; }, time_limit)) << s.cursor();
    s.keys({"Space"});
    // The dashes replace only the transmit frequency; the encoder's 100.0 stays, unlike on an
    // empty channel, whose tones are dashed as well.
    ASSERT_TRUE(
        s.wait_row(14, "        CH-2    146.52000    100.0   off      ---.-----    100.0   off"));
    EXPECT_EQ(s.row(13), "        CH-1    134.00000     off    off      134.00000     off    off");

    // Cursor keys as other terminals send them.
    const std::pair<const char*, const char*> moves[] = {
        {"\x1b[1;5F", "46,18"}, // xterm Ctrl+End: last channel, same column
        {"\x1b[1;5H", "16,13"}, // xterm Ctrl+Home: first channel, first column
        {"\x1b[4~", "67,13"},   // screen's End: last column
        {"\x1b[1~", "16,13"},   // screen's Home
        {"\x1b[B", "16,14"},    // Down
    };
    // The order of the table matters, as each position follows from the one before: Ctrl+End goes
    // from 46,14 to row 18 and keeps column 46. The message leaves out the sequence's first byte,
    // the escape, which a terminal would act on.
    for (const auto& [sequence, cursor] : moves) {
        s.bytes(sequence);
        EXPECT_TRUE(poll_until([&] { return s.cursor() == cursor; }, time_limit))
            << "after " << sequence + 1 << " the cursor is at " << s.cursor();
    }
}

// The form's rows, screen rows 5 to 14 from column 5.
std::vector<std::string> form(Session& s) {
    // One snapshot serves all ten rows, so they show the same moment. Each is cut to 32 screen
    // columns, frame included, however many bytes its line characters take.
    std::vector<std::string> rows;
    const std::vector<std::string> screen = s.screen();
    for (int r = 5; r <= 14; ++r)
        rows.push_back(columns(screen[size_t(r)], 5, 32));
    return rows;
}

TEST(HardwareForm, DealerChangesTheBandAfterAskingAndTheSplitWithinLimits) {
    Session s;
    ASSERT_TRUE(s.to_main_screen());
    s.keys({"M-e"});
    ASSERT_TRUE(s.wait_row(24, "  Computer setting"));
    s.keys({"h"});
    ASSERT_TRUE(s.wait_text("[HARDWARE PARAMETERS]"));
    EXPECT_EQ(form(s), (std::vector<std::string>{
                           "╔════[HARDWARE PARAMETERS]═════╗",
                           "║ FREQ BAND      VHF           ║",
                           "║ PRESCALAR      1/64          ║",
                           "║ CHAN STEP      5.0,6.25KHZ   ║",
                           "║ IF             21.4MHz       ║",
                           "║ LOCAL OFFSET   LOWER         ║",
                           "║ REF OSC        EXT           ║",
                           "║                              ║",
                           "║ DEFAULT SPLIT    0.0MHZ      ║",
                           "╚══════════════════════════════╝",
                       }));
    const std::string band_comment =
        " Change operating frequency band                                  <SPACE>";
    // Row 24's hint tells which field is selected, and column 8 falls in that field's label, so
    // the highlight is checked as well.
    ASSERT_TRUE(s.wait_row(24, band_comment));
    EXPECT_TRUE(s.cells(6)[8].reverse);

    // A dealer reaches only the band and the split.
    s.keys({"Down"});
    // One Down goes from row 6 to row 13, past the five parameters between them.
    ASSERT_TRUE(s.wait_row(
        24, " Automatic offset above RX applied to TX frequency      -99.9 .. +99.9MHz"));
    EXPECT_TRUE(s.cells(13)[8].reverse);
    s.keys({"Up"});
    ASSERT_TRUE(s.wait_row(24, band_comment));

    s.keys({"Space"});
    ASSERT_TRUE(s.wait_text("CHANGE FREQUENCY BAND?"));
    EXPECT_TRUE(s.wait_text("FREQUENCIES WILL BE INVALID"));
    s.keys({"n"});
    ASSERT_TRUE(s.wait_gone("CHANGE FREQUENCY BAND?"));
    EXPECT_EQ(form(s)[1], "║ FREQ BAND      VHF           ║");

    s.keys({"Space"});
    ASSERT_TRUE(s.wait_text("CHANGE FREQUENCY BAND?"));
    s.keys({"y"});
    ASSERT_TRUE(s.wait_gone("CHANGE FREQUENCY BAND?"));
    // The new band brings its own channel step, IF, reference oscillator and split, while the
    // prescalar and local offset are the same for both. Comparing the whole form catches a value
    // left over from VHF.
    EXPECT_EQ(form(s), (std::vector<std::string>{
                           "╔════[HARDWARE PARAMETERS]═════╗",
                           "║ FREQ BAND      UHF           ║",
                           "║ PRESCALAR      1/64          ║",
                           "║ CHAN STEP      10.0,12.5KHZ  ║",
                           "║ IF             45.1MHz       ║",
                           "║ LOCAL OFFSET   LOWER         ║",
                           "║ REF OSC        INT           ║",
                           "║                              ║",
                           "║ DEFAULT SPLIT    5.0MHZ      ║",
                           "╚══════════════════════════════╝",
                       }));

    s.keys({"D"});
    s.type("-150");
    s.keys({"Enter"});
    // A value past the limit is held at it, not refused: -150 becomes -99.9.
    ASSERT_TRUE(s.wait_until(
        [](const auto& rows) {
            return columns(rows[13], 5, 32) == "║ DEFAULT SPLIT  -99.9MHZ      ║";
        },
        "the split held at -99.9"));

    s.keys({"Escape"});
    ASSERT_TRUE(s.wait_gone("[HARDWARE PARAMETERS]"));
    ASSERT_TRUE(
        s.wait_row(4, " FILE        noname.ch       SPACING    10.0,12.5KHZ    PRIVILEGE  DEALER"));
    EXPECT_EQ(s.row(5), "                             IF         45.1MHZ");
    EXPECT_EQ(s.row(6), " FREQ BAND   UHF             PRESCALAR  1/64            COM PORT   COM1");
    EXPECT_EQ(s.row(7), " FREQ RANGE  400 - 512MHZ    REF OSC    INT             PRINTER    LPT1");
    // CH-1 went from 134 to 450 MHz on both sides: neither the 5.0 MHz split that came with the
    // band nor the -99.9 typed later shows in its transmit frequency.
    EXPECT_EQ(s.row(13), "        CH-1    450.00000     off    off      450.00000     off    off");
    EXPECT_EQ(s.row(14), "        CH-2    ---.-----    -----   ---      ---.-----    -----   ---");
}

TEST(HardwareForm, ManufacturerTogglesAndTypesEveryParameter) {
    Launch manufacturer;
    manufacturer.args = {"-m"};
    Session s(manufacturer);
    ASSERT_TRUE(s.wait_text("PRESS ANY KEY"));
    s.keys({"Enter"});
    // The privilege must be on the screen before the form is opened, as it decides which fields
    // the cursor can reach there.
    ASSERT_TRUE(s.wait_text("MANUFACTURER"));
    s.keys({"M-e"});
    ASSERT_TRUE(s.wait_row(24, "  Computer setting"));
    s.keys({"h"});
    ASSERT_TRUE(s.wait_text("[HARDWARE PARAMETERS]"));

    s.keys({"Down", "Space"});
    ASSERT_TRUE(s.wait_until(
        [](const auto& rows) {
            return columns(rows[7], 5, 32) == "║ PRESCALAR      1/128         ║";
        },
        "PRESCALAR 1/128"));
    s.keys({"Down", "Space"});
    ASSERT_TRUE(s.wait_until(
        [](const auto& rows) {
            return columns(rows[8], 5, 32) == "║ CHAN STEP      10.0,12.5KHZ  ║";
        },
        "CHAN STEP 10.0,12.5KHZ"));
    s.keys({"I"});
    s.type("10.7");
    s.keys({"Enter"});
    ASSERT_TRUE(s.wait_until(
        [](const auto& rows) {
            return columns(rows[9], 5, 32) == "║ IF             10.7MHz       ║";
        },
        "IF 10.7MHz"));
    s.keys({"Down", "Space", "Down", "Space"});
    // Four keys go in one batch. REF OSC changes last, so once it reads INT the local offset has
    // been toggled too and can be checked without a wait.
    ASSERT_TRUE(s.wait_until(
        [](const auto& rows) {
            return columns(rows[11], 5, 32) == "║ REF OSC        INT           ║";
        },
        "REF OSC INT"));
    EXPECT_EQ(columns(s.row(10), 5, 32), "║ LOCAL OFFSET   UPPER         ║");

    s.keys({"Escape"});
    ASSERT_TRUE(s.wait_gone("[HARDWARE PARAMETERS]"));
    ASSERT_TRUE(s.wait_row(
        4, " FILE        noname.ch       SPACING    10.0,12.5KHZ    PRIVILEGE  MANUFACTURER"));
    EXPECT_EQ(s.row(5), "                             IF         10.7MHZ");
    // The band still reads VHF though the step, prescalar, IF and oscillator differ from its
    // defaults: they were set one by one, without a band change.
    EXPECT_EQ(s.row(6), " FREQ BAND   VHF             PRESCALAR  1/128           COM PORT   COM1");
    EXPECT_EQ(s.row(7), " FREQ RANGE  134 - 174MHZ    REF OSC    INT             PRINTER    LPT1");
}

} // namespace
} // namespace e2e
