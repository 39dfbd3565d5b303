/*
 * Runs a whole screen frame, with menu bar, main area and message line, through scripted keys and
 * mouse moves, and checks the screen and the codes that come back. Constant tables describe the
 * bar and its pull-downs, and the fixture's spec joins them by position, so titles, enabled bits,
 * pull-downs and Alt keys must keep the same order. source handles input until there is something
 * to report: a command code, -2 for a menu closed without a choice, -3 for a break, or -4 for an
 * event left to the program.
 */
#include "tui/mensys.h"
#include "tui/ztui.h"

#include "platform/keys.h"
#include "support/toolkit.h"
#include "tui/bitvec.h"
#include "tui/eq.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// The checks below rely on three of these: 0x30 for plain bar text, 0x0F for the open menu's title
// and 0x34 for a hot letter.
constexpr signed char bar_attrs[6] = {1, 0x30, 0x0F, 0x38, 0x34, 0};
constexpr signed char main_attrs[6] = {0, 0x17, 0x1F, 0, 0, 0};
constexpr signed char msg_attrs[6] = {0, 0x70, 0x7F, 0, 0, 0};

// Three menus: " ONE" at column 0, " TWO" at 5, " THREE" at 10 (its hot
// letter H one place into the title).
constexpr std::array<const char*, 3> titles = {" ONE", " TWO", " THREE"};
// The high byte shifts the hot mark from the first letter after the blank. ONE starts at column 0
// and is marked at 1; THREE starts at 10 and, with a shift of 1, is marked at 12.
constexpr std::array<int, 3> title_hot = {'O', 'T', 0x0100 | 'H'};
const zMenuData bar = {3, titles.data(), nullptr, title_hot.data()};

constexpr std::array<const char*, 2> one_opts = {"APPLE", "BANANA"};
constexpr std::array<const char*, 2> one_cmts = {"  Apple comment", "  Banana comment"};
constexpr std::array<int, 2> one_hot = {'A', 'B'};
constexpr std::array<const char*, 1> two_opts = {"CHERRY"};
constexpr std::array<int, 1> two_hot = {'C'};
constexpr std::array<const char*, 3> three_opts = {"DATE", "ELDER", "FIG"};
constexpr std::array<int, 3> three_hot = {'D', 'E', 'F'};
const zMenuData one = {2, one_opts.data(), one_cmts.data(), one_hot.data()};
const zMenuData two = {1, two_opts.data(), nullptr, two_hot.data()};
const zMenuData three = {3, three_opts.data(), nullptr, three_hot.data()};

// Alt keys arrive with the scan code in the high byte and no character in the low one.
constexpr uint16_t alt_o = 0x1800, alt_t = 0x1400, alt_h = 0x2300;
constexpr std::array<int, 3> keys = {alt_o, alt_t, alt_h};
const std::array<const zMenuData*, 3> pulldowns = {&one, &two, &three};

// Row 0 is left to the bar, rows 1 to 23 go to the main area and row 24 to the message line.
constexpr zScreenSpec main_spec = {1, 0, 23, 79, main_attrs};
constexpr zScreenSpec msg_spec = {24, 0, 1, 80, msg_attrs};
constexpr char title_text[] = "  F10 for menus";

// s may have at most 80 characters; the unsigned subtraction would wrap for a longer one.
std::string pad(const std::string& s) {
    return s + std::string(80 - s.size(), ' ');
}

class Frame : public test::ToolkitTest {
  protected:
    Frame()
        : enabled{&all, &all, &all}, spec{&bar, bar_attrs, enabled.data(), pulldowns.data(),
                                          keys.data()} {}

    void script(const std::vector<uint16_t>& words) {
        for (uint16_t w : words)
            screen().key(w);
    }
    uint16_t ch(char c) { return platform::key_for_char(uint8_t(c)); }

    // Members are built in this order, and it matters: enabled points at all, and spec takes the
    // address of enabled's array. The three menus share one vector with all 16 bits set, so no
    // option is disabled.
    zBitVec16 all{0xFFFF};
    std::array<zBitVec*, 3> enabled;
    zMenSysSpec spec;
};

