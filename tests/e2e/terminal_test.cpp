// The terminal around the program: too small, resized, larger than the
// screen, and without a UTF-8 locale.
#include "e2e/session.h"

#include <cstdlib>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace e2e {
namespace {

// Row 24 while the first item of the first menu is selected; waiting for it tells that F10 has
// opened the menu.
const std::string menu_files = "  Load screen data from disk";

// Sets the size and leaves the other launch settings at their defaults.
Launch sized(int cols, int rows) {
    Launch l;
    l.cols = cols;
    l.rows = rows;
    return l;
}

// The wording depends on the width: the long message takes 74 columns, so at 60 the program has to
// fall back on the 36-column one.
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

// 80 x 24 is wide enough and just one row short, so the height alone must bring up the message.
const std::string size_line =
    "TAVO needs a terminal of at least 80 x 25 characters (this one is 80 x 24)";
const std::string how_to_leave = "resize to 80 x 25 or more, or press Ctrl-C or q to quit";

// The two lines shrink with the window. At 80 columns the 55-column hint fits; at 40 both lines
// change to forms of 36 columns; with a single row of 12 there is no second line, so row 0 has to
// carry the way out by itself.
TEST(Terminal, TooSmallSaysHowToLeaveInWhatRoomThereIs) {
    Session s(sized(80, 24));
    ASSERT_TRUE(s.wait_row(0, size_line));
    EXPECT_TRUE(s.wait_row(1, how_to_leave));
    s.resize(40, 10);
    ASSERT_TRUE(s.wait_row(0, "TAVO needs 80 x 25 (this is 40 x 10)"));
    EXPECT_TRUE(s.wait_row(1, "resize, or press Ctrl-C or q to quit"));
    s.resize(12, 1);
    EXPECT_TRUE(s.wait_row(0, "q quits"));
}

// One way of quitting from the size message, with the state the program is in beforehand and what
// it must leave behind.
struct SizeQuit {
    const char* how;
    const char* key;  // tmux's name of the key that quits
    bool edited;      // CH-2 changed and left unsaved
    bool backups_off; // TAVO_BACKUPS=off: the changes cannot be kept
    int status;
    const char* said; // the last line the program leaves on the terminal
};

// Runs the program afresh for each table entry, makes the edit if asked, shrinks the window by one
// row and quits from the message. The exit status is 0 when nothing was changed and 1 when there
// were unsaved changes, whether or not they could be kept.
TEST(Terminal, CtrlCOrQAtTheSizeMessageQuitsKeepingUnsavedChanges) {
    const std::string ch2 =
        "        CH-2    146.52000     off    off      146.52000     off    off";
    const SizeQuit quits[] = {
        {"q, nothing changed", "q", false, false, 0, ""},
        {"Ctrl-C, nothing changed", "C-c", false, false, 0, ""},
        {"q with changes", "q", true, false, 1, "tavo: unsaved changes kept in "},
        {"Ctrl-C with changes", "C-c", true, false, 1, "tavo: unsaved changes kept in "},
        {"q with changes and no backups", "q", true, true, 1,
         "tavo: the unsaved changes were not kept"},
    };
    for (const SizeQuit& q : quits) {
        SCOPED_TRACE(q.how);
        Launch l;
        if (q.backups_off) l.env = {"TAVO_BACKUPS=off"};
        Session s(l);
        ASSERT_TRUE(s.to_main_screen());
        if (q.edited) {
            s.keys({"Down"});
            s.type("146.52");
            s.keys({"Enter"});
            ASSERT_TRUE(s.wait_row(14, ch2));
        }
        // One row fewer brings up the size message while the edit is still held unsaved in the
        // program.
        s.resize(80, 24);
        ASSERT_TRUE(s.wait_row(1, how_to_leave));
        s.keys({q.key});
        if (q.backups_off) {
            // The first one only says that the changes would be lost.
            ASSERT_TRUE(s.wait_row(1, "Unsaved changes cannot be kept (backups are off); "
                                      "Ctrl-C or q again quits anyway"));
            // The missing status file shows that the first press left the program running.
            EXPECT_FALSE(fs::exists(s.root() / "status"));
            s.keys({q.key});
        }
        // Waits for the program to end, so the modes, the pane and the backup directory below are
        // looked at in their final state. On a timeout the empty optional equals no status and the
        // check fails.
        EXPECT_EQ(s.exit_status(), q.status);
        EXPECT_EQ(s.stty_after(), s.stty_before());
        // The alternate screen is left, mouse reporting is off and the cursor is visible again, so
        // the user's shell gets a usable terminal back.
        EXPECT_EQ(s.pane("#{alternate_on} #{mouse_any_flag} #{cursor_flag}"), "0 0 1");
        const fs::path backups = s.root() / "home/.local/share/tavo/backups";
        std::vector<fs::path> kept;
        // With an error code the iterator comes out empty when the directory does not exist,
        // instead of throwing; a run that keeps nothing may not have created it.
        std::error_code ignored;
        for (const auto& f : fs::directory_iterator(backups, ignored))
            kept.push_back(f.path());
        if (q.edited && !q.backups_off) {
            // Has to stop the test on failure, since kept[0] is used from here on.
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_TRUE(kept[0].string().ends_with("-unsaved.ch"));
            const std::string data = read_file(kept[0]).value_or("");
            ASSERT_EQ(data.size(), 78u);
            // CH-2 receives on 146.52 MHz, as edited.
            EXPECT_EQ(data.substr(16, 3), "\x14\x65\x20");
            // The path may run on to the next row.
            const std::string said = q.said + kept[0].string();
            EXPECT_TRUE(s.wait_until(
                [&](const std::vector<std::string>& rows) {
                    // Rows are joined without a separator to undo the wrapping. That works because
                    // the blanks in the message lie within its first 30 columns, so no row of 80
                    // ends in one that screen() would trim. Equality also demands that nothing
                    // else is left on the screen.
                    std::string shown;
                    for (const std::string& r : rows)
                        shown += r;
                    return shown == said;
                },
                said));
        } else {
            // No backup may appear when nothing was edited, nor when backups are turned off.
            EXPECT_TRUE(kept.empty());
            if (*q.said) {
                EXPECT_TRUE(s.wait_text(q.said));
            }
        }
    }
}

// The path said on leaving is shown as it is, UTF-8 and all, with a
// control byte in it as an escape; without a UTF-8 locale every byte past
// ASCII is an escape too.
TEST(Terminal, TheBackupPathSaidOnQuittingIsShownSafely) {
    // TMPDIR may be unset, which gives a null pointer, or set to nothing; /tmp serves in both
    // cases.
    const char* tmp = std::getenv("TMPDIR");
    const std::string pid = std::to_string(::getpid());
    // The name holds a two-byte UTF-8 letter and the control byte 0x01. The process id keeps runs
    // at the same time apart, and it is plain digits, so it reads the same in the message.
    const fs::path data = fs::path(tmp && *tmp ? tmp : "/tmp") / ("tavo-d\xc3\xa5\x01ta-" + pid);
    const struct {
        const char* lang;
        const char* shown; // the directory's name as said
    } cases[] = {{"C.UTF-8", "tavo-d\xc3\xa5\\x01ta-"}, {"C", "tavo-d\\xc3\\xa5\\x01ta-"}};
    // Under C.UTF-8 the letter's two bytes stay as they are and 0x01 becomes the four characters
    // \x01; under C the letter turns into \xc3\xa5 as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        // Both cases use the same directory, so the backup of the first has to go before the
        // second counts its own.
        fs::remove_all(data);
        fs::create_directories(data);
        Launch l;
        l.lang = c.lang;
        // Moves the backups from the session's HOME to data/tavo/backups, which puts the awkward
        // name into the path that is said.
        l.env = {"XDG_DATA_HOME=" + data.string()};
        Session s(l);
        ASSERT_TRUE(s.to_main_screen());
        s.keys({"Down"});
        s.type("146.52");
        s.keys({"Enter"});
        s.resize(80, 24);
        ASSERT_TRUE(s.wait_row(1, how_to_leave));
        s.keys({"q"});
        EXPECT_EQ(s.exit_status(), 1);
        std::vector<fs::path> kept;
        // No error code here: a backup must have been written, and a missing directory throws and
        // fails the test.
        for (const auto& f : fs::directory_iterator(data / "tavo/backups"))
            kept.push_back(f.path());
        ASSERT_EQ(kept.size(), 1u);
        // Only the last part of the data directory is written in its escaped form; the part above
        // it is expected to appear unchanged.
        const std::string said = "tavo: unsaved changes kept in " + data.parent_path().string() +
                                 "/" + c.shown + pid + "/tavo/backups/" +
                                 kept[0].filename().string();
        EXPECT_TRUE(s.wait_until(
            [&](const std::vector<std::string>& rows) {
                std::string shown;
                for (const std::string& r : rows)
                    shown += r;
                return shown == said;
            },
            said));
    }
    fs::remove_all(data);
}

