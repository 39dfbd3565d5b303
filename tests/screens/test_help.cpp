/*
 * Exercises the help viewer from outside, on a headless screen. The tests write a small TAVO.HLP,
 * queue keys, mouse events and look callbacks as a script, and then construct Help or call
 * display, which use the script up as they wait. A look callback checks the screen in the middle
 * of such a call, so it has to be queued before the call it belongs to. An empty script afterwards
 * shows that the viewer asked for as much input as expected.
 */
#include "screens/help/help.h"

#include "platform/dos.h"
#include "platform/keys.h"
#include "support/file_bytes.h"
#include "support/headless.h"
#include "support/toolkit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Double frame, text 70, highlight 7F.
const signed char atr[6] = {0, 0x70, 0x7F, 0x07, 0x0F, 0};

std::string numbered(int n) {
    return "LINE " + std::string(n < 10 ? "0" : "") + std::to_string(n);
}

// A topic of `count` lines named LINE 00, LINE 01...
std::string topic_of(int topic, int count) {
    std::string s = "\\" + std::to_string(topic) + "\r\n";
    for (int i = 0; i < count; ++i)
        s += numbered(i) + "\r\n";
    return s;
}

// The argument may be at most 60 characters long. A longer one makes the unsigned subtraction
// wrap, and building the string of spaces then throws.
std::string padded(const std::string& s) {
    return s + std::string(60 - s.size(), ' ');
}

class HelpTest : public test::ToolkitTest {
  protected:
    HelpTest() : ToolkitTest(platform::ScriptDelivery::when_waiting) {}
    ~HelpTest() override { platform::clear_injected_failures(); }

    // Rows 6 to 15 hold the window's text, columns 11 to 70.
    std::string window_row(int r) { return screen().text(6 + r, 11, 60); }
    void expect_lines_from(int first) {
        for (int r = 0; r < 10; ++r)
            EXPECT_EQ(window_row(r), padded(numbered(first + r))) << "window row " << r;
    }
    // The marks on the frame above and below the text.
    std::string upper_mark() { return screen().text(5, 60, 6); }
    std::string lower_mark() { return screen().text(16, 60, 6); }
    // The text row of a message box whose corner is at row 10, column 25.
    std::string message_row(int line, int width) { return screen().text(11 + line, 27, width); }

    test::TempDir dir_;
};

const std::string no_more(6, '\xCD');

// --- the index ---------------------------------------------------------------

// Programs started together each find the index missing and set out to
// build it: the one whose temporary is taken, or whose commit is beaten,
// uses the index another made, and none shows a message.
TEST_F(HelpTest, ProgramsStartedTogetherAllGetTheIndexWithoutAMessage) {
    // Long enough that the builds overlap.
    std::string text;
    for (int topic = 1; topic <= 60000; ++topic)
        text += "\\" + std::to_string(topic) + "\r\nTEXT\r\n";
    test::spit("TAVO.HLP", text);
    // The pipe is a starting gate. Nothing is written to it: each child blocks in read until the
    // last write end is closed, and end of file then releases them together.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> programs;
    for (int i = 0; i < 4; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            // The child's own copy of the write end must go first, or its read would never see end
            // of file and the parent would wait for it forever.
            close(start[1]);
            char go;
            (void)!read(start[0], &go, 1); // all set out at once
            platform::set_clock(nullptr);
            screen().set_idle_limit_ms(100); // a message waits for a key that never comes
            try {
                Help h("TAVO", atr);
                // _exit skips destructors and exit handlers, so a child cannot tear down the
                // fixture it inherited from the parent. Status 0 means the index has its proper
                // name and holds topic 60000, 1 that one of these is not so, 2 that an exception
                // came out.
                _exit(h.index_path() == "TAVO.HDX" && h.find(60000) > 0 ? 0 : 1);
            } catch (...) {
                _exit(2);
            }
        }
        ASSERT_GT(pid, 0);
        programs.push_back(pid);
    }
    close(start[0]);
    // Closing the parent's write end is what starts the children, so it comes after the last fork
    // and before the first waitpid.
    close(start[1]);
    for (const pid_t pid : programs) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // symlink_status does not follow links, so a leftover temporary is seen even if it is a link
    // to nothing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(".TAVO.HDX.tmp")));
    const std::string index = test::slurp("TAVO.HDX");
    // An index entry is the topic number and the byte offset of its text, past the marker line.
    // The file ends in TEXT and CR LF, six bytes, so the last topic's text starts at the size
    // minus 6. The leading line feed makes sure the number is matched whole.
    const std::string last = "\n60000, " + std::to_string(text.size() - 6) + "\r\n";
    ASSERT_GT(index.size(), last.size());
    EXPECT_EQ(index.substr(index.size() - last.size()), last);
}

