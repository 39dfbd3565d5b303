// Start-up: the command line, the usage box, the start-up file, the header
// and the working directory at exit.
#include "app/program_test.h"

#include "app/program.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/settings.h"
#include "support/file_bytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using test::row_of;

// The tests script a session before it happens: looks and keys are queued in the order the program
// will reach them, and run() then plays them. An expectation queued out of order meets the wrong
// screen.
class Program : public test::ProgramTest {
  protected:
    // The usage box's first text line is row 7 from column 14.
    // The usage box's first text line is row 7 from column 14; with a
    // message, the usage text follows after an empty line.
    void expect_usage_box(const char* message) {
        const std::string usage_line(usage_text, 48);
        // The text is captured by value because the check runs later, inside run(), when this
        // function has returned. The message is captured as a bare pointer, so callers must pass
        // text that lives that long, such as a literal.
        screen.look([this, message, usage_line] {
            const std::string first = message ? message : usage_line;
            EXPECT_EQ(screen.text(7, 14, int(first.size())), first);
            if (message) {
                EXPECT_EQ(screen.text(9, 14, 48), usage_line);
            }
        });
        // Queued after the look, so the box is still up when it is checked; the key then closes it
        // and start-up goes on.
        screen.type("x");
    }
    void expect_header_ports(std::string privilege_text, std::string com, std::string printer) {
        // Padding to the full field, columns 67 to 79, makes the comparison also catch remains of
        // a longer text behind a shorter one.
        privilege_text.resize(13, ' ');
        screen.look([=, this] {
            EXPECT_EQ(screen.text(4, 67, 13), privilege_text);
            EXPECT_EQ(screen.text(6, 67, 4), com);
            EXPECT_EQ(screen.text(7, 67, 4), printer);
        });
    }
};

TEST_F(Program, WithoutArgumentsStartsAsDealerOnTheFirstPortsWithNoname) {
    expect_missing_file("noname.ch");
    screen.look([this] {
        EXPECT_EQ(screen.row_text(2), row_of({{25, "TAVO for RQ-540  --  V 2.12"}}));
        EXPECT_EQ(screen.row_text(3), row_of({}));
        EXPECT_EQ(screen.row_text(4), row_of({{1, "FILE"},
                                              {13, "noname.ch"},
                                              {29, "SPACING"},
                                              {40, "5.0,6.25KHZ"},
                                              {56, "PRIVILEGE"},
                                              {67, "DEALER"}}));
        EXPECT_EQ(screen.row_text(5), row_of({{29, "IF"}, {40, "21.4MHZ"}}));
        EXPECT_EQ(screen.row_text(6), row_of({{1, "FREQ BAND"},
                                              {13, "VHF"},
                                              {29, "PRESCALAR"},
                                              {40, "1/64"},
                                              {56, "COM PORT"},
                                              {67, "COM1"}}));
        EXPECT_EQ(screen.row_text(7), row_of({{1, "FREQ RANGE"},
                                              {13, "134 - 174MHZ"},
                                              {29, "REF OSC"},
                                              {40, "EXT"},
                                              {56, "PRINTER"},
                                              {67, "LPT1"}}));
        EXPECT_EQ(test::header_colour_faults(screen), "");
        // The seconds are left out of the comparison.
        EXPECT_EQ(screen.text(0, 68, 6), "12:00:"); // the clock
        EXPECT_EQ(screen.row_text(24),
                  row_of({{4, "F3 for DCS Compliment"}, {30, "F10 for Menus"}}));
    });
    quit();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(screen.bursts(), 0);
}

// --screen-reader and TAVO_SCREEN_READER=1 are taken without a usage box.
TEST_F(Program, ScreenReaderFromTheOptionOrTheEnvironment) {
    // "0" counts as off, and an empty variable does not cancel the option.
    const struct {
        const char* env; // nullptr: unset
        std::vector<std::string> args;
        bool reader;
    } cases[] = {{nullptr, {}, false},
                 {nullptr, {"--screen-reader"}, true},
                 {"1", {}, true},
                 {"0", {}, false},
                 {"", {"-m", "--screen-reader"}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.env ? c.env : "unset") << " " << c.args.size());
        // Tests the pointer, not the text: an empty string is still set in the environment, which
        // is a different case from unset.
        if (c.env)
            setenv("TAVO_SCREEN_READER", c.env, 1);
        else
            unsetenv("TAVO_SCREEN_READER");
        expect_missing_file("noname.ch");
        screen.look([this, &c] { EXPECT_EQ(screen.screen_reader(), c.reader); });
        quit();
        EXPECT_EQ(run(c.args), 0);
        // The screen outlives the loop's rounds, so a reader left on would reach the next case,
        // such as "0", which expects it off.
        screen.set_screen_reader(false);
    }
    unsetenv("TAVO_SCREEN_READER");
}

