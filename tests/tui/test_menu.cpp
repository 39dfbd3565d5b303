/*
 * Checks how zMenu draws itself, answers keys and mouse events and puts the screen back when
 * destroyed, on a simulated screen that can be read cell by cell. make() builds a menu over the
 * fixture's option mask and message line, so both outlive the menus, which are locals of the
 * tests. send() hands one event straight to process_event and gives the return code, while the
 * select() tests queue scripted input first and let the menu fetch it.
 */
#include "tui/menu.h"

#include "platform/keys.h"
#include "support/toolkit.h"
#include "tui/bitvec.h"
#include "tui/eq.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr signed char attrs[6] = {1, 0x1F, 0x70, 0x18, 0x1E, 0};
constexpr signed char msg_attrs[6] = {0, 0x30, 0x3F, 0, 0, 0};
constexpr uint8_t normal_attr = 0x1F, high_attr = 0x70, disabled_attr = 0x18, hot_attr = 0x1E;

// Options 2 and 4 cannot be chosen; option 3 has no hot character, option 5
// its hot character in the middle of the text.
constexpr std::array<const char*, 5> opts = {"ALPHA", "BETA", "GAMMA", "DELTA", "X-RAY"};
constexpr std::array<const char*, 5> cmts = {"  First", "  Second", "  Third", "  Fourth",
                                             "  Fifth"};
// The low byte is the hot character and the next byte its zero-based place in the text: R is at
// index 2 of X-RAY, so with the text starting in menu column 2 it shows in column 4.
constexpr std::array<int, 5> hot = {'A', 'B', 0, 'D', 0x0200 | 'R'};
const zMenuData data = {5, opts.data(), cmts.data(), hot.data()};

// The menu sits at row 3, column 10: 7 rows by 9 columns; option n on
// screen row 3 + n.
constexpr int menu_row = 3, menu_col = 10;
int option_row(int n) {
    return menu_row + n;
}

zEvent key_event(uint16_t code) {
    return zEvent(ev_key, 0, 0, code, 0);
}
// zEvent takes the column before the row, hence the swapped order.
zEvent mouse_event(int row, int col, int code) {
    return zEvent(ev_mouse, col, row, code, 0);
}

// s may have at most 80 characters: the subtraction is unsigned and would wrap to a huge count.
std::string pad(const std::string& s) {
    return s + std::string(80 - s.size(), ' ');
}

class Menu : public test::ToolkitTest {
  protected:
    Menu() : message(24, 0, 1, 80, msg_attrs, 1, 0) {}

    // Bit n - 1 enables option n, so 0x15, binary 10101, leaves options 1, 3 and 5 to choose from.
    std::unique_ptr<zMenu> make(unsigned bits = 0x15, uint16_t* savebuf = nullptr) {
        enabled = zBitVec16(bits);
        return std::make_unique<zMenu>(menu_row, menu_col, attrs, &enabled, &data, &message,
                                       savebuf, 0);
    }
    int send(zMenu& m, zEvent e, int extra = 0) { return m.process_event(e, extra); }

    // The row of the menu that shows the highlight (0 when none does).
    int highlighted_option() {
        // Column 1 is the blank before the text. Text cells won't do, as the hot letter keeps its
        // own attribute even in the highlighted row.
        int found = 0;
        for (int n = 1; n <= data.count; ++n)
            if (screen().attr_at(option_row(n), menu_col + 1) == high_attr) found = n;
        return found;
    }

    zBitVec16 enabled{0};
    zScreenArea message;
};