TEST_F(HelpTest, WithoutAnIndexTopicsAreFoundByScanningTheHelpFile) {
    test::spit("TAVO.HLP", topic_of(3, 12));
    platform::inject_failure(platform::FileOp::open, EACCES, 1, "HDX");
    // Both message boxes come up inside the constructor, so their checks and keys are queued
    // before Help is made.
    screen().look([&] { EXPECT_EQ(message_row(0, 24), "CANNOT CREATE HELP INDEX"); });
    screen().key(key::enter);
    screen().look([&] { EXPECT_EQ(message_row(0, 17), "CANNOT BUILD HELP"); });
    screen().key(key::enter);
    Help h("TAVO", atr);
    EXPECT_TRUE(h.index_path().empty());
    EXPECT_FALSE(fs::exists("TAVO.HDX"));

    screen().look([&] { expect_lines_from(0); });
    screen().key(key::esc);
    h.display(3);
    EXPECT_TRUE(screen().script_empty());
}

// --- topics ----------------------------------------------------------------------

TEST_F(HelpTest, TopicsShowTheirTextCutToChunksOfFiftyNineCharacters) {
    const std::string seventy(70, 'X');
    test::spit("TAVO.HLP", test::dos_lines({"\\4", "FIRST", "\\8", seventy, "\\4", "SECOND", "\\9",
                                            "LAST", "LINE"}));
    const struct {
        int topic;
        std::string rows[3];
    } cases[] = {
        {4, {"FIRST", "", ""}}, // the first of two markers with the same number
        {8, {seventy.substr(0, 59), seventy.substr(59), ""}},
        {9, {"LAST", "LINE", ""}}, // the last entry of the index
    };
    Help h("TAVO", atr);
    for (const auto& c : cases) {
        screen().look([&] {
            for (int r = 0; r < 3; ++r)
                EXPECT_EQ(window_row(r), padded(c.rows[r])) << "topic " << c.topic << " row " << r;
            EXPECT_EQ(screen().text(5, 10, 62), "\xC9" + std::string(26, '\xCD') + "[HELP]" +
                                                    std::string(28, '\xCD') + "\xBB");
        });
        screen().key(key::esc);
        h.display(c.topic);
    }
    EXPECT_TRUE(screen().script_empty());
}

TEST_F(HelpTest, LineFeedsAloneEndLinesWithoutScrollingTheWindow) {
    std::string unix_text = topic_of(2, 12);
    std::erase(unix_text, '\r');
    test::spit("TAVO.HLP", unix_text);
    Help h("TAVO", atr);
    screen().look([&] { expect_lines_from(0); });
    screen().key(key::esc);
    h.display(2);
    EXPECT_TRUE(screen().script_empty());
}

TEST_F(HelpTest, TopicsThatCannotBeShownSayWhy) {
    // Topic 6 has a marker with no text before the next marker, and topic 99 has no marker, which
    // gives the two different messages.
    test::spit("TAVO.HLP", test::dos_lines({"\\1", "ONE", "\\6", "\\7", "SEVEN"}));
    const struct {
        int topic;
        std::string message;
    } cases[] = {{99, "INVALID HELP INDEX"}, {6, "SORRY, SOFTWARE BUG READING HELP"}};
    Help h("TAVO", atr);
    for (const auto& c : cases) {
        screen().look([&] {
            EXPECT_EQ(screen().text(11, 25, int(c.message.size()) + 4),
                      "\xBA " + c.message + " \xBA");
        });
        screen().key(key::enter);
        h.display(c.topic);
        EXPECT_EQ(window_row(0), std::string(60, ' ')) << "topic " << c.topic;
    }
    EXPECT_TRUE(screen().script_empty());
}

