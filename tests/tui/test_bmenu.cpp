/*
 * Drives a BigMenu on the headless screen and compares three views of it: what process_event() or
 * select() returns, the position the menu reports, and the text and colours on the screen. Keys
 * and mouse events go straight in through send() or process_event(), or are queued on the screen
 * before select() reads them. top_option() counts from 0 while options and window rows count from
 * 1, so row r shows option top + r.
 */
#include "tui/bmenu.h"

#include "platform/keys.h"
#include "support/toolkit.h"
#include "tui/bitvec.h"
#include "tui/eq.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr signed char attrs[6] = {0, 0x1F, 0x4E, 0x19, 0x1E, 0};
// Must stay equal to attrs[2], the colour the highlighted row is drawn in; highlighted() compares
// cells with it.
constexpr uint8_t high_attr = 0x4E;

// The menu's top-left corner. Options "OPTION 001" make it 14 columns wide:
// window row r is screen row menu_row + r, the option number is at column
// menu_col + 9 and the scroll bar on the right frame line, column menu_col + 13.
constexpr int menu_row = 1, menu_col = 20, bar_col = menu_col + 13;

class ScrollingMenu : public test::ToolkitTest {
  protected:
    // `count` options "OPTION 001" ... all enabled except those in `off`.
    std::unique_ptr<BigMenu> make(int count, int rows, std::vector<int> off = {}) {
        texts.clear();
        pointers.clear();
        for (int n = 1; n <= count; ++n) {
            char text[24];
            std::snprintf(text, sizeof text, "OPTION %03d", n);
            texts.emplace_back(text);
        }
        // Pointers are taken only once all the texts are in. A growing vector moves its strings,
        // and a short string may keep its characters inside the object, so an earlier c_str()
        // could dangle.
        for (const std::string& t : texts)
            pointers.push_back(t.c_str());
        data = {count, pointers.data(), nullptr, nullptr};
        enabled = std::make_unique<zBitVecX>(unsigned(count));
        // Option n has bit n - 1, so 5 in `off` clears bit 4.
        for (int n = 1; n <= count; ++n)
            enabled->set(unsigned(n - 1));
        for (int n : off)
            enabled->reset(unsigned(n - 1));
        // The menu is handed pointers to the fixture's own members, which the next make()
        // overwrites, so work with one menu at a time.
        return std::make_unique<BigMenu>(menu_row, menu_col, rows, attrs, enabled.get(), &data);
    }
    // What process_event() leaves in `extra` is dropped here; the mouse test calls it directly
    // because it needs other starting values.
    int send(BigMenu& m, uint16_t key) {
        zEvent e(ev_key, 0, 0, key, 0);
        int extra = 0;
        return m.process_event(e, extra);
    }
    // The option number shown on window row r.
    int shown(int r) { return std::stoi(screen().text(menu_row + r, menu_col + 9, 3)); }
    bool highlighted(int r) { return screen().attr_at(menu_row + r, menu_col + 1) == high_attr; }

    std::vector<std::string> texts;
    std::vector<const char*> pointers;
    zMenuData data{};
    std::unique_ptr<zBitVecX> enabled;
};

// With 39 options in 10 rows the last top is 39 - 10 = 29, so the third PgDn goes from 20 to 29
// and not to 30. The highlight keeps its row while the window can move; one more press at an end
// takes it to the last or first row.
TEST_F(ScrollingMenu, PageKeysMoveTheWindowAndStopAtTheEnds) {
    auto m = make(39, 10);
    struct Step {
        uint16_t key;
        int top, row;
    };
    const Step steps[] = {
        {key::pgdn, 10, 1},  {key::pgdn, 20, 1}, {key::pgdn, 29, 1}, {key::pgdn, 29, 10},
        {key::pgup, 19, 10}, {key::pgup, 9, 10}, {key::pgup, 0, 10}, {key::pgup, 0, 1},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(send(*m, s.key), -4);
        EXPECT_EQ(m->top_option(), s.top);
        EXPECT_EQ(m->current_row(), s.row);
        EXPECT_EQ(shown(1), s.top + 1);
        EXPECT_EQ(shown(10), s.top + 10);
        EXPECT_TRUE(highlighted(s.row));
    }
    // The steps end at top 0, row 1, so Enter gives option 1.
    EXPECT_EQ(send(*m, key::enter), 1);
}