TEST_F(Menu, DrawsFramedOptionsWithHotLettersAndTheFirstCommentOnTheMessageLine) {
    // Read before the menu exists, so that the closing check shows each hide of the pointer was
    // matched by a show.
    const int hidden = screen().mouse_hide_count();
    auto m = make();

    EXPECT_EQ(screen().text(menu_row, menu_col, 9), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(screen().text(option_row(1), menu_col, 9), "\xB3 ALPHA \xB3");
    EXPECT_EQ(screen().text(option_row(5), menu_col, 9), "\xB3 X-RAY \xB3");
    EXPECT_EQ(screen().text(menu_row + 6, menu_col, 9), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
    EXPECT_EQ(screen().row_text(24), pad("  First"));

    struct Cell {
        int option, col;
        uint8_t attr;
    };
    const Cell cells[] = {
        {1, 1, high_attr},     {1, 2, hot_attr},      {1, 7, high_attr}, // highlighted
        {2, 2, disabled_attr}, {2, 7, disabled_attr},                    // cannot be chosen
        {3, 2, normal_attr},                                             // no hot character
        {5, 2, normal_attr},   {5, 4, hot_attr},                         // R of X-RAY
        {1, 0, normal_attr},   {1, 8, normal_attr},                      // frame
    };
    for (const Cell& c : cells)
        EXPECT_EQ(screen().attr_at(option_row(c.option), menu_col + c.col), c.attr)
            << "option " << c.option << " column " << c.col;
    EXPECT_EQ(screen().mouse_hide_count(), hidden);
}

TEST_F(Menu, ArrowsSkipOptionsThatCannotBeChosenAndWrapAround) {
    auto m = make();
    struct Step {
        uint16_t key;
        int current;
        const char* comment;
    };
    // One menu runs through the steps, so each starts where the last ended: from option 1 down to
    // 3, 5 and round to 1, then up to 5 and 3.
    const Step steps[] = {
        {key::down, 3, "  Third"}, {key::down, 5, "  Fifth"}, {key::down, 1, "  First"},
        {key::up, 5, "  Fifth"},   {key::up, 3, "  Third"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(send(*m, key_event(s.key)), 0);
        EXPECT_EQ(m->current_option(), s.current);
        EXPECT_EQ(highlighted_option(), s.current);
        EXPECT_EQ(screen().row_text(24), pad(s.comment));
    }
}

TEST_F(Menu, KeysGiveTheirResults) {
    struct Case {
        uint16_t key;
        int result, current;
    };
    // Each case starts on option 3.
    const Case cases[] = {
        {key::f1, 0x83, 3},
        {key::space, 23, 3},
        {key::enter, 3, 3},
        {key::esc, -2, 3},
        {platform::key_for_char('d'), -4, 3}, // DELTA cannot be chosen
        {platform::key_for_char('r'), 5, 5},  // hot letter inside the text, either case
        {platform::key_for_char('R'), 5, 5},
        {platform::key_for_char('q'), -4, 3},
        {key::f2, -4, 3}, // no character: never matches GAMMA's missing hot key
        {0x1E00, -4, 3},  // Alt+A
    };
    // A new menu for each case, since the r and R cases move the current option to 5.
    for (const Case& c : cases) {
        auto m = make();
        send(*m, key_event(key::down));
        EXPECT_EQ(send(*m, key_event(c.key)), c.result) << std::hex << c.key;
        EXPECT_EQ(m->current_option(), c.current) << std::hex << c.key;
    }
}

TEST_F(Menu, MousePressesMoveTheHighlightOnlyOntoOptionsThatCanBeChosen) {
    struct Case {
        int row, col, code, extra;
        int result, current;
    };
    // The same move over option 3 counts as a drag with extra 1 and is ignored with extra 0. A
    // release over an enabled option answers with the current option, not the one under the
    // pointer: over option 3 with 1 current it gives 1. Over a disabled option it gives 0.
    const Case cases[] = {
        {option_row(3), menu_col + 4, left_pressed, 0, 0, 3},
        {option_row(2), menu_col + 4, left_pressed, 0, 0, 1},  // cannot be chosen
        {option_row(3), menu_col + 0, left_pressed, 0, -4, 1}, // left frame
        {menu_row, menu_col + 4, left_pressed, 0, -4, 1},      // top frame
        {option_row(3), menu_col + 4, mouse_moved, 1, 0, 3},   // dragged onto it
        {option_row(3), menu_col + 4, mouse_moved, 0, -4, 1},  // plain move
        {option_row(3), menu_col + 4, left_released, 0, 1, 1}, // chooses the current option
        {option_row(2), menu_col + 4, left_released, 0, 0, 1},
        {20, 40, left_pressed, 0, -2, 1}, // outside: cancelled
        {20, 40, left_released, 0, -4, 1},
        {option_row(3), menu_col + 4, right_pressed, 0, -2, 1},
    };
    for (const Case& c : cases) {
        auto m = make();
        EXPECT_EQ(send(*m, mouse_event(c.row, c.col, c.code), c.extra), c.result)
            << "row " << c.row << " col " << c.col << " code " << c.code;
        EXPECT_EQ(m->current_option(), c.current);
    }
}

TEST_F(Menu, PressDragAndReleaseChoosesTheOptionUnderThePointer) {
    auto m = make();
    const int col = menu_col + 3, left = platform::mouse_left;
    // Each call scripts a pointer position and button state; arriving with no button down first
    // makes the next call a press.
    screen().mouse(option_row(1), col, 0);
    screen().mouse(option_row(1), col, left);
    screen().mouse(option_row(2), col, left); // cannot be chosen: the highlight stays
    screen().mouse(option_row(5), col, left);
    screen().mouse(option_row(5), col, 0);

    EXPECT_EQ(m->select(), 5);
}

TEST_F(Menu, SelectStartsOnTheInitialOptionWhenItCanBeChosen) {
    // Option 4 is disabled and 9 is past the last of the five, so both fall back to 1, the first
    // that can be chosen.
    const struct { int initial, chosen; } cases[] = {{3, 3}, {4, 1}, {9, 1}};
    for (const auto& c : cases) {
        auto m = make();
        screen().key(key::enter);
        EXPECT_EQ(m->select(c.initial), c.chosen) << c.initial;
    }
}

TEST_F(Menu, WithNothingEnabledOnlyEscapeDoesAnything) {
    auto m = make(0);
    EXPECT_EQ(highlighted_option(), 0);
    for (uint16_t k : {key::enter, key::f1, key::space, key::up, key::down})
        EXPECT_EQ(send(*m, key_event(k)), 0) << std::hex << k;
    // A is the hot letter of option 1, yet a disabled option does not answer to it.
    EXPECT_EQ(send(*m, key_event(platform::key_for_char('a'))), -4);
    EXPECT_EQ(send(*m, mouse_event(option_row(1), menu_col + 3, left_pressed)), 0);
    EXPECT_EQ(send(*m, key_event(key::esc)), -2);
}

TEST_F(Menu, DestructionPutsTheScreenBackAndClearsTheMessageLine) {
    for (bool external : {false, true}) {
        zScreenArea background(0, 0, 24, 80, msg_attrs, 0, 0);
        for (int r = 0; r < 24; ++r) {
            background.rowcol(r, 0);
            background.printf("BACKGROUND %02d %s", r, external ? "EXTERNAL" : "OWN");
        }
        std::vector<std::string> before;
        for (int r = 0; r < 24; ++r)
            before.push_back(screen().row_text(r));
        // Text the menu overwrites: the last check wants a blank row, so the line is cleared, not
        // put back.
        message.rowcol(0, 0);
        message.puts("MESSAGE");

        // One 16-bit cell for each of the menu's 7 by 9 places. It is declared outside the block
        // because it must still exist when the menu's destructor restores the screen.
        std::vector<uint16_t> buffer(7 * 9);
        {
            auto m = make(0x15, external ? buffer.data() : nullptr);
            EXPECT_EQ(screen().text(option_row(1), menu_col, 9), "\xB3 ALPHA \xB3");
            send(*m, key_event(key::down));
        }
        for (int r = 0; r < 24; ++r)
            EXPECT_EQ(screen().row_text(r), before[r]) << r;
        EXPECT_EQ(screen().row_text(24), pad("")) << external;
    }
}

} // namespace