TEST_F(Frame, BuildsTheBarTheMainAreaAndTheMessageLineAndClearsTheScreenWhenDestroyed) {
    const int hidden = screen().mouse_hide_count();
    {
        zTUI frame(main_spec, msg_spec, spec, title_text, nullptr, nullptr);
        ASSERT_EQ(frame.status(), 0);
        EXPECT_EQ(screen().row_text(0), pad(" ONE  TWO  THREE"));
        EXPECT_EQ(screen().row_text(24), pad(title_text));
        // Columns 1, 6 and 12 hold the hot letters. Column 11 is the T of THREE, which stays plain
        // because its mark is on the H.
        const struct {
            int row, col;
            uint8_t attr;
        } cells[] = {
            {0, 0, 0x30},  {0, 1, 0x34},  {0, 2, 0x30},  {0, 6, 0x34},  {0, 11, 0x30},
            {0, 12, 0x34}, {0, 40, 0x30}, {5, 10, 0x17}, {5, 79, 0x17}, {24, 5, 0x70},
        };
        for (const auto& c : cells)
            EXPECT_EQ(screen().attr_at(c.row, c.col), c.attr) << c.row << "," << c.col;
        EXPECT_EQ(screen().mouse_hide_count(), hidden);
    }
    for (int r = 0; r < 25; ++r)
        EXPECT_EQ(screen().row_text(r), pad("")) << r;
    EXPECT_EQ(screen().attr_at(12, 40), 0x07);
    // The pointer stays hidden until the next frame shows it.
    EXPECT_EQ(screen().mouse_hide_count(), hidden + 1);
}

TEST_F(Frame, KeysOpenMenusAndGiveCommandCodes) {
    struct Case {
        std::vector<uint16_t> keys;
        int code;
    };
    // Enter gives the menu number in the high byte and the option in the low one, so 0x302 is
    // ELDER, second in the third menu. A hot letter gives the same code at once, and F1 on an
    // option adds 0x80, as in 0x382.
    const Case cases[] = {
        {{key::f10, key::enter}, 0x101},
        {{alt_h, key::f10, key::enter}, 0x101}, // F10 opens the first menu whatever was current
        {{alt_t, key::enter}, 0x201},
        {{key::f10, key::right, key::enter}, 0x201},
        {{key::f10, key::left, key::enter}, 0x301}, // wraps to the last
        {{alt_h, key::right, key::enter}, 0x101},   // and back to the first
        {{alt_h, key::down, key::f1}, 0x382},
        {{key::f10, key::down, key::space}, 0x116},
        {{alt_h, platform::key_for_char('e')}, 0x302},
        {{alt_o, key::f9, platform::key_for_char('z'), key::enter}, 0x101}, // unused keys dropped
    };
    // One frame serves all the cases, so each also starts from whatever menu the one before left
    // current.
    zTUI frame(main_spec, msg_spec, spec, title_text, nullptr, nullptr);
    for (const Case& c : cases) {
        script(c.keys);
        zEvent e;
        int extra = 0;
        EXPECT_EQ(frame.source(e, extra, 0), c.code) << std::hex << c.code;
        EXPECT_EQ(frame.menu_system()->pulldown(), nullptr);
    }
}

TEST_F(Frame, KeysTheMenusDoNotTakeComeBackToTheProgram) {
    zTUI frame(main_spec, msg_spec, spec, title_text, nullptr, nullptr);
    // With no menu open, Left, Enter and a plain o mean nothing to the bar; the letter needs Alt.
    // The event comes back unchanged in e.
    for (uint16_t k : {key::f1, key::left, key::enter, ch('o')}) {
        screen().key(k);
        zEvent e;
        int extra = 0;
        EXPECT_EQ(frame.source(e, extra, 0), -4);
        EXPECT_EQ(e.kind, ev_key);
        EXPECT_EQ(uint16_t(e.code), k);
    }
}

TEST_F(Frame, EscapeClosesTheMenuAndTheMessageLineWaitsForARedraw) {
    zTUI frame(main_spec, msg_spec, spec, title_text, nullptr, nullptr);
    script({key::f10, key::esc});
    zEvent e;
    int extra = 0;
    EXPECT_EQ(frame.source(e, extra, 0), -2);
    // Closing the menu leaves the message line blank. The title text returns only when source is
    // called with 1 as its last argument, as below.
    EXPECT_EQ(screen().row_text(24), pad(""));
    EXPECT_EQ(screen().text(1, 0, 12), std::string(12, ' '));
    EXPECT_EQ(screen().attr_at(0, 1), 0x34); // the title is no longer highlighted

    screen().key(key::f1);
    EXPECT_EQ(frame.source(e, extra, 1), -4);
    EXPECT_EQ(screen().row_text(24), pad(title_text));
}

