/*
 * Prints the channel report through printout with the two printer settings pointed at files, or at
 * shell commands, and compares the bytes that arrive. The fixture empties the channels, puts known
 * contents in both files and notes the screen, so that a test can tell which printer was used and
 * whether the screen came back. Answers and dialog keys are queued before printout is called,
 * since it does not return until it has them. For device errors a wrapper records the call and
 * passes it on to the program's own dialog.
 */
#include "screens/print/prnt.h"

#include "screens/files/device_error_dialog.h"
#include "model/channel_records.h"
#include "model/channels.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/settings.h"
#include "platform/dos.h"
#include "platform/keys.h"
#include "support/toolkit.h"
#include "tui/criterr.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace {

using test::channel;

// Lines of paper as the printer receives them: each one ends in CR LF.
std::string paper(std::initializer_list<std::string> lines) {
    std::string bytes;
    for (const auto& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

const std::string stars = "     " + std::string(59, '*');
// The last character is a plain hyphen, not a line cell, so the rule is 12 spaces, 52 cells and
// one more character: 65 columns.
const std::string rule = std::string(12, ' ') + std::string(52, '\xC4') + "-";
const std::string dashes = "---.-----   -----   ---      ---.-----    -----   ---";

// Everything above the channel lines, for RADIO1.CH and the VHF defaults.
const std::string head = paper({
    "",
    "",
    "",
    stars,
    "     ******       Ostrel RQ-540 Portable Transceiver      ******",
    stars,
    "",
    "                                                   File Name: RADIO1.CH   ",
    "",
    "",
    "",
    "",
    "Hardware Environments",
    "",
    "     Band                     :  VHF (134.0 .. 174.0MHz)",
    "     Ref Osc                  :  EXT",
    "     First IF                 :  21.4MHz (LOWER side)",
    "     Prescalar                :  1/64 ",
    "     Channel Spacing          :  5.0,6.25KHZ ",
    "",
    "",
    "",
    "",
    "Channel Data",
    "",
    "                         Decoders                      Encoders",
    "             Rx Freq.   CTCSS   DCS       Tx Freq.    CTCSS   DCS",
    rule,
    "",
});
// A form feed on a line of its own: the bytes 0C 0D 0A end the report.
const std::string page_end = paper({"\f"});

// A file that cannot be opened reads as an empty string, so an empty result does not tell a
// missing file from one with no bytes.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The stream is a temporary, closed at the end of the statement, so
// the bytes are there for the next reader.
void write_all(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// What the device-error dialog was called with, and whether the print-out's
// notice was up at that moment.
struct DialogCall {
    int drive, code;
    bool notice_shown;
};
// These two are globals because the dialog hook is a plain function and cannot reach the fixture;
// the constructor sets them afresh for each test.
std::vector<DialogCall> dialog_calls;
platform::HeadlessConsole* shown = nullptr;

// The call is recorded before it is passed on, because the dialog draws on the same screen and
// uses up queued keys. `shown` is dereferenced unchecked, so the hook may run only while a
// PrintOut fixture is alive.
int watched_dialog(int drive, int ax, int code, const char* reason) {
    dialog_calls.push_back({drive, code, shown->text(9, 27, 24) == "PRINTING ... PLEASE WAIT"});
    return crit_err_handler(drive, ax, code, reason);
}

class PrintOut : public test::ToolkitTest {
  public:
    PrintOut() {
        const signed char warning[6] = {2, 0x4F, 0x4E, 0x47, 0x4E, 0};
        std::memcpy(settings.warning_atr, warning, sizeof warning);
        std::strcpy(doc.curr_file, "RADIO1.CH");
        // Channels start out of use and print as dashes until a test fills them in.
        for (auto& ch : doc.globals.chan)
            ch.in_use = 0;
        crit_err_flag = 0;
        use_printers(dir.file("lpt1.prn"), dir.file("lpt2.prn"));
        write_all(lpt1, "old");
        write_all(lpt2, "old");
        // The rows are noted before anything is printed; a test that draws on the screen itself
        // has to renew its entry in `before`.
        for (int r = 0; r < platform::screen_rows; ++r)
            before.push_back(screen().row_text(r));
        dialog_calls.clear();
        shown = &screen();
    }
    ~PrintOut() override {
        // Injected failures and the environment are not part of the fixture, and would carry over
        // into the next test.
        platform::clear_injected_failures();
        unsetenv("TAVO_LPT1");
        unsetenv("TAVO_LPT2");
        shown = nullptr;
    }

    // Can be called again to move the printers. The parameters are references, so passing lpt1 as
    // `second` would give both printers the first path; passing lpt2 there keeps it as it is.
    void use_printers(const std::string& first, const std::string& second) {
        lpt1 = first;
        lpt2 = second;
        setenv("TAVO_LPT1", lpt1.c_str(), 1);
        setenv("TAVO_LPT2", lpt2.c_str(), 1);
    }
    // Answers the question with `answer`, then `dialog_keys` to any
    // device-error dialog, and prints.
    void print(uint16_t answer, const std::string& dialog_keys = "") {
        // The answer comes first because the question is asked before the printer is touched. The
        // empty script at the end shows that each queued key was wanted.
        screen().key(answer);
        screen().type(dialog_keys);
        printout(doc, settings);
        EXPECT_TRUE(screen().script_empty());
    }
    void expect_screen_restored() {
        for (int r = 0; r < platform::screen_rows; ++r)
            EXPECT_EQ(screen().row_text(r), before[size_t(r)]) << "row " << r;
    }

    Document doc;
    Settings settings;
    test::TempDir dir;
    std::string lpt1, lpt2;
    std::vector<std::string> before;
};

TEST_F(PrintOut, ReportBytesForAKnownChannelSet) {
    // The last two arguments are places in the tone tables, receive then transmit, counted from 1:
    // in CTCSS 1 prints as 67.0 and 38 as 250.3, in DCS 1 as 023, 2 as 025 and 104 as 754. chan[1]
    // stays out of use, so CH-2 prints dashes between full lines.
    doc.globals.chan[0] = channel(146.52, 146.52, tone_ctcss, 1, 1);
    doc.globals.chan[2] = channel(440.0, 445.0, tone_dcs, 1, 1);
    doc.globals.chan[3] = channel(150.0125, 155.5, tone_none, 0, 0);
    doc.globals.chan[4] = channel(162.55, 157.1, tone_ctcss, 1, 38);
    doc.globals.chan[4].tx_inhibit = 1; // the transmit frequency is printed all the same
    doc.globals.chan[5] = channel(173.9975, 134.0, tone_dcs, 2, 104);

    print(key::enter);

    EXPECT_EQ(read_all(lpt1),
              head +
                  paper({
                      "    CH-1    146.52000    67.0   off      146.52000     67.0   off",
                      "",
                      "    CH-2    " + dashes,
                      "",
                      "    CH-3    440.00000    off    023      445.00000     off    023",
                      "",
                      "    CH-4    150.01250    off    off      155.50000     off    off",
                      "",
                      "    CH-5    162.55000    67.0   off      157.10000    250.3   off",
                      "",
                      "    CH-6    173.99750    off    025      134.00000     off    754",
                      "",
                  }) +
                  page_end);
    EXPECT_EQ(read_all(lpt2), "old");
    expect_screen_restored();
}

TEST_F(PrintOut, SixEmptyChannelsGiveSixDashLinesOnAFullPage) {
    print(key::enter);

    std::string channels;
    for (int i = 1; i <= 6; ++i)
        channels += paper({"    CH-" + std::to_string(i) + "    " + dashes, ""});
    EXPECT_EQ(read_all(lpt1), head + channels + page_end);
}

TEST_F(PrintOut, HardwareLinesFollowEachParameter) {
    // Between them the two rows give each of the five switches both its values. Shorter texts are
    // padded, so 1/64 has a trailing space to match 1/128.
    const struct {
        int16_t band, ref_osc, injection, prescaler, spacing;
        double if_freq;
        std::vector<std::string> lines;
    } cases[] = {
        {1,
         0,
         1,
         0,
         1,
         45.1,
         {"     Band                     :  UHF (400.0 .. 512.0MHz)",
          "     Ref Osc                  :  EXT",
          "     First IF                 :  45.1MHz (UPPER side)",
          "     Prescalar                :  1/64 ",
          "     Channel Spacing          :  10.0,12.5KHZ"}},
        {0,
         1,
         0,
         1,
         0,
         10.7,
         {"     Band                     :  VHF (134.0 .. 174.0MHz)",
          "     Ref Osc                  :  INT",
          "     First IF                 :  10.7MHz (LOWER side)",
          "     Prescalar                :  1/128",
          "     Channel Spacing          :  5.0,6.25KHZ "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines[0]);
        doc.hardware.band = c.band;
        doc.hardware.ref_osc = c.ref_osc;
        doc.hardware.injection = c.injection;
        doc.hardware.prescaler = c.prescaler;
        doc.hardware.spacing = c.spacing;
        doc.hardware.if_freq = c.if_freq;
        print(key::enter);
        std::string block;
        for (const auto& line : c.lines)
            block += line + "\r\n";
        EXPECT_NE(read_all(lpt1).find("Hardware Environments\r\n\r\n" + block +
                                      "\r\n\r\n\r\n\r\n"
                                      "Channel Data\r\n"),
                  std::string::npos);
    }
}

TEST_F(PrintOut, FileNameIsPaddedToTwelveAndNeverCut) {
    // A.CH gets eight spaces to reach twelve; the 23-character name runs past the field. The CR LF
    // in the pattern fixes where the line ends.
    const struct {
        const char* name;
        const char* line;
    } cases[] = {
        {"A.CH", "File Name: A.CH        \r\n"},
        {"CUSTOMER-NORTH-DEPOT.CH", "File Name: CUSTOMER-NORTH-DEPOT.CH\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::strcpy(doc.curr_file, c.name);
        print(key::enter);
        EXPECT_NE(read_all(lpt1).find(std::string(51, ' ') + c.line), std::string::npos);
    }
}

TEST_F(PrintOut, AnyNonZeroPortSelectsTheSecondPrinter) {
    for (int16_t port : {0, 1, 2, -1}) {
        SCOPED_TRACE(port);
        // Both files are reset on each pass, or the report of the pass before would be taken for
        // this one's.
        write_all(lpt1, "old");
        write_all(lpt2, "old");
        settings.lpt = port;
        print(key::enter);
        const std::string& used = port == 0 ? lpt1 : lpt2;
        const std::string& unused = port == 0 ? lpt2 : lpt1;
        EXPECT_EQ(read_all(used).substr(0, head.size()), head);
        EXPECT_EQ(read_all(unused), "old");
    }
}

TEST_F(PrintOut, NoToTheQuestionLeavesThePrinterAlone) {
    print(platform::key_for_char('n'));
    EXPECT_EQ(read_all(lpt1), "old");
    expect_screen_restored();
}

// The dialog is the program's own, watched on its way in.
class PrintOutWithDialog : public PrintOut {
  public:
    PrintOutWithDialog() : hook(watched_dialog) {}
    // hook.previous() is called before PrintOut's destructor clears `shown`, which the hook reads.
    ~PrintOutWithDialog() override { hook.previous(); }
    zCEHandler hook;
};

TEST_F(PrintOutWithDialog, MissingPrinterShowsTheDialogAndCancelPrintsNothing) {
    use_printers(dir.file("no-such-printer"), lpt2);
    // r retries and finds the printer still missing; C then cancels. No further key is queued, so
    // nothing more may be asked after the cancel.
    print(key::enter, "rC");

    ASSERT_EQ(dialog_calls.size(), 2u); // retried once, then cancelled
    for (const auto& call : dialog_calls) {
        EXPECT_EQ(call.drive, 0);
        EXPECT_EQ(call.code, platform::dos_not_ready);
        EXPECT_TRUE(call.notice_shown);
    }
    EXPECT_EQ(crit_err_flag, 0);
    EXPECT_EQ(read_all(lpt1), "");
    EXPECT_EQ(read_all(lpt2), "old");
    expect_screen_restored();
}

// The cause goes on the message line while the box, as ever, says NOT READY;
// the line's own message comes back with the screen.
TEST_F(PrintOutWithDialog, MissingPrinterSaysWhyOnTheMessageLineBesideTheBox) {
    const signed char message[6] = {2, 0x1E, 0x1F, 0, 0, 0};
    std::memcpy(settings.msg_atr, message, sizeof message);
    // These globals get pointers into this fixture's settings, which end with the test, so the old
    // values are kept and put back before the first assertion that could leave early.
    const signed char* const box_colours = crit_err_atr;
    const signed char* const line_colours = crit_err_msg_atr;
    crit_err_atr = settings.warning_atr;
    crit_err_msg_atr = settings.msg_atr;
    platform::Console& con = platform::console();
    con.set_attr(0x70);
    con.set_write_pos(platform::screen_rows - 1, 0);
    for (const char c : std::string("  F1 HELP"))
        con.write_char(uint8_t(c));
    // The text just written is newer than the constructor's snapshot, so this row is noted again;
    // otherwise the restored line would count as a difference.
    before[size_t(platform::screen_rows - 1)] = screen().row_text(platform::screen_rows - 1);
    const uint8_t line_attr = screen().attr_at(platform::screen_rows - 1, 0);

    const std::string missing = dir.file("no-such-printer");
    use_printers(missing, lpt2);
    screen().key(key::enter);
    std::string box_row, reason_row;
    uint8_t reason_attr = 0;
    // The rows are copied while the box is up and compared after printout returns, when the screen
    // has been put back.
    screen().look([&] {
        box_row = screen().row_text(9);
        reason_row = screen().row_text(platform::screen_rows - 1);
        reason_attr = screen().attr_at(platform::screen_rows - 1, 2);
    });
    screen().type("c");
    printout(doc, settings);
    EXPECT_TRUE(screen().script_empty());
    crit_err_atr = box_colours;
    crit_err_msg_atr = line_colours;

    ASSERT_EQ(dialog_calls.size(), 1u);
    EXPECT_EQ(box_row.substr(26, 27),
              "\xBA" + std::string(8, ' ') + "NOT READY" + std::string(8, ' ') + "\xBA");
    const std::string why = "  " + missing + ": no such device";
    EXPECT_EQ(reason_row, why + std::string(80 - why.size(), ' '));
    EXPECT_EQ(reason_attr, 0x1E);
    expect_screen_restored();
    EXPECT_EQ(screen().attr_at(platform::screen_rows - 1, 0), line_attr);
}

TEST_F(PrintOutWithDialog, DeviceErrorsRetriedOrCancelled) {
    const struct {
        platform::FileOp op;
        int err, code;
        const char* keys;
        bool printed;
    } cases[] = {
        {platform::FileOp::open, EIO, platform::dos_not_ready, "r", true},
        {platform::FileOp::write, ENOSPC, platform::dos_out_of_paper, "R", true},
        {platform::FileOp::write, ENOSPC, platform::dos_out_of_paper, "c", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        dialog_calls.clear();
        write_all(lpt1, "old");
        // The failure strikes once: after a retry the report goes out, and a single dialog call is
        // expected.
        platform::inject_failure(c.op, c.err, 1, "lpt1");
        screen().key(key::enter);
        screen().type(c.keys);
        bool told = false;
        if (!c.printed) {
            // The report did not get through: the user is told before the screen comes back.
            screen().look([&] {
                told = screen().row_text(9).find("PRINT-OUT NOT COMPLETED") != std::string::npos;
            });
            screen().key(key::esc);
        }
        printout(doc, settings);
        EXPECT_TRUE(screen().script_empty());
        EXPECT_EQ(told, !c.printed);

        ASSERT_EQ(dialog_calls.size(), 1u);
        EXPECT_EQ(dialog_calls[0].code, c.code);
        EXPECT_EQ(crit_err_flag, 0);
        const std::string report = read_all(lpt1);
        // A cancelled write leaves the file empty, not holding its earlier contents: those were
        // gone by the time the write failed.
        if (c.printed)
            EXPECT_EQ(report.substr(0, head.size()), head);
        else
            EXPECT_EQ(report, "");
        expect_screen_restored();
    }
}

// A print command that fails, or ends before it has read the whole report
// (which fits in the pipe, so every write went through), leaves the report
// not printed, and the message line says why; the screen comes back.
TEST_F(PrintOut, ACommandThatFailsOrStopsShortSaysWhyOnTheMessageLine) {
    // This command reads everything before it fails, so the exit status is the one sign of
    // trouble; dd below stops after ten bytes, having read too little.
    std::ofstream("lp3") << "#!/bin/sh\ncat >/dev/null\nexit 3\n";
    std::filesystem::permissions("lp3", std::filesystem::perms::owner_all);
    // The leading bar makes the setting a command instead of a path.
    const struct {
        const char* setting;
        const char* reason;
    } cases[] = {
        {"|./lp3", "./lp3: exited with status 3"},
        {"|dd bs=1 count=10 status=none", "dd: stopped reading"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        setenv("TAVO_LPT1", c.setting, 1);
        std::string box_row, reason_row;
        screen().key(key::enter);
        screen().look([&] {
            box_row = screen().row_text(9);
            reason_row = screen().row_text(platform::screen_rows - 1);
        });
        screen().key(key::esc);
        printout(doc, settings);
        EXPECT_TRUE(screen().script_empty());
        EXPECT_NE(box_row.find("PRINT-OUT NOT COMPLETED"), std::string::npos);
        const std::string why = std::string("  ") + c.reason;
        EXPECT_EQ(reason_row, why + std::string(80 - why.size(), ' '));
        expect_screen_restored();
    }
}

// A device error cancelled earlier elsewhere is not this print-out's: the
// report is printed.
TEST_F(PrintOut, ErrorCancelledEarlierDoesNotStopThePrint) {
    crit_err_flag = platform::dos_not_ready;
    print(key::enter);
    EXPECT_EQ(read_all(lpt1).substr(0, head.size()), head);
    EXPECT_EQ(crit_err_flag, 0);
}

} // namespace
