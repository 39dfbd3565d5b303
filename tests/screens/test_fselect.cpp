/*
 * Tests a file selection dialog on a headless screen and, beneath it, the directory list, the path
 * line and the texts for a packed time and date. A dialog test creates files, queues keys, mouse
 * events and look() callbacks on the screen, then calls run(), which plays that script through a
 * fresh dialog. Expectations inside look() are therefore checked midway through run(), at their
 * place in the queue, and a script has to end by closing the dialog. The current directory, the
 * UTF-8 switch and the beep and chirp counters outlive a single run, so tests restore them, reset
 * them or compare differences.
 */
#include "screens/files/fselect.h"

#include "files/directory.h"
#include "files_test.h"
#include "model/settings.h"
#include "platform/dos.h"
#include "platform/file_names.h"
#include "screens/files/path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <utime.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file's access and change time: 5 January 1995 at this local time.
utimbuf on_5_january_1995(int hour, int minute) {
    std::tm when{};
    when.tm_year = 95;
    when.tm_mon = 0;
    when.tm_mday = 5;
    when.tm_hour = hour;
    when.tm_min = minute;
    // Minus one lets mktime work out whether daylight saving applies on that day. The zero left by
    // the initialiser would declare standard time, and where that is wrong the hour shown could
    // differ from the hour asked for.
    when.tm_isdst = -1;
    const std::time_t at = std::mktime(&when);
    return {at, at};
}

std::string blanks(size_t n) {
    return std::string(n, ' ');
}
// Counts bytes, and s may have at most n of them: the subtraction is unsigned, so a longer string
// would wrap to a huge count and make the string constructor throw.
std::string padded(const std::string& s, size_t n) {
    return s + blanks(n - s.size());
}

// The dialog at row 5, column 10, as SAVE opens it.
class Selector : public test::FilesTest {
  public:
    // The content is one byte on purpose: a later test reads a listed file's size and expects 1.
    void touch(const std::string& name) { test::spit(dir.file(name), "x"); }
    void make_dir(const std::string& name) { fs::create_directory(dir.file(name)); }

    // Runs a dialog over the script; the name it gave, or "" for none.
    std::string run(int must_exist = 0) {
        // A new dialog for each run, so a pattern or name typed in one run can't reach the next.
        // Whatever does carry over, such as the current directory, lives outside the object.
        FileSelect dialog(5, 10, settings.save_atr, settings.warning_atr, must_exist, "*.ch",
                          platform::attr_directory, settings.msg_atr);
        // Room for 79 bytes and the terminating null, which is also the longest name the list and
        // the name field take.
        char name[80] = {};
        const int chosen = dialog.select(name, sizeof name);
        // Events left over mean the dialog closed sooner than the test intended; they would
        // otherwise be played into the next run and confuse its result.
        EXPECT_TRUE(screen.script_empty());
        // An accepted empty name and a cancelled dialog both come out as "", so a case expecting
        // "" can't tell the two apart.
        return chosen ? name : "";
    }
    // The mark and the twelve name columns of list row r (0 to 7).
    std::string list_row(int r) const { return screen.text(10 + r, 14, 13); }
    // The field is twelve columns wide, 37 to 48, so a longer name appears here only in part; the
    // full name is what run() returns.
    std::string name_field() const { return screen.text(10, 37, 12); }
    std::string cwd() const {
        std::string path;
        platform::get_cwd(path);
        return path;
    }
    static std::vector<std::string> names_of(const Directory& list) {
        std::vector<std::string> names;
        for (const DirEntry& e : list.entry)
            names.push_back(e.name);
        return names;
    }
};