TEST_F(HelpTest, MissingHelpFileIsReportedAtStartAndOnEveryRequest) {
    screen().look([&] {
        EXPECT_EQ(message_row(0, 29), "SORRY, NO HELP FILE AVAILABLE");
        EXPECT_EQ(message_row(1, 28), "CHECK YOUR DISTRIBUTION DISK");
        EXPECT_EQ(message_row(2, 21), "     FOR 'NOSUCH.HLP'");
    });
    screen().key(key::enter);
    Help h("NOSUCH", atr);
    EXPECT_FALSE(h.available());

    screen().look([&] { EXPECT_EQ(message_row(0, 29), "SORRY, NO HELP FILE AVAILABLE"); });
    screen().key(key::enter);
    h.display(1);
    EXPECT_TRUE(screen().script_empty());
}

TEST_F(HelpTest, AHelpFileOrIndexThatCannotBeOpenedIsReported) {
    test::spit("TAVO.HLP", topic_of(3, 12));
    {
        // A current index, so that only opening it is left to fail.
        Help made("TAVO", atr);
        ASSERT_FALSE(made.index_path().empty());
    }
    // Losing the help file makes help unavailable. Losing the index alone does not, though
    // index_path is empty in both cases.
    const struct {
        const char* name_part;
        const char* message;
        bool available;
    } cases[] = {
        {"TAVO.HLP", "PROBLEM OPENING HELP FILE", false},
        {"TAVO.HDX", "CANNOT OPEN HELP FILE", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name_part);
        platform::inject_failure(platform::FileOp::open, EACCES, 1, c.name_part);
        const std::string message = c.message;
        // The callback holds `message` by reference; it runs inside the constructor below, while
        // the string is still alive.
        screen().look([&] { EXPECT_EQ(message_row(0, int(message.size())), message); });
        screen().key(key::enter);
        Help h("TAVO", atr);
        EXPECT_EQ(h.available(), c.available);
        EXPECT_TRUE(h.index_path().empty());
        EXPECT_TRUE(screen().script_empty());
    }
}

// --- the viewer ----------------------------------------------------------------

TEST_F(HelpTest, PgDnMovesNineLinesAndStopsAtTheLastWindow) {
    test::spit("TAVO.HLP", topic_of(2, 25));
    Help h("TAVO", atr);
    screen().look([&] {
        expect_lines_from(0);
        EXPECT_EQ(upper_mark(), no_more);
        EXPECT_EQ(lower_mark(), "MORE \x1F");
    });
    screen().key(key::pgdn);
    screen().look([&] {
        expect_lines_from(9);
        EXPECT_EQ(upper_mark(), "MORE \x1E");
        EXPECT_EQ(lower_mark(), "MORE \x1F");
    });
    screen().key(key::pgdn);
    screen().look([&] {
        expect_lines_from(15);
        EXPECT_EQ(upper_mark(), "MORE \x1E");
        EXPECT_EQ(lower_mark(), no_more);
        EXPECT_EQ(screen().char_at(14, 71), 0xB2); // the thumb at the end of the bar
    });
    screen().key(key::pgdn);
    screen().look([&] { expect_lines_from(15); });
    // PgUp counts from the clamped position: 15 less 9 is 6, not 9.
    screen().key(key::pgup);
    screen().look([&] { expect_lines_from(6); });
    screen().key(key::esc);
    h.display(2);
    EXPECT_TRUE(screen().script_empty());
}