TEST_F(Program, OptionsTakeEffectOrShowTheirMessage) {
    // The leading blanks are part of what is compared, as the check reads from the box's first
    // text column.
    const char* bad_com = "            ***   BAD COM PORT   ***";
    const char* bad_lpt = "         ***   BAD PRINTER PORT   ***";
    const char* bad_opt = "            ***   BAD OPTION   ***";
    // Options start with '-' or '/' in either letter case, and a later one overrides an earlier
    // one: /C2 then -c1 ends on COM1. Only the digit after the letter counts, so -c2x is COM2. A
    // bad port shows its message, then the program starts on the first port.
    const struct {
        std::vector<std::string> args;
        const char* message; // first line of the usage box; null for none
        bool usage_only;     // the usage text without a message
        const char* privilege;
        const char* com;
        const char* printer;
        int video_mode = 3; // the 80 x 25 colour text mode unless asked for another
    } cases[] = {
        {{"-c3"}, bad_com, false, "DEALER", "COM1", "LPT1"},
        {{"-c0"}, bad_com, false, "DEALER", "COM1", "LPT1"},
        {{"-c"}, bad_com, false, "DEALER", "COM1", "LPT1"},
        {{"-c2x"}, nullptr, false, "DEALER", "COM2", "LPT1"},
        {{"/C2", "-c1"}, nullptr, false, "DEALER", "COM1", "LPT1"},
        {{"-l2", "-m"}, nullptr, false, "MANUFACTURER", "COM1", "LPT2"},
        {{"/l3"}, bad_lpt, false, "DEALER", "COM1", "LPT1"},
        {{"-a"}, bad_opt, false, "DEALER", "COM1", "LPT1"},
        {{"-"}, bad_opt, false, "DEALER", "COM1", "LPT1"},
        {{"-v0"}, nullptr, false, "DEALER", "COM1", "LPT1"},
        {{"-v13"}, nullptr, false, "DEALER", "COM1", "LPT1"},
        {{"-v7"}, nullptr, false, "DEALER", "COM1", "LPT1", 7},
        {{"-v2"}, nullptr, false, "DEALER", "COM1", "LPT1", 2},
        {{"-help"}, nullptr, true, "DEALER", "COM1", "LPT1"},
        {{"/?"}, nullptr, true, "DEALER", "COM1", "LPT1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        // The usage box comes before the missing-file report, so it has to be queued first.
        if (c.message || c.usage_only) expect_usage_box(c.message);
        expect_missing_file("noname.ch");
        expect_header_ports(c.privilege, c.com, c.printer);
        quit();
        // Each run has to begin from the defaults again: the /l3 case expects DEALER and LPT1
        // right after a case that chose MANUFACTURER and LPT2.
        EXPECT_EQ(run(c.args), 0);
        // A message comes with two bursts; the usage text shown on request comes with none.
        EXPECT_EQ(screen.bursts(), c.message ? 2 : 0);
        // -v0 and -v13 bring no message, yet the mode stays 3; -v7 and -v2 do change it.
        EXPECT_EQ(platform::console().video_mode(), c.video_mode);
        // The console keeps its mode between runs; without this, -help after -v2 would find mode 2
        // instead of 3.
        platform::console().set_video_mode(3);
        // Bursts add up across runs, so a second bad option would otherwise count 4.
        screen.reset_counts();
    }
}

TEST_F(Program, FirstDataFileLoadsAndASecondIsReportedOnce) {
    write_uhf_file("one.ch", 5.0);
    expect_usage_box("  ***  MORE THAN ONE DATA FILE SPECIFIED  ***");
    screen.look([this] {
        EXPECT_EQ(screen.text(4, 13, 14), "one.ch        ");
        EXPECT_EQ(screen.text(6, 13, 3), "UHF");
        EXPECT_EQ(screen.text(13, 16, 9), "451.00000");
    });
    quit();
    // "one" is completed to one.ch. No missing-file report is queued for the other two names, and
    // two surplus names still give one box with two bursts.
    EXPECT_EQ(run({"one", "two", "three"}), 0);
    EXPECT_EQ(screen.bursts(), 2);
}

// A CSV named on the command line is taken as OPEN takes it; a file longer
// than a data file is not loaded.
TEST_F(Program, AStartUpCsvIsTakenAndALongFileIsNot) {
    test::spit("plan.csv", "Location,Frequency\n0,146.01\n1,451.0\n");
    screen.look(
        [this] { EXPECT_EQ(screen.text(9, 22, 41), "THE CSV'S CHANNELS ARE UHF, THE DATA VHF."); });
    screen.type("y");
    screen.look([this] {
        EXPECT_EQ(screen.text(9, 16, 28), "1 CHANNEL READ FROM plan.csv");
        EXPECT_EQ(screen.text(10, 16, 22), "LINE 2: LOCATION 0 LEF");
    });
    dismiss();
    screen.look([this] {
        EXPECT_EQ(screen.text(4, 13, 14), "plan.ch       ");
        EXPECT_EQ(screen.text(6, 13, 3), "UHF");
        EXPECT_EQ(screen.text(13, 16, 9), "451.00000");
    });
    quit();
    screen.type("y"); // quit without saving
    EXPECT_EQ(run({"plan.csv"}), 0);
    // Channels taken from a CSV count as an edit although nothing was typed into the data, which
    // is why quitting needed one more key.
    EXPECT_EQ(doc.data_edited, 1);

    test::spit("notes.txt", std::string(612, 'x'));
    screen.look([this] {
        EXPECT_EQ(screen.text(9, 22, 25), "PROBLEM READING FROM FILE");
        EXPECT_EQ(screen.row_text(24),
                  row_of({{2, "NOT A DATA FILE: 612 BYTES, A DATA FILE HAS 78"}}));
    });
    dismiss();
    screen.look([this] { EXPECT_EQ(screen.text(4, 13, 14), "noname.ch     "); });
    quit();
    EXPECT_EQ(run({"notes.txt"}), 0);
    // The low end of the VHF range, as in fresh data: neither the file's bytes nor the 451.0 from
    // the run before is in the channel.
    EXPECT_EQ(doc.globals.chan[0].rx_freq, 134.0);
}

// An absolute path begins with '/', which also introduces options such as /C2. In the header a
// long name keeps its first 8 and last 5 characters: dealer1-customer.ch becomes "dealer1-", "~"
// and "er.ch", exactly the 14 cells of the field.
TEST_F(Program, AnAbsolutePathIsADataFileNotAnOptionAndTheHeaderShowsItsOwnName) {
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"one.ch", "one.ch        "},
        {"dealer1-customer.ch", "dealer1-~er.ch"},
        {"firebrigade_radio02.ch", "firebrig~02.ch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_uhf_file(c.name, 5.0);
        // The whole path must stay within the 79 characters the next test finds to be the limit,
        // so these cases need a fairly short working directory.
        const std::string path = std::filesystem::current_path().string() + "/" + c.name;
        screen.look([this, &c] {
            EXPECT_EQ(screen.text(4, 13, 14), c.shown);
            EXPECT_EQ(screen.text(6, 13, 3), "UHF");
            EXPECT_EQ(screen.text(13, 16, 9), "451.00000");
        });
        quit();
        EXPECT_EQ(run({path}), 0);
        EXPECT_EQ(std::string(doc.curr_file), path);
        EXPECT_EQ(screen.bursts(), 0);
    }
}