// Four entries are expected: "..", SUB and the two .CH files, as NOTES.TXT doesn't fit the
// pattern. Each full row adds up to 80 columns: 10 blank, 43 of dialog (two borders and 41 between
// them), and 27 blank.
TEST_F(Selector, OpensWithPathListNameFieldAndButtons) {
    make_dir("SUB");
    touch("A.CH");
    touch("B.CH");
    touch("NOTES.TXT");
    screen.look([&] {
        const std::string path = padded(dir.path(), 35);
        const std::string left = blanks(10), right = blanks(27);
        EXPECT_EQ(screen.row_text(5), left + "\xC9" + std::string(41, '\xCD') + "\xBB" + right);
        EXPECT_EQ(screen.row_text(6),
                  left + "\xBA \xDA\xC4\xC4<Path>" + std::string(29, '\xC4') + "\xBF \xBA" + right);
        EXPECT_EQ(screen.row_text(7), left + "\xBA \xB3 " + path + " \xB3 \xBA" + right);
        EXPECT_EQ(screen.row_text(9), left + "\xBA \xFE\xCD\xCD<Files -  4>\xCD\xBB" + blanks(6) +
                                          "\xDA\xC4\xC4\xC4<Name>\xC4\xC4\xC4\xC4\xC4\xBF \xBA" +
                                          right);
        EXPECT_EQ(screen.row_text(10), left + "\xBA \xBA \xFE..           \x18" + blanks(6) +
                                           "\xB3 *.ch         \xB3 \xBA" + right);
        EXPECT_EQ(screen.row_text(11), left + "\xBA \xBA \xFESUB          \xB2" + blanks(6) +
                                           "\xC0" + std::string(14, '\xC4') + "\xD9 \xBA" + right);
        EXPECT_EQ(screen.row_text(12),
                  left + "\xBA \xBA  A.CH         \xB0       Time" + blanks(12) + "\xBA" + right);
        EXPECT_EQ(screen.text(13, 10, 19), "\xBA \xBA  B.CH         \xB0");
        EXPECT_EQ(screen.text(14, 10, 19), "\xBA \xBA  " + std::string(12, '\xFA') + " \xB0");
        EXPECT_EQ(screen.text(17, 32, 19), "\xB3 OK \xB3   \xB3 Cancel \xB3");
        EXPECT_EQ(screen.text(19, 10, 43), "\xC8" + std::string(41, '\xCD') + "\xBC");
        // The list is active: its frame and count hot; P and N hot anyway.
        EXPECT_EQ(screen.attr_at(9, 13), 0x39);
        EXPECT_EQ(screen.attr_at(9, 23), 0x39);
        EXPECT_EQ(screen.attr_at(12, 12), 0x39);
        EXPECT_EQ(screen.attr_at(6, 12), 0x17);
        EXPECT_EQ(screen.attr_at(6, 16), 0x39);
        EXPECT_EQ(screen.attr_at(9, 40), 0x39);
        EXPECT_EQ(screen.attr_at(9, 39), 0x17);
        // The bar on "..", files in the normal colour, empty rows disabled.
        EXPECT_EQ(screen.attr_at(10, 14), 0x4E);
        EXPECT_EQ(screen.attr_at(10, 26), 0x4E);
        EXPECT_EQ(screen.attr_at(10, 27), 0x17);
        EXPECT_EQ(screen.attr_at(12, 15), 0x17);
        EXPECT_EQ(screen.attr_at(14, 15), 0x1E);
        // Scroll bar: arrows in the highlight colour, thumb in the normal one.
        EXPECT_EQ(screen.attr_at(10, 28), 0x4E);
        EXPECT_EQ(screen.attr_at(11, 28), 0x17);
        // The shadow.
        EXPECT_EQ(screen.attr_at(6, 53), 0x03);
        EXPECT_EQ(screen.attr_at(20, 11), 0x03);
    });
    screen.key(key::esc);
    EXPECT_EQ(run(), "");
}