TEST_F(ScrollingMenu, SelectCentresTheInitialOption) {
    auto m = make(39, 10);
    // Queued beforehand, because select() does not return until something ends it.
    screen().key(key::enter);

    EXPECT_EQ(m->select(20), 20);
    // Option 20 lands on row 6 with the top at 14: 14 + 6 = 20, leaving options 15 to 24 in view.
    EXPECT_EQ(shown(1), 15);
    EXPECT_EQ(shown(10), 24);
    EXPECT_EQ(m->current_row(), 6);
    EXPECT_TRUE(highlighted(6));
    EXPECT_FALSE(highlighted(5));
}

TEST_F(ScrollingMenu, ArrowsScrollAtTheWindowEdgesWithoutWrapping) {
    auto m = make(39, 10);
    struct Step {
        uint16_t key;
        int times, result, top, row;
    };
    // Each step goes on from where the last one ended. Nine Downs only move the highlight from row
    // 1 to 10, the tenth scrolls the list by one; at option 1 and at option 39 a further arrow
    // changes nothing and still returns 0.
    const Step steps[] = {
        {key::down, 9, 0, 0, 10},  {key::down, 1, 0, 1, 10}, {key::up, 9, 0, 1, 1},
        {key::up, 1, 0, 0, 1},     {key::up, 1, 0, 0, 1},    {key::pgdn, 4, -4, 29, 10},
        {key::down, 1, 0, 29, 10},
    };
    for (const Step& s : steps) {
        for (int i = 0; i < s.times; ++i)
            EXPECT_EQ(send(*m, s.key), s.result);
        EXPECT_EQ(m->top_option(), s.top);
        EXPECT_EQ(m->current_row(), s.row);
        EXPECT_EQ(shown(1), s.top + 1);
        EXPECT_EQ(shown(10), s.top + 10);
        EXPECT_TRUE(highlighted(s.row));
    }
}

TEST_F(ScrollingMenu, OptionsThatCannotBeChosenAreSkippedAndNeverChosen) {
    auto m = make(39, 10, {5, 38, 39});
    for (int i = 0; i < 4; ++i)
        send(*m, key::down);
    // Four Downs visit 2, 3, 4 and 6, since 5 is passed over.
    EXPECT_EQ(m->current_option(), 6);

    // PgDn at the end puts the highlight on the last row, which holds 39.
    for (int i = 0; i < 4; ++i)
        send(*m, key::pgdn);
    EXPECT_EQ(m->current_option(), 39);
    // The position may rest on an option that is not enabled, but it is then not shown highlighted
    // and Enter returns 0.
    EXPECT_FALSE(highlighted(10));
    EXPECT_EQ(send(*m, key::enter), 0);

    // Up from 39 passes over 38 and stops at 37, which is row 8 with the top at 29.
    EXPECT_EQ(send(*m, key::up), 0);
    EXPECT_EQ(m->current_option(), 37);
    // Nothing further down can be chosen: Down stays where it is.
    EXPECT_EQ(send(*m, key::down), 0);
    EXPECT_EQ(m->current_option(), 37);
    EXPECT_TRUE(highlighted(8));
    EXPECT_EQ(send(*m, key::enter), 37);
}

TEST_F(ScrollingMenu, ScrollBarResultsMoveTheWindow) {
    struct Case {
        int code, top;
    };
    // Codes from 0x2200 carry a percentage of the last top, 105 - 12 = 93: 50 gives 46.5, cut to
    // 46, and 100 gives 93. 0x2001 moves the window one option down, and 0x2000 leaves it at 0.
    const Case cases[] = {
        {0x2200 + 50, 46}, {0x2200 + 100, 93}, {0x2200, 0}, {0x2001, 1}, {0x2000, 0},
    };
    for (const Case& c : cases) {
        // A new menu for each case, so that each starts from top 0.
        auto m = make(105, 12);
        m->scroll_bar_result(c.code);
        EXPECT_EQ(m->top_option(), c.top) << std::hex << c.code;
        EXPECT_EQ(shown(1), c.top + 1);
        EXPECT_EQ(shown(12), c.top + 12);
    }
}

TEST_F(ScrollingMenu, TheBarOnTheRightFrameScrollsTheList) {
    // Bar of 12 cells: arrows on rows 2 and 13, track cells on rows 3 to 12.
    struct Case {
        int row, top;
    };
    const Case cases[] = {
        {13, 1}, // down arrow
        {8, 51}, // thumb to track cell 5: 55 % of 93
    };
    for (const Case& c : cases) {
        auto m = make(105, 12);
        // Row 8 is track cell 5, counted from 0 at row 3, and 55 * 93 / 100 = 51.15 is cut to 51.
        // The click scrolls without choosing, so select() runs on until the Esc and returns -2.
        screen().mouse(c.row, bar_col, 0);
        screen().click(c.row, bar_col);
        screen().key(key::esc);
        EXPECT_EQ(m->select(), -2);
        EXPECT_EQ(m->top_option(), c.top) << c.row;
        EXPECT_EQ(shown(1), c.top + 1);
    }
}