// The limit applies to the name after ".ch" has been added, so the longest name without an
// extension is 76 characters.
TEST_F(Program, DataFileNamesThatDoNotFitAreRefused) {
    const struct {
        std::string arg;
        bool refused;
    } cases[] = {
        {std::string(76, 'a'), false},          // with ".ch", 79 characters
        {std::string(77, 'a'), true},           // with ".ch", 80
        {std::string(75, 'b') + ".dat", false}, // 79, kept as given
        {std::string(76, 'b') + ".dat", true},  // 80
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg.size());
        const bool dotted = c.arg.find('.') != std::string::npos;
        // Follows the program's rule: ".ch" is added only to a name without a dot, and a refused
        // name leaves the program on noname.ch.
        const std::string loaded = c.refused ? "noname.ch" : c.arg + (dotted ? "" : ".ch");
        if (c.refused) {
            expect_usage_box("      ***   DATA FILE NAME TOO LONG   ***");
            expect_missing_file(loaded);
        } else {
            write_uhf_file(loaded, 5.0);
        }
        screen.look([this, loaded] {
            // A name longer than its field shows its head, '~' and its last
            // five characters; SPACING stays.
            std::string shown = loaded.size() > 14
                                    ? loaded.substr(0, 8) + "~" + loaded.substr(loaded.size() - 5)
                                    : loaded;
            shown.resize(14, ' ');
            EXPECT_EQ(screen.text(4, 13, 14), shown);
            // The name field ends at column 26. Two blanks and then SPACING from column 29 show
            // that a long name did not run over into its neighbour.
            EXPECT_EQ(screen.text(4, 27, 9), "  SPACING");
        });
        quit();
        EXPECT_EQ(run({c.arg}), 0);
        EXPECT_EQ(std::string(doc.curr_file), loaded);
        EXPECT_EQ(screen.bursts(), c.refused ? 2 : 0);
        screen.reset_counts();
    }
}

TEST_F(Program, ExitRestoresTheStartDirectory) {
    namespace fs = std::filesystem;
    fs::create_directories("start/elsewhere");
    fs::current_path("start");
    const fs::path start = fs::current_path();
    // The program is started from this new directory, so the help file has to be there too.
    write_help_file();
    expect_missing_file("noname.ch");
    // Changes the directory in the middle of the session, so the final check can pass only if the
    // exit changes it back.
    screen.look([] { fs::current_path("elsewhere"); });
    quit();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(fs::current_path(), start);
}

TEST_F(Program, ExitFailsWhenTheStartDirectoryIsGone) {
    namespace fs = std::filesystem;
    fs::create_directories("start");
    fs::current_path("start");
    write_help_file();
    expect_missing_file("noname.ch");
    screen.look([this] {
        // Steps out of the directory before deleting it, so the process is not left standing in a
        // removed one when the program tries to return.
        fs::current_path(dir.path());
        fs::remove_all("start");
    });
    quit();
    EXPECT_EQ(run(), -1);
}

} // namespace
