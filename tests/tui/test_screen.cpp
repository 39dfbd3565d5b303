/*
 * Checks that zScreenArea draws, wraps, scrolls and clears inside its own rectangle, and that
 * zRectangle works out edges and positions correctly. The tests write through an area in its own
 * coordinates, then read the simulated screen in absolute ones. A saved area puts back what it
 * covered in its destructor, so inner blocks set the moment of the restore, and nested areas must
 * close in reverse order. Snapshots of the whole screen taken beforehand show what has to be
 * unchanged.
 */
#include "tui/screen.h"

#include "platform/console.h"
#include "support/toolkit.h"
#include "tui/eq.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::cell_t;
using platform::make_cell;

constexpr signed char attrs[6] = {0, 0x1E, 0x70, 0x18, 0x1C, 0};

class ScreenArea : public test::ToolkitTest {
  public:
    // Every cell distinct, so a cell put back in the wrong place shows.
    void fill_pattern() {
        // Characters run from '!' to 'z', so no cell of the pattern is blank and a cleared one
        // stands out.
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                screen().write_cell(r, c,
                                    make_cell(uint8_t('!' + (r * 7 + c) % 90), uint8_t(r + c)));
    }
    // Row by row, so cell (r, c) is element r * 80 + c, as the checks index it.
    std::vector<cell_t> snapshot() const {
        std::vector<cell_t> cells;
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                cells.push_back(platform_.screen.read_cell(r, c));
        return cells;
    }
};