// The window scrolled to options 11 to 20 (thumb at 50 %), option 14 not
// enabled: the mouse works on the option shown on a row, not on the row.
TEST_F(ScrollingMenu, MousePressesMoveTheHighlightOntoTheOptionShownOnTheRow) {
    // `extra` is the value process_event() receives by reference. It matters to the outcome: the
    // same move onto row 3 takes the highlight to 13 when it is 1, and leaves it at 11 when it is
    // 0.
    struct Case {
        int row, col, code, extra;
        int result, current;
    };
    const int col = menu_col + 4;
    const Case cases[] = {
        {menu_row + 3, col, left_pressed, 0, 0, 13},
        {menu_row + 4, col, left_pressed, 0, 0, 11},   // cannot be chosen
        {menu_row + 3, col, mouse_moved, 1, 0, 13},    // dragged onto it
        {menu_row + 3, col, mouse_moved, 0, -4, 11},   // plain move
        {menu_row + 3, col, left_released, 0, 11, 11}, // chooses the highlighted option
        {menu_row + 4, col, left_released, 0, 0, 11},
        {menu_row + 3, bar_col, left_pressed, 0, -4, 11}, // the right frame
        {menu_row, col, left_pressed, 0, -4, 11},         // the top frame
        {20, 60, left_pressed, 0, -2, 11},                // outside: cancelled
        {20, 60, left_released, 0, -4, 11},
        {menu_row + 3, col, right_pressed, 0, -2, 11},
    };
    for (const Case& c : cases) {
        auto m = make(30, 10, {14});
        // 50 % of the last top, 30 - 10 = 20, puts the top at 10: row 3 shows 13, row 4 shows 14,
        // and the highlight starts on row 1, option 11.
        m->scroll_bar_result(0x2200 + 50);
        // zEvent takes the column before the row, the reverse of screen().mouse().
        zEvent e(ev_mouse, c.col, c.row, c.code, 0);
        int extra = c.extra;
        EXPECT_EQ(m->process_event(e, extra), c.result)
            << "row " << c.row << " col " << c.col << " code " << c.code;
        EXPECT_EQ(m->current_option(), c.current);
        // With the top at 10, option minus 10 is the window row.
        EXPECT_TRUE(highlighted(c.current - 10));
        // Only the results of -2 clear `active`; after the others the menu goes on.
        EXPECT_EQ(m->active, c.result == -2 ? 0 : 1);
    }
}

TEST_F(ScrollingMenu, PressDragAndReleaseChoosesTheOptionUnderThePointer) {
    auto m = make(30, 10, {14});
    m->scroll_bar_result(0x2200 + 50);
    const int col = menu_col + 3, left = platform::mouse_left;
    // The pointer first arrives with no button down, so the next entry is a press and the later
    // ones are drags. The highlight goes from option 12, past row 4, to option 16 on row 6, where
    // the release chooses it.
    screen().mouse(menu_row + 2, col, 0);
    screen().mouse(menu_row + 2, col, left);
    screen().mouse(menu_row + 4, col, left); // 14 cannot be chosen: the highlight stays
    screen().mouse(menu_row + 6, col, left);
    screen().mouse(menu_row + 6, col, 0);

    EXPECT_EQ(m->select(), 16);
    EXPECT_TRUE(highlighted(6));
    EXPECT_EQ(m->top_option(), 10);
}

TEST_F(ScrollingMenu, DestructionPutsBackTheScreenUnderTheMenuAndItsBar) {
    zScreenArea background(0, 0, 25, 80, attrs, 0, 0);
    for (int r = 0; r < 25; ++r) {
        // Every row gets its own number, so a row put back in the wrong place would show up in the
        // comparison.
        background.rowcol(r, 0);
        background.printf("%02d ............................................", r);
    }
    std::vector<std::string> before;
    for (int r = 0; r < 25; ++r)
        before.push_back(screen().row_text(r));
    const int hidden = screen().mouse_hide_count();

    // Built and destroyed in one statement; the mouse hide count must come out as it went in, or
    // the pointer would stay hidden or show too early.
    make(39, 10).reset();

    for (int r = 0; r < 25; ++r)
        EXPECT_EQ(screen().row_text(r), before[r]) << r;
    EXPECT_EQ(screen().mouse_hide_count(), hidden);
}

} // namespace