// A refused quit must leave no trace: the edit is still there at full size, and the next small
// window asks for two presses again.
TEST(Terminal, BackAtFullSizeAfterARefusedQuitTheProgramGoesOn) {
    Launch l;
    l.env = {"TAVO_BACKUPS=off"};
    Session s(l);
    ASSERT_TRUE(s.to_main_screen());
    s.keys({"Down"});
    s.type("146.52");
    s.keys({"Enter"});
    s.resize(80, 24);
    ASSERT_TRUE(s.wait_row(1, how_to_leave));
    // With backups off and a change pending, this press brings the warning and not the end of the
    // program.
    s.keys({"q"});
    ASSERT_TRUE(s.wait_text("Ctrl-C or q again quits anyway"));
    s.resize(80, 25);
    ASSERT_TRUE(
        s.wait_row(14, "        CH-2    146.52000     off    off      146.52000     off    off"));
    // q is a key like any other again, and a smaller window starts afresh.
    s.resize(80, 24);
    // Seeing the plain hint here, and not the warning, shows that the earlier press has been
    // forgotten.
    ASSERT_TRUE(s.wait_row(1, how_to_leave));
    s.resize(80, 25);
    // The main screen has to be back before Ctrl-C is sent; at the size message the same key would
    // count as a request to quit.
    ASSERT_TRUE(s.wait_row(24, "    F3 for DCS Compliment     F10 for Menus"));
    s.keys({"C-c"});
    EXPECT_TRUE(s.wait_text("DON'T DO THAT"));
    EXPECT_FALSE(fs::exists(s.root() / "status"));
}