// Twelve files and ".." make 13 entries, of which eight show, so the first visible entry runs from
// 0 to 13 - 8 = 5. The thumb has the six rows 11 to 16, one for each of these positions: first
// entry 1 puts it on row 12, first entry 5 on row 16.
TEST_F(Selector, KeysPagesAndTheBarMoveTheWindow) {
    for (int i = 1; i <= 12; ++i)
        touch("F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".CH");
    // (first entry on screen, highlighted row, thumb row, name field)
    const auto expect_window = [&](int first, int row, int thumb, const std::string& name) {
        // The values are captured by copy because the callback runs during run(), long after
        // expect_window has returned and its parameters are gone.
        screen.look([=, this] {
            const std::string first_name = first == 0 ? ".."
                                                      : "F" + std::string(first < 10 ? "0" : "") +
                                                            std::to_string(first) + ".CH";
            EXPECT_EQ(list_row(0).substr(1, first_name.size()), first_name);
            EXPECT_EQ(screen.attr_at(10 + row, 15), 0x4E);
            EXPECT_EQ(screen.text(thumb, 28, 1), "\xB2");
            EXPECT_EQ(name_field(), padded(name, 12));
        });
    };
    for (int i = 0; i < 7; ++i)
        screen.key(key::down);
    expect_window(0, 7, 11, "F07.CH");
    screen.key(key::down);
    expect_window(1, 7, 12, "F08.CH");
    // Paging moves the window under a bar that stays on its row, and leaves the name field alone:
    // the bar is now on entry 5 + 7 = 12, F12.CH, while the field still reads F08.CH. The next
    // arrow key brings the two together again.
    screen.key(key::pgdn);
    expect_window(5, 7, 16, "F08.CH"); // stops at the end
    screen.key(key::pgdn);
    expect_window(5, 7, 16, "F08.CH");
    screen.key(key::pgup);
    expect_window(0, 7, 11, "F08.CH");
    screen.key(key::up);
    expect_window(0, 6, 11, "F06.CH");
    // The scroll bar's arrows behave like paging: the first entry moves by one, but the
    // highlighted row and the name in the field stay.
    screen.click(17, 28); // down arrow
    expect_window(1, 6, 12, "F06.CH");
    screen.click(10, 28); // up arrow
    expect_window(0, 6, 11, "F06.CH");
    screen.mouse(11, 28, 0); // drag the thumb to the end
    screen.mouse(11, 28, platform::mouse_left);
    screen.mouse(16, 28, platform::mouse_left);
    screen.mouse(16, 28, 0);
    expect_window(5, 6, 16, "F06.CH");
    screen.key(key::esc);
    EXPECT_EQ(run(), "");
}

// With ".." there are four entries for eight rows, so the page key, the arrow and the thumb drag
// must all leave the window where it is. Five presses of Down are two more than needed, to show
// that the bar stops on the last entry, row 10 + 3 = 13.
TEST_F(Selector, EightEntriesOrFewerDoNotScroll) {
    for (const char* name : {"A.CH", "B.CH", "C.CH"})
        touch(name);
    screen.key(key::pgdn);
    screen.click(17, 28);
    screen.mouse(11, 28, platform::mouse_left);
    screen.mouse(16, 28, platform::mouse_left);
    screen.mouse(16, 28, 0);
    for (int i = 0; i < 5; ++i)
        screen.key(key::down);
    screen.look([&] {
        EXPECT_EQ(list_row(0), "\xFE..          ");
        EXPECT_EQ(screen.text(11, 28, 1), "\xB2");
        EXPECT_EQ(screen.attr_at(13, 15), 0x4E); // the last entry, C.CH
        EXPECT_EQ(name_field(), "C.CH        ");
    });
    screen.key(key::esc);
    EXPECT_EQ(run(), "");
}

TEST_F(Selector, AWildcardNameBecomesThePatternForThisOpeningOnly) {
    touch("A.CH");
    touch("B.txt");
    touch("c.Ch");
    // Three entries are "..", A.CH and c.Ch: the pattern *.ch matches in either case, unlike the
    // check for an existing file, which goes by the exact name.
    screen.look([&] { EXPECT_EQ(screen.text(9, 22, 4), "-  3"); });
    screen.alt('N');
    // Ctrl+Home empties the field, so what is typed next replaces the *.ch standing there instead
    // of joining it.
    screen.key(key::ctrl_home);
    screen.type("*.*");
    screen.key(key::enter);
    screen.look([&] {
        EXPECT_EQ(screen.text(9, 22, 4), "-  4");
        EXPECT_EQ(list_row(1), " A.CH        ");
        EXPECT_EQ(list_row(2), " B.txt       ");
        EXPECT_EQ(list_row(3), " c.Ch        ");
        EXPECT_EQ(name_field(), "*.*         ");
        EXPECT_EQ(screen.text(12, 41, 8), blanks(8));
    });
    screen.key(key::esc);
    EXPECT_EQ(run(), "");

    // This second script is queued only after the first run has ended, and so plays into a new
    // dialog, which is back at *.ch and three entries.
    screen.look([&] {
        EXPECT_EQ(name_field(), "*.ch        ");
        EXPECT_EQ(screen.text(9, 22, 4), "-  3");
    });
    screen.key(key::esc);
    EXPECT_EQ(run(), "");
}

// Each case starts at the top directory, makes one move, and expects the path line to show where
// it led. Esc afterwards gives no name but does not undo the move: the process stays in the
// directory entered.
TEST_F(Selector, DirectoriesAreEnteredAndLeft) {
    make_dir("SUB");
    test::spit(dir.file("SUB/IN.CH"), "x");
    const std::string top = cwd();
    const std::string sub = top + "/SUB";
    const struct {
        std::function<void(platform::HeadlessConsole&)> act;
        std::string to;
        int chirps;
    } cases[] = {
        {[](auto& s) { s.key(key::down), s.key(key::enter); }, sub, 0},
        {[](auto& s) { s.key(key::enter); }, top + "/..", 0}, // on ".."
        {[](auto& s) { s.click(9, 12); }, top + "/..", 0},    // the small square
        {[](auto& s) { s.alt('P'), s.key(key::end), s.type("/SUB"), s.key(key::enter); }, sub, 0},
        {[](auto& s) { s.alt('P'), s.type("/NOWHERE"), s.key(key::enter); }, top, 1},
        {[](auto& s) {
             s.click(11, 16);
             s.click(11, 16); // twice quickly
         },
         sub, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        // The top is an absolute path, so this works from wherever the case before ended. Without
        // it the cases would build on each other, and "down, Enter" would no longer land on SUB.
        ASSERT_EQ(platform::change_dir(top.c_str()), 0);
        // The counter isn't reset between cases, so each one compares the difference. A path that
        // can't be entered gives one chirp and leaves the directory as it was.
        const int chirps_before = chirps();
        c.act(screen);
        // Resolving the expected path turns top + "/.." into the parent's own name, which is the
        // form that the path line and the current directory are compared in.
        screen.look(
            [&] { EXPECT_EQ(screen.text(7, 14, 35), padded(fs::canonical(c.to).string(), 35)); });
        screen.key(key::esc);
        EXPECT_EQ(run(), "");
        EXPECT_EQ(cwd(), fs::canonical(c.to).string());
        EXPECT_EQ(chirps() - chirps_before, c.chirps);
    }
    // The last case ends inside SUB, so the process is brought back to the directory the test
    // began in.
    ASSERT_EQ(platform::change_dir(top.c_str()), 0);
}

// Each case types or picks a name, closes the dialog one way, and compares what comes back, with
// must_exist deciding whether Enter looks for the file. After a failed search the first Enter
// closes the message and Esc the dialog; the dialog itself stays open behind the message.
TEST_F(Selector, WhatTheNameFieldGivesBack) {
    touch("HERE.CH");
    const auto type_name = [this](const std::string& name) {
        screen.alt('N');
        screen.key(key::ctrl_home);
        screen.type(name);
    };
    const struct {
        std::function<void()> script;
        int must_exist;
        std::string result;
    } cases[] = {
        {[&] { type_name("NEW.CH"), screen.key(key::enter); }, 0, "NEW.CH"},
        {[&] { type_name("HERE.CH"), screen.key(key::enter); }, 1, "HERE.CH"},
        {[&] {
             type_name("NEW.CH");
             screen.key(key::enter);
             screen.look([&] { EXPECT_EQ(screen.text(11, 22, 15), "CAN'T FIND FILE"); });
             screen.key(key::enter);
             screen.key(key::esc);
         },
         1, ""},
        // Files are found by their very name: another case is another file.
        {[&] {
             type_name("here.ch");
             screen.key(key::enter);
             screen.look([&] { EXPECT_EQ(screen.text(11, 22, 15), "CAN'T FIND FILE"); });
             screen.key(key::enter);
             screen.key(key::esc);
         },
         1, ""},
        {[&] { type_name(""), screen.key(key::enter); }, 0, ""},
        // The buttons answer the press; its release is left to whoever is next.
        {[&] { type_name(""), screen.press(17, 34); }, 0, ""},
        {[&] { type_name("NEW.CH"), screen.press(17, 34); }, 1, "NEW.CH"}, // OK checks nothing
        {[&] { type_name("NEW.CH"), screen.press(17, 44); }, 0, ""},       // Cancel
        {[&] { screen.key(key::down), screen.key(key::enter); }, 1, "HERE.CH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        // A case that ended on a button press leaves the mouse button down. The release is queued
        // ahead of the next script, so that the new dialog doesn't start out with a held button.
        if (screen.held()) screen.release();
        c.script();
        EXPECT_EQ(run(c.must_exist), c.result);
    }
}

// A single click only puts the name in the field, which the first look() sees while the dialog is
// still open. A second click on the same row soon after accepts the file, with no need for Enter.
TEST_F(Selector, ADoubleClickOnAFileAcceptsIt) {
    touch("A.CH");
    touch("B.CH");
    screen.click(12, 16); // B.CH, alone
    screen.look([&] { EXPECT_EQ(name_field(), "B.CH        "); });
    screen.pause_ms(300);
    screen.click(11, 16); // A.CH, too late to be a double click
    screen.pause_ms(100);
    screen.click(11, 16); // and again, in time
    EXPECT_EQ(run(), "A.CH");
}

// A name over twelve characters is listed as its first six, a tilde and its last five:
// abcdefghij.ch, at thirteen, becomes abcdef~ij.ch. Several files could look alike this way, so
// the dialog must return the entry's full name and never the text on the row.
TEST_F(Selector, LongNamesShowHeadTildeAndTailAndAreGivenWhole) {
    const std::string names[] = {"abcdefghi.ch", "abcdefghij.ch", "firebrigade_radio01.ch",
                                 "firebrigade_radio02.ch", "firebrigade_radio03.ch"};
    for (const std::string& name : names)
        touch(name);
    screen.look([&] {
        EXPECT_EQ(list_row(1), " abcdefghi.ch"); // twelve: whole
        EXPECT_EQ(list_row(2), " abcdef~ij.ch");
        EXPECT_EQ(list_row(3), " firebr~01.ch");
        EXPECT_EQ(list_row(4), " firebr~02.ch");
        EXPECT_EQ(list_row(5), " firebr~03.ch");
    });
    // Each row opens its own file, by Enter or by a double click.
    for (int i = 2; i <= 4; ++i) {
        SCOPED_TRACE(names[i]);
        // The bar starts on "..", so file i is i + 1 presses away; for i = 2 that is three
        // presses, to firebrigade_radio01.ch.
        for (int d = 0; d <= i; ++d)
            screen.key(key::down);
        screen.key(key::enter);
        EXPECT_EQ(run(1), names[i]);
    }
    screen.click(14, 16);
    // The field shows the end of the name, the cursor just after it.
    screen.look([&] { EXPECT_EQ(name_field(), "e_radio02.ch"); });
    screen.click(14, 16);
    EXPECT_EQ(run(1), "firebrigade_radio02.ch");

    screen.alt('N');
    screen.key(key::ctrl_home);
    screen.type("a-name-of-twenty.ch");
    screen.look([&] {
        EXPECT_EQ(name_field(), "of-twenty.ch");
        EXPECT_EQ(screen.cursor_col(), 37 + 12);
    });
    // Home scrolls the field to the start of the 19 characters, hiding the last seven. Enter still
    // has to give the whole name, whichever part is in view.
    screen.key(key::home);
    screen.look([&] { EXPECT_EQ(name_field(), "a-name-of-tw"); });
    screen.key(key::enter);
    EXPECT_EQ(run(), "a-name-of-twenty.ch");
}

// Columns 41 to 48 hold the eight characters of the time, and the date has ten columns from 41,
// since a three-digit year makes it ten long. Typing a wildcard clears both at once, before any
// Enter.
TEST_F(Selector, TimeAndDateOfTheHighlightedFile) {
    touch("A.CH");
    const utimbuf times = on_5_january_1995(14, 5);
    ASSERT_EQ(utime(dir.file("A.CH").c_str(), &times), 0);
    screen.key(key::down);
    screen.look([&] {
        EXPECT_EQ(screen.text(12, 36, 13), "Time  2:05 PM");
        EXPECT_EQ(screen.text(13, 36, 14), "Date JAN  5 95");
    });
    screen.alt('N');
    screen.type("X"); // typed names have no time: the values stay as they are
    screen.look([&] { EXPECT_EQ(screen.text(12, 41, 8), " 2:05 PM"); });
    screen.type("*");
    screen.look([&] {
        EXPECT_EQ(screen.text(12, 41, 8), blanks(8));
        EXPECT_EQ(screen.text(13, 41, 10), blanks(10));
    });
    screen.key(key::esc);
    EXPECT_EQ(run(), "");
}

// The time shown is the file's as the bar reaches it; a file gone since
// the listing stays listed and shows no time, not the one before it.
TEST_F(Selector, TimeAndDateAreLookedUpAsTheBarReachesAFile) {
    touch("A.CH");
    touch("B.CH");
    touch("C.CH");
    const utimbuf times = on_5_january_1995(9, 15);
    screen.look([&] {
        EXPECT_EQ(list_row(1), " A.CH        ");
        EXPECT_EQ(list_row(2), " B.CH        ");
        // The changes are made from inside the callback, so they surely come after the listing
        // that the two lines above have just seen. Made before run(), they would prove nothing
        // about when the time is looked up.
        ASSERT_EQ(utime(dir.file("A.CH").c_str(), &times), 0);
        fs::remove(dir.file("B.CH"));
    });
    screen.key(key::down);
    screen.look([&] {
        EXPECT_EQ(name_field(), "A.CH        ");
        EXPECT_EQ(screen.text(12, 36, 13), "Time  9:15 AM");
        EXPECT_EQ(screen.text(13, 36, 14), "Date JAN  5 95");
    });
    screen.key(key::down);
    screen.look([&] {
        EXPECT_EQ(name_field(), "B.CH        ");
        EXPECT_EQ(screen.text(12, 36, 13), "Time" + blanks(9));
        EXPECT_EQ(screen.text(13, 36, 14), "Date" + blanks(10));
    });
    screen.key(key::down);
    // C.CH got its time when it was created, a moment ago, so the test can only ask that some time
    // is shown again after the blank one.
    screen.look([&] { EXPECT_NE(screen.text(12, 41, 8), blanks(8)); });
    screen.key(key::esc);
    EXPECT_EQ(run(), "");
}

// Only hours past twelve lose twelve: 14 shows as 2 and 23 as 11, while 12 stays 12 and midnight
// stays 0. An hour of one digit gets a leading blank, which keeps the text eight characters wide.
TEST(EntryTime, HoursOfTheAfternoonLessTwelve) {
    const struct {
        int hour, minute;
        const char* text;
    } cases[] = {{14, 5, " 2:05 PM"},
                 {12, 30, "12:30 PM"},
                 {9, 15, " 9:15 AM"},
                 {0, 0, " 0:00 AM"},
                 {23, 59, "11:59 PM"}};
    for (const auto& c : cases)
        EXPECT_EQ(entry_time_text(uint16_t(c.hour << 11 | c.minute << 5)), c.text);
}

TEST(EntryDate, MonthDayAndYearLess1900) {
    const auto date = [](int year, int month, int day) {
        // The DOS date format counts years from 1980 in the bits from 9 up, with the month in the
        // four bits below and the day in the lowest five. For 5 January 1995 that is 15 * 512 + 32
        // + 5 = 7717.
        return uint16_t((year - 1980) << 9 | month << 5 | day);
    };
    EXPECT_EQ(entry_date_text(date(1995, 1, 5)), "JAN  5 95");
    // The year is shown less 1900 and isn't cut to two digits, so 2000 gives 100 and the text
    // grows to ten characters.
    EXPECT_EQ(entry_date_text(date(2000, 12, 31)), "DEC 31 100");
    EXPECT_EQ(entry_date_text(date(2024, 0, 9)), "???  9 124");
    EXPECT_EQ(entry_date_text(date(2024, 15, 9)), "???  9 124");
}

// Of 1202 names that could be listed, 999 are kept: "..", all 600 directories and the first 398
// files. Adding 1000 to each number gives every name four digits, so the order by bytes is also
// the order by number.
TEST_F(Selector, TheFirst999EntriesDirectoriesFirstLongNamesLeftOut) {
    // Made in an order apart from the name order, so the sort shows.
    for (int i = 600; i >= 1; --i) {
        make_dir("D" + std::to_string(1000 + i));
        touch("F" + std::to_string(1000 + i) + ".CH");
    }
    touch(std::string(77, 'L') + ".ch"); // 80 characters
    // This name may be listed but sorts after every F, so it falls beyond the limit. It is counted
    // in not_listed, while the 80-character name is counted in too_long alone.
    touch(std::string(76, 'K') + ".ch"); // 79: listed
    Directory list;
    list.read("*.ch", platform::attr_directory);
    ASSERT_EQ(list.count, 999);
    std::vector<std::string> expected{".."};
    for (int i = 1; i <= 600; ++i)
        expected.push_back("D" + std::to_string(1000 + i));
    for (int i = 1; i <= 398; ++i)
        expected.push_back("F" + std::to_string(1000 + i) + ".CH");
    EXPECT_EQ(names_of(list), expected);
    for (int i = 0; i < 999; ++i)
        EXPECT_EQ(list.entry[size_t(i)].is_dir(), i <= 600) << i;
    // The last entry is F1398.CH, a file that touch() wrote with one byte, hence the size of 1
    // below.
    ASSERT_TRUE(list.add_details(998));
    EXPECT_EQ(list.entry[998].size, 1u);
    EXPECT_NE(list.entry[998].date, 0);
    // "..", 600 directories, 601 files: 1202 in all.
    EXPECT_EQ(list.not_listed, 1202 - 999);
    EXPECT_EQ(list.too_long, 1);
}

// Whatever the order the directory gives its names in, the list keeps the
// first of them in its own order: directories first, each group by the
// bytes of its names ("-a" and "!" come before ".."), hidden ones and names
// too long left out.
TEST_F(Selector, ABoundedListKeepsTheFirstInTheListsOrder) {
    for (const char* d : {"zeta", "-a", "Alpha", "0dir", "!", ".hidden", "sub"})
        make_dir(d);
    // Two names alike in their first eight bytes, the shorter one last.
    for (const char* f : {"b.ch", "A.CH", "\xC3\x84.ch", "z.ch", "notes.txt", "0.ch",
                          "prefix__2.ch", "prefix__10.ch"})
        touch(f);
    touch(std::string(80, 'l') + ".ch");
    test::spit(dir.file("sub/in.ch"), "x");
    test::spit(dir.file("sub/another.ch"), "x");
    using V = std::vector<std::string>;
    const V dirs{"!", "-a", "..", "0dir", "Alpha", "sub", "zeta"};
    // The last name begins with byte C3, which comes after 'z' (7A) only if bytes are compared as
    // unsigned. The two prefix__ names differ first in their ninth byte, so a comparison that
    // stopped at eight couldn't order them.
    const V files{"0.ch", "A.CH", "b.ch", "prefix__10.ch", "prefix__2.ch", "z.ch", "\xC3\x84.ch"};
    // Builds the expected list: the directories, then the given files, cut to n names. The minimum
    // is needed because resize() would otherwise fill a short list up with empty names.
    const auto first = [&](size_t n, const V& file_names) {
        V all = dirs;
        all.insert(all.end(), file_names.begin(), file_names.end());
        all.resize(std::min(n, all.size()));
        return all;
    };
    const struct {
        const char* pattern;
        int limit;
        V expected;
    } cases[] = {
        {"*.ch", 999, first(14, files)},
        {"*.ch", 14, first(14, files)},
        {"*.ch", 11, first(11, files)},
        {"*.ch", 9, first(9, files)},
        {"*.ch", 7, first(7, files)}, // the directories crowd out every file
        {"*.ch", 3, first(3, files)},
        {"*.ch", 1, first(1, files)},
        {"*.ch", 0, V{}},
        {"sub/*.ch", 8, first(8, V{"another.ch", "in.ch"})},
        {"sub/*.ch", 999, first(9, V{"another.ch", "in.ch"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.limit));
        Directory list;
        list.read(c.pattern, platform::attr_directory, c.limit);
        EXPECT_EQ(names_of(list), c.expected);
        EXPECT_EQ(list.count, int(c.expected.size()));
        // Seven directories and seven matching files make 14 at the top, against seven and two for
        // sub. With a limit of 11, for example, not_listed is 14 - 11 = 3. The overlong name lies
        // in the top directory, so it isn't counted when the files come from sub.
        const int listable = std::strchr(c.pattern, '/') ? 9 : 14;
        EXPECT_EQ(list.not_listed, listable - int(c.expected.size()));
        EXPECT_EQ(list.too_long, std::strchr(c.pattern, '/') ? 0 : 1);
        for (const DirEntry& e : list.entry)
            EXPECT_EQ(e.is_dir(), std::find(dirs.begin(), dirs.end(), e.name) != dirs.end())
                << e.name;
    }
}

// With "..", 150 files make 151 entries, filling all three digits of the count. The last window
// starts at entry 151 - 8 = 143, F1143.CH, and one page up goes back eight, to F1135.CH.
TEST_F(Selector, AListOverAHundredIsReachedWithKeysAndMouse) {
    for (int i = 1; i <= 150; ++i)
        touch("F" + std::to_string(1000 + i) + ".CH");
    screen.look([&] {
        EXPECT_EQ(screen.text(9, 22, 4), "-151");
        // The message line stays blank here, as nothing was left out: the list is under its limit
        // and no name is too long.
        EXPECT_EQ(screen.row_text(24), blanks(80));
    });
    for (int i = 0; i < 20; ++i)
        screen.key(key::pgdn);
    screen.look([&] {
        EXPECT_EQ(list_row(0), " F1143.CH    ");
        EXPECT_EQ(list_row(7), " F1150.CH    ");
    });
    screen.key(key::pgup);
    screen.look([&] { EXPECT_EQ(list_row(0), " F1135.CH    "); });
    // Two more pages up take the window well away from the end, so that the drag which follows has
    // somewhere to go.
    for (int i = 0; i < 2; ++i)
        screen.key(key::pgup);
    screen.mouse(11, 28, 0); // the thumb, dragged to the end
    screen.mouse(11, 28, platform::mouse_left);
    screen.mouse(16, 28, platform::mouse_left);
    screen.mouse(16, 28, 0);
    screen.look([&] { EXPECT_EQ(list_row(7), " F1150.CH    "); });
    screen.click(17, 16); // the last row, then Enter on it
    screen.key(key::enter);
    EXPECT_EQ(run(), "F1150.CH");
}

TEST_F(Selector, TheMessageLineSaysWhatIsNotListedUntilTheNextKey) {
    const struct {
        int files, long_names;
        const char* count;
        std::string message;
    } cases[] = {
        {1200, 0, "-999", " ONLY THE FIRST 999 ENTRIES ARE LISTED "},
        {3, 1, "-  4", " 1 NAME TOO LONG IS NOT LISTED "},
        {1200, 2, "-999",
         " ONLY THE FIRST 999 ENTRIES ARE LISTED  2 NAMES TOO LONG ARE NOT LISTED "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The cases share one directory, so it is emptied first; files from an earlier case would
        // change both the count and the message.
        for (const auto& e : fs::directory_iterator(dir.path()))
            fs::remove_all(e.path());
        for (int i = 0; i < c.files; ++i)
            touch("F" + std::to_string(10000 + i) + ".CH");
        for (int i = 0; i < c.long_names; ++i)
            touch(std::string(80, char('a' + i)) + ".ch");
        pattern_screen();
        const std::string line_before = screen.row_text(24);
        screen.look([&] {
            EXPECT_EQ(screen.text(9, 22, 4), c.count);
            EXPECT_EQ(screen.row_text(24), padded(c.message, 80));
            EXPECT_EQ(screen.attr_at(24, 0), uint8_t(settings.msg_atr[1]));
        });
        screen.key(key::down);
        // The next key takes the message away and brings back exactly what stood on the line
        // before the dialog opened.
        screen.look([&] { EXPECT_EQ(screen.row_text(24), line_before); });
        screen.key(key::esc);
        EXPECT_EQ(run(), "");
    }
}

// Names in a UTF-8 locale: listed as their characters, given back as their bytes.
class Utf8Names : public Selector {
  public:
    // The switch is shared by the whole program. Pairing constructor and destructor sets it back
    // even when a test fails, so tests that follow don't run with UTF-8 names.
    Utf8Names() { platform::set_names_are_utf8(true); }
    ~Utf8Names() override { platform::set_names_are_utf8(false); }
};

TEST_F(Utf8Names, ListedAsCharactersAndChosenByTheirOwnBytes) {
    const std::string cafe = "caf\xC3\xA9.ch", aerger = "\xC3\x84rger.ch",
                      euro = "\xE2\x82\xAC"
                             "uro.ch",
                      latin1 = "z\xE9.ch";
    for (const std::string& name : {cafe, aerger, euro, latin1})
        touch(name);
    screen.look([&] {
        EXPECT_EQ(screen.text(9, 22, 4), "-  5");
        // Sorted by their bytes: c, z, then the letters beyond ASCII.
        EXPECT_EQ(list_row(1), " " + padded("caf\x82.ch", 12));
        // A lone E9 is not valid UTF-8, so the byte is shown as it is. The euro sign is valid but
        // has no place in the screen's character page, so it shows as a question mark.
        EXPECT_EQ(list_row(2), " " + padded("z\xE9.ch", 12));
        EXPECT_EQ(list_row(3), " " + padded("\x8Erger.ch", 12));
        EXPECT_EQ(list_row(4), " " + padded("?uro.ch", 12));
    });
    const struct {
        int downs;
        std::string name;
    } cases[] = {{1, cafe}, {2, latin1}, {3, aerger}, {4, euro}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.downs; ++i)
            screen.key(key::down);
        // A '?' for a missing glyph is no wildcard: Enter gives that very file.
        screen.key(key::enter);
        EXPECT_EQ(run(1), c.name);
    }
}

TEST_F(Utf8Names, LongNamesAreCutByCharacters) {
    // Twelve characters in thirteen bytes: whole. Sixteen in nineteen: cut
    // between characters, with a letter beyond ASCII in the tail.
    const std::string twelve = "caf\xC3\xA9_plan.ch";
    // The literal is split because a hex escape takes in every hex digit that follows, and the 'b'
    // of "ber" would be read as part of it.
    const std::string sixteen = "\xC3\x84rger_\xC3\xBC"
                                "ber_b\xC3\xBC.ch";
    touch(twelve);
    touch(sixteen);
    screen.look([&] {
        EXPECT_EQ(list_row(1), " caf\x82_plan.ch");
        // Six characters, the tilde and five more, counted as characters: the head takes seven
        // bytes and the tail six. Cutting by bytes would lose the last letter of the head and the
        // 'b' of the tail.
        EXPECT_EQ(list_row(2), " \x8Erger_~b\x81.ch");
    });
    screen.key(key::down);
    screen.key(key::down);
    screen.key(key::enter);
    EXPECT_EQ(run(1), sixteen);
}

// Typed letters arrive as codes of the screen's page and are returned in UTF-8, so one key can add
// several bytes to the name. A key that would take it past 79 bytes is refused with a beep, and
// typing goes on from there.
TEST_F(Utf8Names, TypedLettersAreTheirCharactersOrRefused) {
    touch("\xE2\x82\xAC"
          "uro.ch");
    const struct {
        std::function<void()> script;
        std::string result;
        int beeps;
    } cases[] = {
        // e acute is 82 in the page; the name is written in UTF-8.
        {[&] {
             screen.alt('N'), screen.key(key::ctrl_home), screen.type("n"), screen.key(0x0082),
                 screen.type(".ch"), screen.key(key::enter);
         },
         "n\xC3\xA9.ch", 0},
        // Once edited, the '?' shown for the euro sign is a wildcard again.
        {[&] {
             screen.key(key::down), screen.alt('N'), screen.key(key::backspace);
             screen.type("h"), screen.key(key::enter);
             screen.look([&] {
                 // The one entry is "..", which means that the edited name was taken as a pattern
                 // and didn't list the euro file.
                 EXPECT_EQ(screen.text(9, 22, 4), "-  1");
                 EXPECT_EQ(name_field(), padded("?uro.ch", 12));
             });
             screen.key(key::esc);
         },
         "", 0},
        // 79 bytes at most: the last e acute would take two more.
        {[&] {
             screen.alt('N'), screen.key(key::ctrl_home), screen.type(std::string(78, 'a')),
                 screen.key(0x0082), screen.type("b"), screen.key(key::enter);
         },
         std::string(78, 'a') + "b", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        // Clears the beeps of the case before, so that the figure compared below belongs to this
        // script alone.
        screen.reset_counts();
        c.script();
        EXPECT_EQ(run(), c.result);
        EXPECT_EQ(screen.beeps(), c.beeps);
    }
}

// A path of 34 characters is shown whole; at 35 it is shortened to "/..." and a tail that starts
// at a slash. In the third case the tail from /dealer would be 30 characters and is passed over
// for the one from /radios, with 23. Without a slash to start from, the last 29 characters are
// shown, as in the final case.
TEST(PathLine, LongPathsShowHeadDotsAndTail) {
    const struct {
        std::string text, display;
    } cases[] = {
        {"/tmp", "/tmp"},
        {"/home/dealer/radios/customers/2024", "/home/dealer/radios/customers/2024"},
        {"/home/dealer/radios/customers/2024/", "/.../radios/customers/2024/"},
        {"/home/dealer/radios/customers/northern-region", "/.../customers/northern-region"},
        {"/" + std::string(40, 'x'), "/..." + std::string(29, 'x')},
    };
    for (const auto& c : cases) {
        Path path(0, 0, 0x17, 0x39);
        path.set(c.text);
        EXPECT_EQ(path.display(), c.display);
    }
}

// Calls edit() directly, with no dialog and no script, so the effect of each key can be checked
// straight after the call. The part of the path hidden behind the dots can't be reached with the
// cursor, and must come through every edit unchanged.
TEST_F(Selector, PathEditingStaysInTheEditablePart) {
    Path path(7, 14, 0x17, 0x39);
    path.set("/home/dealer/radios/customers/northern-region");
    // "/.../customers/...": the first editable character is the 'c'.
    path.edit(key::home);
    EXPECT_EQ(screen.cursor_col(), 14 + 5);
    // The cursor is on the first editable character, so Backspace and Left must do nothing;
    // Backspace would otherwise remove a slash that belongs to the fixed part.
    path.edit(key::backspace);
    path.edit(key::left);
    EXPECT_EQ(path.text(), "/home/dealer/radios/customers/northern-region");
    path.edit(key::del);
    EXPECT_EQ(path.text(), "/home/dealer/radios/ustomers/northern-region");
    // Ins switches from inserting to overwriting: the 'C' replaces the 'u' under the cursor
    // instead of pushing it right. The second Ins switches back.
    path.edit(key::ins);
    path.edit(platform::key_for_char('C'));
    EXPECT_EQ(path.text(), "/home/dealer/radios/Cstomers/northern-region");
    path.edit(key::ins);
    path.edit(key::end);
    path.edit(platform::key_for_char('!'));
    EXPECT_EQ(path.text(), "/home/dealer/radios/Cstomers/northern-region!");
    EXPECT_EQ(screen.text(7, 14, 35), padded(path.display(), 35));
    EXPECT_EQ(screen.attr_at(7, 14), 0x39);

    // Eighty characters fill the path, so one more is refused with a beep. F3 is no editing key
    // here and gives the second beep, and neither changes the text.
    path.set(std::string(80, 'x'));
    const int beeps = screen.beeps();
    path.edit(platform::key_for_char('y'));
    path.edit(key::f3);
    EXPECT_EQ(screen.beeps() - beeps, 2);
    EXPECT_EQ(path.text(), std::string(80, 'x'));
}

} // namespace
