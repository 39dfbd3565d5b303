/*
 * Checks a framed box against the screen cells around and inside it: the frame, scrolling, the
 * title in the top line, the shadow, and the return of what lay underneath. Boxes live in inner
 * scopes because the destructor does the restoring that later checks look at.
 */
#include "tui/box.h"

#include "support/toolkit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr signed char attrs[6] = {0, 0x1E, 0x70, 0x18, 0x1C, 0};

// inner counts the cells between the corners, 18 for a box 20 wide.
std::string frame_line(char corner_left, char fill, int inner, char corner_right) {
    return corner_left + std::string(size_t(inner), fill) + corner_right;
}

class Box : public test::ToolkitTest {};

TEST_F(Box, FramesItsRectangleAndWritesInside) {
    {
        zBox box(5, 10, 6, 20, attrs);
        EXPECT_EQ(screen().text(5, 10, 20), frame_line('\xC9', '\xCD', 18, '\xBB'));
        EXPECT_EQ(screen().text(7, 10, 20), frame_line('\xBA', ' ', 18, '\xBA'));
        EXPECT_EQ(screen().text(10, 10, 20), frame_line('\xC8', '\xCD', 18, '\xBC'));
        EXPECT_EQ(screen().attr_at(5, 10), 0x1E);
        // The frame takes one cell on each side: 6 by 20 leaves 4 by 18, numbered from 0.
        EXPECT_EQ(box.last_row, 3);
        EXPECT_EQ(box.last_col, 17);

        box.puts("HELLO");
        EXPECT_EQ(screen().text(6, 10, 7), "\xBAHELLO ");
        // The inside scrolls without touching the frame.
        box.rowcol(3, 0);
        // Filling the last row to its end scrolls the inside by one line, so screen row 9 is blank
        // again.
        box.puts(std::string(18, 'x').c_str());
        EXPECT_EQ(screen().text(9, 10, 20), frame_line('\xBA', ' ', 18, '\xBA'));
        EXPECT_EQ(screen().text(10, 10, 20), frame_line('\xC8', '\xCD', 18, '\xBC'));
    }
    // Frame and shadow-free surroundings come back as they were.
    for (int r = 5; r <= 10; ++r)
        EXPECT_EQ(screen().text(r, 10, 20), std::string(20, ' '));
}

TEST_F(Box, TitleIsCentredAndCut) {
    // A title is cut to 14 characters and centred in that width: ABC leaves 11, half of which is
    // 5, and an empty title starts at 7.
    struct Case {
        const char* title;
        int bracket_col; // screen column of "["
        const char* shown;
    } cases[] = {
        {"ABC", 11 + 5, "[ABC]"},
        {"ABCDEFGHIJKLMN", 11, "[ABCDEFGHIJKLMN]"},
        {"ABCDEFGHIJKLMNOPQRST", 11, "[ABCDEFGHIJKLMN]"},
        {"", 11 + 7, "[]"},
    };
    for (const Case& c : cases) {
        zBox box(5, 10, 6, 20, attrs);
        box.title(c.title);
        std::string top = frame_line('\xC9', '\xCD', 18, '\xBB');
        top.replace(size_t(c.bracket_col - 10), std::string(c.shown).size(), c.shown);
        EXPECT_EQ(screen().text(5, 10, 20), top) << c.title;
        // Drawing the title must not move the inside cursor, so Z lands in the first cell.
        box.puts("Z");
        EXPECT_EQ(screen().char_at(6, 11), 'Z') << c.title;
    }
}

TEST_F(Box, ShadowedBoxRestoresFrameAndShadow) {
    // Both cells lie just outside the box, which ends at row 10 and column 29, where only the
    // shadow reaches. It changes their colour and keeps the character.
    screen().write_cell(11, 15, platform::make_cell('s', 0x47));
    screen().write_cell(8, 30, platform::make_cell('t', 0x47));
    {
        zBox box(5, 10, 6, 20, attrs, 1);
        EXPECT_EQ(screen().attr_at(11, 15), 0x03);
        EXPECT_EQ(screen().char_at(11, 15), 's');
        EXPECT_EQ(screen().attr_at(8, 30), 0x03);
    }
    EXPECT_EQ(screen().attr_at(11, 15), 0x47);
    EXPECT_EQ(screen().attr_at(8, 30), 0x47);
    EXPECT_EQ(screen().text(5, 10, 20), std::string(20, ' '));
}

} // namespace