// An environment the program must refuse. The entries have the form that Launch takes, so the same
// list serves the plain command and the tmux session.
struct Unfit {
    const char* how;
    std::vector<std::string> env;
};

// The refusal is one line on the error output, before anything reaches the
// terminal.
TEST(Terminal, ATerminalWithoutCursorAddressingIsRefusedInOneLine) {
    const fs::path terminfo =
        fs::temp_directory_path() / ("tavo-terminfo-" + std::to_string(::getpid()));
    fs::create_directories(terminfo);
    // Removes the directory when the test function is left, also when an ASSERT returns early. The
    // error code keeps the destructor from throwing.
    struct Removed {
        fs::path p;
        ~Removed() {
            std::error_code ignored;
            fs::remove_all(p, ignored);
        }
    } removed{terminfo};
    // The stream is a temporary, closed at the end of this statement, so the whole entry is on
    // disk before tic reads it. The entry has no cup, the capability that moves the cursor to a
    // given cell.
    std::ofstream(terminfo / "nocup.src")
        << "nocup|a printing terminal,\n\tcols#80, bel=^G, cr=\\r, cud1=\\n,\n";
    const std::string tic =
        "tic -o '" + terminfo.string() + "' '" + (terminfo / "nocup.src").string() + "'";
    ASSERT_EQ(std::system(tic.c_str()), 0) << tic;

    const Unfit unfit[] = {
        {"TERM unset", {"TERM"}},
        {"TERM=dumb", {"TERM=dumb"}},
        {"an entry without cup", {"TERMINFO=" + terminfo.string(), "TERM=nocup"}},
    };
    for (const Unfit& u : unfit) {
        SCOPED_TRACE(u.how);
        // Without a terminal: nothing on the standard output, one line on the
        // error output.
        std::string command = "env";
        // A bare name becomes an option and a pair becomes a quoted assignment: "TERM" gives -u
        // TERM, "TERM=dumb" gives 'TERM=dumb'. env takes its options before its assignments, so a
        // list mixing the two would need the bare names first.
        for (const std::string& e : u.env)
            command += e.find('=') == std::string::npos ? " -u " + e : " '" + e + "'";
        const fs::path out = terminfo / "out", err = terminfo / "err";
        command += " '" + tavo_exe() + "' >'" + out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        // The exit code means something only if the shell ended normally, so this is settled
        // before WEXITSTATUS is used.
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), 1) << command;
        EXPECT_EQ(read_file(out), "");
        const std::string line = read_file(err).value_or("");
        EXPECT_TRUE(line.starts_with("tavo: ")) << line;
        EXPECT_NE(line.find("TERM"), std::string::npos) << line;
        EXPECT_NE(line.find("inside tmux"), std::string::npos) << line;
        // Stops here when the output is empty, since size() - 1 below would wrap around. With the
        // first newline also being the last character, the output is exactly one line.
        ASSERT_TRUE(line.ends_with("\n"));
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line;

        // In a terminal: that line is all it shows, and the modes are untouched.
        Launch l;
        l.env = u.env;
        Session s(l);
        EXPECT_EQ(s.exit_status(), 1);
        // The line may wrap in the pane, so its rows are put back together; the newline is added
        // below because screen() gives rows without one.
        std::string shown;
        for (const std::string& r : s.screen())
            shown += r;
        EXPECT_EQ(shown + "\n", line);
        EXPECT_EQ(s.stty_after(), s.stty_before());
    }
}