TEST_F(ScreenArea, SavedAreaClearsShadowsAndRestoresInReverseOrder) {
    fill_pattern();
    // Both areas save the cursor as they open: closing upper must give back (0, 0), set below, and
    // closing lower this place.
    screen().cursor_to(20, 33);
    const std::vector<cell_t> before = snapshot();
    {
        // Covers rows 2 to 6 and columns 3 to 12. The shadow misses (7, 3) and (2, 13), which must
        // keep their old cells.
        zScreenArea lower(2, 3, 5, 10, attrs, 1, 1);
        EXPECT_EQ(screen().text(4, 3, 10), std::string(10, ' '));
        EXPECT_EQ(screen().attr_at(4, 3), 0x1E);
        // Shadow: the row below from left + 1 to right + 1, the column to the
        // right from top + 1; characters kept, attribute 03.
        for (int c = 4; c <= 13; ++c) {
            EXPECT_EQ(screen().attr_at(7, c), 0x03) << "col " << c;
            EXPECT_EQ(screen().read_cell(7, c) & 0xFF, before[7 * 80 + c] & 0xFF);
        }
        for (int r = 3; r <= 6; ++r)
            EXPECT_EQ(screen().attr_at(r, 13), 0x03) << "row " << r;
        EXPECT_EQ(screen().read_cell(7, 3), before[7 * 80 + 3]);
        EXPECT_EQ(screen().read_cell(2, 13), before[2 * 80 + 13]);

        lower.puts("LOWER");
        screen().cursor_to(0, 0);
        {
            // Overlaps lower and its shadow, so what it saves and must put back includes them,
            // such as the shadow cell (7, 8).
            zScreenArea upper(5, 8, 6, 12, attrs, 1, 1);
            upper.puts("UPPER");
            EXPECT_EQ(screen().text(5, 8, 5), "UPPER");
        }
        EXPECT_EQ(screen().text(2, 3, 10), "LOWER     ");
        EXPECT_EQ(screen().attr_at(7, 8), 0x03);
        EXPECT_EQ(screen().cursor_row(), 0);
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(screen().cursor_row(), 20);
    EXPECT_EQ(screen().cursor_col(), 33);
}

TEST_F(ScreenArea, UnsavedAreaLeavesTheScreenAlone) {
    fill_pattern();
    const std::vector<cell_t> before = snapshot();
    {
        // With the save flag 0 the constructor neither clears nor draws the shadow asked for, and
        // nothing is put back at the end: AB stays.
        zScreenArea area(2, 3, 5, 10, attrs, 0, 1);
        EXPECT_EQ(snapshot(), before);
        area.puts("AB");
    }
    EXPECT_EQ(screen().text(2, 3, 3), std::string("AB") + char(before[2 * 80 + 5] & 0xFF));
}

TEST_F(ScreenArea, WrapsAtTheRightEdgeAndScrollsAtTheBottomRightCell) {
    zScreenArea area(10, 20, 3, 5, attrs, 1);
    area.puts("ABCDEFGHIJ");
    // Ten characters fill two rows of five; the wrap comes with the last one, not with the next,
    // so the position is already on row 2.
    EXPECT_EQ(area.getrow(), 2);
    EXPECT_EQ(area.getcol(), 0);
    EXPECT_EQ(screen().text(11, 20, 5), "FGHIJ");

    // Exactly filling the bottom row scrolls once, at the last character.
    area.puts("KLMNO");
    EXPECT_EQ(screen().text(10, 20, 5), "FGHIJ");
    EXPECT_EQ(screen().text(11, 20, 5), "KLMNO");
    EXPECT_EQ(screen().text(12, 20, 5), "     ");
    EXPECT_EQ(screen().attr_at(12, 24), 0x1E);
    EXPECT_EQ(area.getrow(), 2);
    EXPECT_EQ(area.getcol(), 0);

    // A long formatted text on the bottom row keeps scrolling; nothing
    // escapes the rectangle.
    EXPECT_EQ(area.printf("%s-%d", "PQRSTUVW", 12), 11);
    // The eleven characters PQRSTUVW-12 fill the bottom row twice, scrolling each time, and leave
    // the 2 alone on it.
    EXPECT_EQ(screen().text(10, 20, 5), "PQRST");
    EXPECT_EQ(screen().text(11, 20, 5), "UVW-1");
    EXPECT_EQ(screen().text(12, 20, 5), "2    ");
    EXPECT_EQ(screen().text(13, 20, 5), "     ");
    EXPECT_EQ(screen().char_at(12, 25), ' ');
}

TEST_F(ScreenArea, ControlCharacters) {
    // A tab goes to the next multiple of 8: 3 gives 8, while 72 and 75 give 80, past the last
    // column, and so wrap to the next row. Backspace stops at column 0, and a carriage return or
    // 0x1B does not move the position.
    struct Case {
        int col;
        uint8_t ch;
        int row_after, col_after;
    } cases[] = {
        {3, '\t', 0, 8}, {8, '\t', 0, 16}, {71, '\t', 0, 72}, {72, '\t', 1, 0}, {75, '\t', 1, 0},
        {0, '\b', 0, 0}, {5, '\b', 0, 4},  {5, '\r', 0, 5},   {5, 0x1B, 0, 5},  {5, '\n', 1, 0},
    };
    zScreenArea area(0, 0, 3, 80, attrs, 1);
    for (const Case& c : cases) {
        area.rowcol(0, c.col);
        area.putch(c.ch);
        EXPECT_EQ(area.getrow(), c.row_after) << "char " << int(c.ch) << " at col " << c.col;
        EXPECT_EQ(area.getcol(), c.col_after) << "char " << int(c.ch) << " at col " << c.col;
    }
    EXPECT_EQ(screen().row_text(0), std::string(80, ' '));
}

TEST_F(ScreenArea, ClearingAndAttributeRunsStayInside) {
    fill_pattern();
    const std::vector<cell_t> before = snapshot();
    zScreenArea area(5, 10, 2, 4, attrs, 0);
    area.rowcol(0, 2);
    area.cleareol();
    EXPECT_EQ(screen().text(5, 10, 5), screen().text(5, 10, 2) + "  " + char(before[5 * 80 + 14]));

    area.rowcol(0, 3);
    // Five cells are left from here, one on this row and four on the next, so the run of 20 is cut
    // off at the end of the area.
    area.chat(20, 0x4F);
    EXPECT_EQ(screen().attr_at(5, 13), 0x4F);
    for (int c = 10; c < 14; ++c)
        EXPECT_EQ(screen().attr_at(6, c), 0x4F) << "col " << c;
    EXPECT_EQ(screen().char_at(6, 10), before[6 * 80 + 10] & 0xFF);
    EXPECT_EQ(screen().read_cell(6, 14), before[6 * 80 + 14]);
    EXPECT_EQ(screen().read_cell(7, 10), before[7 * 80 + 10]);

    area.rowcol(1, 1);
    area.cleareop();
    EXPECT_EQ(screen().text(6, 10, 5),
              std::string(1, char(before[6 * 80 + 10])) + "   " + char(before[6 * 80 + 14]));
    EXPECT_EQ(area.getrow(), 1);
    EXPECT_EQ(area.getcol(), 1);
}

TEST_F(ScreenArea, EveryDrawingCallShowsThePointerAgain) {
    // The count before the area opens. Each call must show the pointer as often as it hides it;
    // the nested area tests constructor and destructor together.
    const int shown = screen().mouse_hide_count();
    zScreenArea area(3, 3, 6, 20, attrs, 1, 1);
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"puts", [&] { area.puts("text\nmore"); }},
        {"printf", [&] { area.printf("%d", 42); }},
        {"putch", [&] { area.putch('x'); }},
        {"cleareol", [&] { area.cleareol(); }},
        {"cleareop", [&] { area.cleareop(); }},
        {"chat", [&] { area.chat(3, 0x70); }},
        {"box", [&] { area.box(1, 0, 0, 3, 5); }},
        {"scroll", [&] { area.scroll(1); }},
        {"update", [&] { area.update(0, 0, make_cell('u', 0x07)); }},
        {"nested area", [&] { zScreenArea inner(4, 4, 2, 2, attrs, 1, 1); }},
    };
    EXPECT_EQ(screen().mouse_hide_count(), shown);
    for (const auto& [name, call] : calls) {
        call();
        EXPECT_EQ(screen().mouse_hide_count(), shown) << name;
    }
}

