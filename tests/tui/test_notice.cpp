/*
 * Checks the boxes that talk to the user: zNotice, which waits to be dismissed, zButton, which
 * counts presses, and zDecision, which joins a text with an OK and a CANCEL button. The fixture
 * fills the screen with a pattern and remembers it, so a box's size, place and clean-up can be
 * compared with what lay beneath. Return codes are tested by passing events to process_event;
 * wait() and choice() instead read scripted input through the shared queue zEQ, which drain() must
 * empty between cases.
 */
#include "tui/button.h"
#include "tui/notice.h"

#include "platform/console.h"
#include "platform/keys.h"
#include "support/toolkit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Single-line frames, text 70, highlight 7F.
const signed char attrs[6] = {1, 0x70, 0x7F, 0x07, 0x0F, 0};

std::string frame_top(int width) {
    return "\xDA" + std::string(width - 2, '\xC4') + "\xBF";
}
std::string frame_bottom(int width) {
    return "\xC0" + std::string(width - 2, '\xC4') + "\xD9";
}

// The pointer reaches the cell before the button goes down, so the queue
// reports the move and the press at polls of their own.
void click(platform::HeadlessConsole& s, int row, int col, int button = platform::mouse_left) {
    s.mouse(row, col);
    s.click(row, col, button);
}

class Dialog : public test::ToolkitTest {
  public:
    Dialog() {
        // A patterned screen, so that what a box puts back can be checked.
        for (int r = 0; r < platform::screen_rows; ++r)
            for (int c = 0; c < platform::screen_cols; ++c)
                platform::console().write_cell(r, c,
                                               platform::make_cell(uint8_t('a' + (r + c) % 26), 7));
        // Taken once the pattern is in place. Only characters are kept, so the later comparison
        // does not see attributes.
        for (int r = 0; r < platform::screen_rows; ++r)
            before[r] = screen().row_text(r);
    }
    // Takes whatever is left of the script and the queue.
    void drain() {
        // Moves the pointer away with no button down, in case a script ended on a press.
        screen().mouse(0, 0);
        // Both tests are needed: the queue can be empty while the script still holds steps that
        // have not become events.
        while (zEQ.get(ev_all, 0).kind != ev_none || !screen().script_empty())
            zEQ.flush(ev_all);
    }
    void expect_screen_restored() {
        for (int r = 0; r < platform::screen_rows; ++r)
            EXPECT_EQ(screen().row_text(r), before[r]) << "row " << r;
    }
    std::string before[platform::screen_rows];
};

// --- zNotice -----------------------------------------------------------------