// An unknown terminal name is not a reason to refuse, unlike an entry known to lack cup: the
// program starts and turns on the alternate screen and the mouse.
TEST(Terminal, ATermWithNoEntryHereRunsWithTheCommonSequences) {
    Launch l;
    l.env = {"TERM=a-terminal-of-tomorrow"};
    Session s(l);
    ASSERT_TRUE(s.to_main_screen());
    EXPECT_EQ(s.pane("#{alternate_on} #{mouse_any_flag}"), "1 1");
}

TEST(Terminal, ResizingWithAMenuOpenKeepsTheMenuWorking) {
    Session s;
    ASSERT_TRUE(s.to_main_screen());
    s.keys({"F10"});
    ASSERT_TRUE(s.wait_row(24, menu_files));

    s.resize(100, 30);
    // The pane is resized asynchronously to the test, so the new height is awaited before rows are
    // judged.
    ASSERT_TRUE(s.wait_until([](const auto& rows) { return rows.size() == 30; }, "30 rows"));
    // The help line stays on row 24 although the terminal now has 30 rows, because the picture
    // keeps its 25 rows at the top.
    ASSERT_TRUE(s.wait_row(24, menu_files));
    EXPECT_EQ(columns(s.row(2), 0, 13), "│ OPEN      │");

    s.resize(70, 20);
    // The size message replaces the screen while the menu is still open; growing back must bring
    // the menu with it.
    ASSERT_TRUE(s.wait_row(0, "TAVO needs 80 x 25 (this is 70 x 20)"));
    s.resize(80, 25);
    ASSERT_TRUE(s.wait_row(24, menu_files));
    EXPECT_EQ(columns(s.row(7), 0, 13), "│ EXIT      │");
    // Moving to the next item shows that the menu still takes keys and was not merely repainted.
    s.keys({"Down"});
    ASSERT_TRUE(s.wait_row(24, "  Save screen data to disk"));
    s.keys({"Escape"});
    ASSERT_TRUE(s.wait_row(24, "    F3 for DCS Compliment     F10 for Menus"));
    // The title is whole again on the row where the menu's OPEN item had covered it.
    EXPECT_EQ(s.row(2), "                         TAVO for RQ-540  --  V 2.12");
}

TEST(Terminal, LargerTerminalShowsTheScreenTopLeftAndTakesClicksThere) {
    Launch l = sized(100, 30);
    // The header rows checked below must reflect the port options: -c2 shows as COM2 and -l2 as
    // LPT2.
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
        // screen() trims trailing blanks and columns() pads them back, so a row ending before
        // column 80 compares equal to 20 blanks. Rows from 25 on lie below the picture and must be
        // empty.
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

// In the DEC line set the letters l, k, m and j are corners and q and x are lines. The captured
// text therefore holds plain letters, and line_set tells a frame from real text.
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
    // The frame is 24 columns wide from column 25, so its right corner is cell 48, and the row
    // must reach that far before it is indexed.
    ASSERT_GT(top.size(), 48u);
    EXPECT_TRUE(top[25].line_set);
    EXPECT_TRUE(top[48].line_set);
    // Bytes are taken as unsigned char: where char is signed, 0xE2 would be negative and would
    // pass the comparison with 0x80.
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