TEST_F(Frame, TheOpenMenuShowsItsCommentsOnTheMessageLine) {
    zTUI frame(main_spec, msg_spec, spec, title_text, nullptr, nullptr);
    // The key goes straight to the handler, which returns 0 and leaves the menu open for
    // inspection; source would go on reading input until it had a result.
    zEvent e(ev_key, 0, 0, key::f10, 0);
    EXPECT_EQ(frame.menu_system()->handler(e, 0), 0);
    EXPECT_EQ(screen().row_text(24), pad("  Apple comment"));
    // The pull-down is as wide as its longest option plus 4: BANANA has 6 letters, which makes 10.
    EXPECT_EQ(screen().text(1, 0, 10), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(screen().attr_at(0, 1), 0x0F); // highlighted title, no hot mark

    // A pull-down opens below its own title.
    zEvent right(ev_key, 0, 0, key::right, 0);
    // Right closes ONE and opens TWO at column 5, under its title. TWO has no comments, so the
    // message line goes blank.
    EXPECT_EQ(frame.menu_system()->handler(right, 0), 0);
    EXPECT_EQ(frame.menu_system()->active_menu(), 1);
    EXPECT_EQ(screen().text(1, 5, 10), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(screen().row_text(24), pad(""));
}

TEST_F(Frame, CtrlBreakClosesTheOpenMenuAndReturnsTheBreakEvent) {
    zTUI frame(main_spec, msg_spec, spec, title_text, nullptr, nullptr);
    screen().key(alt_t);
    screen().ctrl_break();
    zEvent e;
    int extra = 0;
    // The break closes the menu and is still handed on in e, so the program can act on it too.
    EXPECT_EQ(frame.source(e, extra, 0), -3);
    EXPECT_EQ(e.kind, ev_break);
    EXPECT_EQ(frame.menu_system()->pulldown(), nullptr);
    EXPECT_EQ(screen().text(1, 5, 10), std::string(10, ' '));
    EXPECT_EQ(screen().attr_at(0, 6), 0x34);
}

TEST_F(Frame, MouseOnTheBar) {
    // Moves are played in order. Releasing the button on an option chooses it, while releasing it
    // on the title leaves the menu open. The first option is on row 2, below the bar and the frame
    // line, so row 3 of THREE is ELDER, 0x302.
    struct Case {
        std::vector<std::array<int, 3>> moves; // row, column, buttons
        int code;
    };
    const int L = platform::mouse_left, R = platform::mouse_right;
    // A button changes only where the pointer already is, as on a real mouse
    // where moving and pressing are reported one at a time.
    const Case cases[] = {
        // press on THREE, drag down onto ELDER, release
        {{{0, 12, 0}, {0, 12, L}, {2, 12, L}, {3, 12, L}, {3, 12, 0}}, 0x302},
        // press on ONE, drag along the bar onto TWO and down onto CHERRY
        {{{0, 1, 0}, {0, 1, L}, {0, 6, L}, {2, 7, L}, {2, 7, 0}}, 0x201},
        // click on ONE, then the right button anywhere
        {{{0, 1, 0}, {0, 1, L}, {0, 1, 0}, {2, 3, 0}, {2, 3, R}}, -2},
        // click on TWO, then press outside its menu
        {{{0, 6, 0}, {0, 6, L}, {0, 6, 0}, {15, 40, 0}, {15, 40, L}}, -2},
    };
    zTUI frame(main_spec, msg_spec, spec, title_text, nullptr, nullptr);
    for (const Case& c : cases) {
        // The whole gesture is scripted before source starts, as source reads on until the menu
        // closes.
        for (const auto& m : c.moves)
            screen().mouse(m[0], m[1], m[2]);
        zEvent e;
        int extra = 0;
        EXPECT_EQ(frame.source(e, extra, 0), c.code);
        EXPECT_EQ(frame.menu_system()->pulldown(), nullptr);
    }
}

} // namespace