TEST(NoticeSize, HeightFromLineFeedsWidthFromTheLongestLine) {
    // Height is the number of line feeds plus 3, for the last text row and the two frame rows;
    // width is the longest line plus 4. BUILDING HELP has 13 characters, giving 17, and one line
    // feed gives 4 rows.
    const struct {
        const char* text;
        int height, maxw, width;
    } cases[] = {
        {"", 3, 0, 4},
        {" SAVES OK ", 3, 10, 14},
        {"BUILDING HELP\nPLEASE WAIT", 4, 13, 17},
        {"SHORT\nTHE LONGEST ONE\nMID", 5, 15, 19},
        {"SAVED\n", 4, 5, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // This call must come first: howwide() takes no text and works from what howhigh()
        // measured, the longest line being left in the static maxw.
        EXPECT_EQ(zNotice::howhigh(c.text), c.height);
        EXPECT_EQ(zNotice::maxw, c.maxw);
        EXPECT_EQ(zNotice::howwide(), c.width);
    }
}

TEST_F(Dialog, NoticeFramesItsTextAndPutsBackTheScreen) {
    {
        // Covers rows 10 to 13 and columns 25 to 41, which puts the shadow on row 14 from column
        // 26 and on column 42 from row 11.
        zNotice n(10, 25, attrs, "BUILDING HELP\nPLEASE WAIT", 1);
        ASSERT_EQ(n.status_code(), 0);
        EXPECT_EQ(screen().text(10, 25, 17), frame_top(17));
        EXPECT_EQ(screen().text(11, 25, 17), "\xB3 BUILDING HELP \xB3");
        EXPECT_EQ(screen().text(12, 25, 17), "\xB3 PLEASE WAIT   \xB3");
        EXPECT_EQ(screen().text(13, 25, 17), frame_bottom(17));
        EXPECT_EQ(screen().row_text(9), before[9]);
        EXPECT_EQ(screen().text(14, 0, 26), before[14].substr(0, 26));
        EXPECT_EQ(screen().attr_at(11, 27), 0x70);
        EXPECT_EQ(screen().attr_at(14, 26), 0x03) << "shadow below";
        EXPECT_EQ(screen().attr_at(11, 42), 0x03) << "shadow to the right";
        EXPECT_EQ(screen().char_at(14, 26), before[14][26]);
        EXPECT_EQ(n.active, 1);
    }
    expect_screen_restored();
}

TEST_F(Dialog, NoticeEndingWithALineFeedHasAnEmptyLastRow) {
    // The line feed opens a second, empty line, so the box has four rows, 3 to 6.
    zNotice n(3, 4, attrs, "SAVED\n", 0);
    EXPECT_EQ(screen().text(4, 4, 9), "\xB3 SAVED \xB3");
    EXPECT_EQ(screen().text(5, 4, 9), "\xB3       \xB3");
    EXPECT_EQ(screen().text(6, 4, 9), frame_bottom(9));
}

TEST_F(Dialog, NoticeTakesKeysAndButtonPressesOnly) {
    zNotice n(10, 25, attrs, " SAVES OK ", 1);
    // 0 is the result for the kinds of event that end wait(), -4 for those it passes over. One
    // notice takes them all, as an accepted event changes nothing for those after it.
    const struct {
        int kind, code;
        int expected;
    } cases[] = {
        {ev_key, key::esc, 0},
        {ev_key, 0x1E61, 0},
        {ev_mouse, left_pressed, 0},
        {ev_mouse, right_pressed, 0},
        {ev_mouse, mouse_moved, -4},
        {ev_mouse, left_released, -4},
        {ev_mouse, right_released, -4},
        {ev_timer, 0, -4},
        {ev_break, 0, -4},
        {ev_none, 0, -4},
    };
    for (const auto& c : cases) {
        zEvent e(event_t(c.kind), 0, 0, c.code, 0);
        int extra = 0;
        EXPECT_EQ(n.process_event(e, extra), c.expected) << c.kind << " " << c.code;
    }
}

TEST_F(Dialog, NoticeWaitOutlastsMovesTimersAndBreaks) {
    const std::function<void(platform::HeadlessConsole&)> endings[] = {
        [](platform::HeadlessConsole& s) { s.key(key::enter); },
        [](platform::HeadlessConsole& s) { s.mouse(3, 3, platform::mouse_left); },
        [](platform::HeadlessConsole& s) { s.mouse(3, 3, platform::mouse_middle); },
        [](platform::HeadlessConsole& s) { s.mouse(3, 3, platform::mouse_right); },
    };
    for (const auto& ending : endings) {
        zNotice n(10, 25, attrs, " SAVES OK ", 1);
        zEQ.set_timer(1);
        // Moves the pointer to the cell the endings press in, so the press comes without a further
        // move.
        screen().mouse(3, 3);
        screen().pause_ms(200);
        screen().ctrl_break();
        ending(screen());
        n.wait();
        // Shows that wait() did not return early: had the move, the timer or the break ended it,
        // the ending would still be in the script.
        EXPECT_TRUE(screen().script_empty());
        drain();
    }
}

// --- zButton -----------------------------------------------------------------

TEST_F(Dialog, ButtonCountsPressesInsideIt) {
    zButton b(4, 10, "OK", attrs, 1, 0, 0);
    EXPECT_EQ(screen().text(4, 10, 6), frame_top(6));
    EXPECT_EQ(screen().text(5, 10, 6), "\xB3 OK \xB3");
    EXPECT_EQ(screen().attr_at(5, 12), 0x7F);
    EXPECT_EQ(screen().attr_at(5, 11), 0x70);
    // The results build on each other, so the order matters: a left press inside returns the
    // running count, and the final 3 shows that nothing in between added to it. The box covers
    // rows 4 to 6 and columns 10 to 15, frame included, so (6, 15) is its bottom right corner,
    // while (5, 16) and (3, 10) lie one cell outside.
    const struct {
        int kind, code, row, col;
        int expected;
    } cases[] = {
        {ev_mouse, left_pressed, 5, 12, 1},
        {ev_mouse, left_pressed, 6, 15, 2},
        {ev_mouse, left_pressed, 5, 16, -4},
        {ev_mouse, left_pressed, 3, 10, -4},
        {ev_mouse, right_pressed, 5, 12, -2},
        {ev_mouse, left_released, 5, 12, -4},
        {ev_key, key::esc, 0, 0, -2},
        {ev_key, key::enter, 0, 0, -4},
        {ev_timer, 0, 0, 0, -3},
        {ev_break, 0, 0, 0, -3},
        {ev_mouse, left_pressed, 4, 10, 3},
    };
    for (const auto& c : cases) {
        zEvent e(event_t(c.kind), c.col, c.row, c.code, 0);
        int extra = 0;
        EXPECT_EQ(b.process_event(e, extra), c.expected)
            << c.kind << " " << c.code << " at " << c.row << "," << c.col;
    }
}

// --- zDecision ---------------------------------------------------------------

TEST_F(Dialog, DecisionOfOneShortLine) {
    {
        // The buttons set the width: 6 for OK, 2 between, 10 for CANCEL and a blank and a frame
        // cell on each side make 22, more than the 14 the text needs.
        zDecision d(5, 20, "SAVE DATA?", attrs, 0);
        ASSERT_EQ(d.status_code(), 0);
        EXPECT_EQ(screen().text(5, 20, 22), frame_top(22));
        EXPECT_EQ(screen().text(6, 20, 22), "\xB3     SAVE DATA?     \xB3");
        EXPECT_EQ(screen().text(7, 20, 22),
                  "\xB3 " + frame_top(6) + "  " + frame_top(10) + " \xB3");
        EXPECT_EQ(screen().text(8, 20, 22), "\xB3 \xB3 OK \xB3  \xB3 CANCEL \xB3 \xB3");
        EXPECT_EQ(screen().text(9, 20, 22),
                  "\xB3 " + frame_bottom(6) + "  " + frame_bottom(10) + " \xB3");
        EXPECT_EQ(screen().text(10, 20, 22), frame_bottom(22));
        EXPECT_EQ(screen().row_text(11), before[11]);
        EXPECT_EQ(screen().text(6, 42, 10), before[6].substr(42, 10));
        EXPECT_EQ(screen().attr_at(8, 24), 0x7F) << "OK is highlighted";
        EXPECT_EQ(screen().attr_at(8, 32), 0x70) << "CANCEL is not";
    }
    expect_screen_restored();
}

TEST_F(Dialog, DecisionSizeAndPlaces) {
    // Width is the larger of 22 and the longest line plus 4. Each line starts at (width - length)
    // / 2 and OK at (width - 18) / 2, rounded down: in the last case the width is 23 + 4 = 27, AB
    // starts at 25 / 2 = 12 and OK at 9 / 2 = 4.
    const struct {
        const char* text;
        int height, width;
        int line1_col, line2_col; // box columns
        int b;                    // OK's first box column
    } cases[] = {
        {"SAVE DATA?", 6, 22, 6, -1, 2},
        {"AN", 6, 22, 10, -1, 2},
        {"123456789012345678901234567890", 6, 34, 2, -1, 8},
        {"LINE ONE\nSECOND LINE HERE", 7, 22, 7, 3, 2},
        {"AB\n12345678901234567890123", 7, 27, 12, 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const int row = 4, col = 10;
        zDecision d(row, col, c.text, attrs, 0);
        const int bottom = row + c.height - 1, right = col + c.width - 1;
        EXPECT_EQ(screen().char_at(row, col), 0xDA);
        EXPECT_EQ(screen().char_at(bottom, right), 0xD9);
        EXPECT_EQ(screen().char_at(bottom + 1, col), uint8_t(before[bottom + 1][col]));
        EXPECT_EQ(screen().char_at(row, right + 1), uint8_t(before[row][right + 1]));
        const std::string text = c.text;
        // Without a line feed this is npos and substr(0, feed) is the whole text; a line2_col of
        // -1 then skips the second check.
        const size_t feed = text.find('\n');
        EXPECT_EQ(screen().text(row + 1, col + c.line1_col, int(text.substr(0, feed).size())),
                  text.substr(0, feed));
        if (c.line2_col >= 0) {
            EXPECT_EQ(screen().text(row + 2, col + c.line2_col, int(text.size() - feed - 1)),
                      text.substr(feed + 1));
        }
        const int buttons = bottom - 3;
        EXPECT_EQ(screen().text(buttons, col + c.b, 6), frame_top(6));
        EXPECT_EQ(screen().text(buttons + 1, col + c.b + 8, 10), "\xB3 CANCEL \xB3");
        EXPECT_EQ(screen().text(buttons + 2, col + c.b + 8, 10), frame_bottom(10));
    }
}

TEST_F(Dialog, DecisionAnswers) {
    // The box: rows 5-10, columns 20-41; OK on 7-9 at 22-27, CANCEL at 30-39.
    using Script = std::function<void(platform::HeadlessConsole&)>;
    const struct {
        const char* name;
        Script script;
        int answer;
    } cases[] = {
        {"Enter", [](auto& s) { s.key(key::enter); }, 1},
        {"y", [](auto& s) { s.type("y"); }, 1},
        {"Y", [](auto& s) { s.type("Y"); }, 1},
        {"n", [](auto& s) { s.type("n"); }, 0},
        {"Esc", [](auto& s) { s.key(key::esc); }, 0},
        {"Space", [](auto& s) { s.key(key::space); }, 0},
        {"F1", [](auto& s) { s.key(key::f1); }, 0},
        {"right click on OK", [](auto& s) { click(s, 8, 24, platform::mouse_right); }, 0},
        {"right click elsewhere", [](auto& s) { click(s, 20, 70, platform::mouse_right); }, 0},
        {"left click on OK", [](auto& s) { click(s, 8, 24); }, 1},
        {"left click on OK's frame", [](auto& s) { click(s, 9, 27); }, 1},
        {"left click on CANCEL", [](auto& s) { click(s, 7, 39); }, 0},
        {"clicks elsewhere are ignored",
         [](auto& s) {
             // In turn the gap between the buttons, the text row and a place outside the box. If
             // one of them cancelled, the answer would be 0 in spite of the y.
             click(s, 8, 28);
             click(s, 6, 21);
             click(s, 20, 70);
             s.type("y");
         },
         1},
        {"clicks elsewhere are ignored, then no",
         [](auto& s) {
             click(s, 8, 21);
             s.type("n");
         },
         0},
        {"Ctrl-Break", [](auto& s) { s.ctrl_break(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zDecision d(5, 20, "SAVE DATA?", attrs, 0);
        c.script(screen());
        EXPECT_EQ(d.choice(), c.answer);
        // What the answer left unread would otherwise go to the next case's box.
        drain();
    }
}

TEST_F(Dialog, DecisionHandsBackATimerEvent) {
    zDecision d(5, 20, "SAVE DATA?", attrs, 0);
    zEQ.set_timer(1);
    screen().mouse(20, 70);
    screen().pause_ms(200);
    screen().type("y");
    zEvent e = zEQ.get(ev_all, 1);
    int extra = 0;
    // A timer event comes back as -3 and settles nothing, so choice() below can go on to the y.
    EXPECT_EQ(d.process_event(e, extra), -3);
    EXPECT_EQ(e.kind, ev_timer);
    EXPECT_EQ(d.choice(), 1) << "the key after the timer still answers";
}

} // namespace