TEST_F(ScreenArea, CursorFollowsTheWritePositionAndParksOffScreen) {
    zScreenArea area(4, 6, 5, 10, attrs, 1);
    area.cursor(2, 3);
    EXPECT_EQ(screen().cursor_row(), 6);
    EXPECT_EQ(screen().cursor_col(), 9);
    area.cursoff();
    EXPECT_FALSE(screen().cursor_visible());
    area.sync_mouse();
    int x = 0, y = 0, buttons = 0;
    screen().mouse_state(x, y, buttons);
    // Area cell (2, 3) is screen cell (6, 9), and the mouse counts 8 units to a cell. cursoff()
    // has not changed the place the mouse goes to.
    EXPECT_EQ(x, 9 * 8);
    EXPECT_EQ(y, 6 * 8);
}

TEST(Rectangle, InsideAndRelativePosition) {
    // Row, column, height and width: the bottom is 3 + 4 - 1 = 6, inclusive, while last_row and
    // last_col count from the rectangle's own corner.
    const zRectangle r(3, 10, 4, 5);
    EXPECT_EQ(r.bottom, 6);
    EXPECT_EQ(r.right, 14);
    EXPECT_EQ(r.last_row, 3);
    EXPECT_EQ(r.last_col, 4);
    const struct {
        int row, col, inside;
    } cases[] = {{3, 10, 1}, {6, 14, 1}, {2, 10, 0}, {7, 12, 0}, {4, 9, 0}, {4, 15, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(r.inside(c.row, c.col), c.inside) << c.row << "," << c.col;
    int row = 0, col = 0;
    r.relpos(5, 11, row, col);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 1);
}

} // namespace