TEST_F(HelpTest, OnlyTheFirstFortyLinesOfATopicAreShown) {
    test::spit("TAVO.HLP", topic_of(2, 45));
    Help h("TAVO", atr);
    for (int i = 0; i < 5; ++i)
        screen().key(key::pgdn);
    screen().look([&] {
        expect_lines_from(30);
        EXPECT_EQ(lower_mark(), no_more);
    });
    screen().key(key::esc);
    h.display(2);
    EXPECT_TRUE(screen().script_empty());
}

TEST_F(HelpTest, TenLinesFitAndNeitherScrollNorShowMarks) {
    test::spit("TAVO.HLP", topic_of(2, 10));
    Help h("TAVO", atr);
    screen().key(key::down);
    screen().key(key::pgdn);
    screen().look([&] {
        expect_lines_from(0);
        EXPECT_EQ(upper_mark(), no_more);
        EXPECT_EQ(lower_mark(), no_more);
        EXPECT_EQ(screen().char_at(7, 71), 0xB2); // the thumb where it started
    });
    screen().key(key::esc);
    h.display(2);
    EXPECT_TRUE(screen().script_empty());
}

TEST_F(HelpTest, WithoutAMarkTheFrameKeepsItsOwnLine) {
    // A single-line frame, as the monochrome colours give the viewer.
    const signed char single[6] = {1, 0x07, 0x70, 0x07, 0x0F, 0};
    test::spit("TAVO.HLP", topic_of(2, 25));
    Help h("TAVO", single);
    screen().look([&] {
        EXPECT_EQ(upper_mark(), std::string(6, '\xC4'));
        EXPECT_EQ(lower_mark(), "MORE \x1F");
    });
    screen().key(key::esc);
    h.display(2);
    EXPECT_TRUE(screen().script_empty());
}

TEST_F(HelpTest, ScrollBarArrowsAndThumbMoveTheText) {
    test::spit("TAVO.HLP", topic_of(2, 30));
    Help h("TAVO", atr);
    // Press and release on the down arrow: one line.
    screen().mouse(15, 71, 0);
    screen().mouse(15, 71, platform::mouse_left);
    screen().mouse(15, 71, 0);
    screen().look([&] { expect_lines_from(1); });
    // The thumb dragged to the last track cell: the last window.
    screen().mouse(7, 71, 0);
    // The pointer goes from row 7, where the thumb still is after one line, to row 14 with the
    // button held. Thirty lines less the ten in view make 20 the last start.
    screen().mouse(7, 71, platform::mouse_left);
    screen().mouse(14, 71, platform::mouse_left);
    screen().mouse(14, 71, 0);
    screen().look([&] { expect_lines_from(20); });
    screen().key(key::esc);
    h.display(2);
    EXPECT_TRUE(screen().script_empty());
}

TEST_F(HelpTest, ClosingPutsBackTheScreenAndTheCursor) {
    test::spit("TAVO.HLP", topic_of(2, 12));
    Help h("TAVO", atr);
    // Row 8 lies within the window's rows, so these marks are covered while help is open and have
    // to be put back.
    for (int c = 0; c < 80; ++c)
        platform::console().write_cell(8, c, platform::make_cell('#', 0x1E));
    platform::console().cursor_to(20, 7);
    const std::string row8 = screen().text(8, 0, 80);

    const struct {
        const char* how;
        std::function<void()> close;
    } cases[] = {{"right button",
                  [&] {
                      screen().mouse(3, 3, 0);
                      screen().mouse(3, 3, platform::mouse_right);
                  }},
                 {"Esc", [&] { screen().key(key::esc); }}};
    for (const auto& c : cases) {
        screen().look([&] { EXPECT_FALSE(screen().cursor_visible()); });
        // The closing events are queued only now, so they come after the look and belong to this
        // pass's display.
        c.close();
        h.display(2);
        EXPECT_EQ(screen().text(8, 0, 80), row8) << c.how;
        EXPECT_EQ(screen().cursor_row(), 20) << c.how;
        EXPECT_EQ(screen().cursor_col(), 7) << c.how;
    }
    EXPECT_TRUE(screen().script_empty());
}

} // namespace
