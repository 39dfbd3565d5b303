/*
 * Checks the device-error box that crit_err_handler puts over the screen: its drawing, the keys
 * that end it, its texts and what it leaves behind. Keys and looks are queued first and played
 * while the handler waits, so a look sees the box as the user would. R returns 1 for retry and
 * leaves crit_err_flag alone; C returns 3 for cancel and stores the error code there. The fixture
 * keeps a copy of the patterned screen, from which the expected rows are built.
 */
#include "screens/files/device_error_dialog.h"
#include "tui/criterr.h"

#include "files_test.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CritErr : public test::FilesTest {
  public:
    // The pattern has to be drawn before the rows are copied. The flag is a global, so it is
    // cleared to keep one test's cancel out of the next.
    CritErr() {
        pattern_screen();
        for (int r = 0; r < platform::screen_rows; ++r)
            before[r] = screen.row_text(r);
        crit_err_flag = 0;
    }
    // Row `r` of the screen before the box, with `text` from column `col`.
    std::string row_with(int r, int col, const std::string& text) const {
        // The text replaces as many columns as it is long, so the row keeps its length; it must
        // fit within the row, or the second substr throws.
        return before[r].substr(0, size_t(col)) + text +
               before[r].substr(size_t(col) + text.size());
    }
    std::string before[platform::screen_rows];
};

const std::string blanks(size_t n) {
    return std::string(n, ' ');
}

TEST_F(CritErr, BoxWithShadowOverTheScreenAndTheScreenPutBackExactly) {
    const auto cells_before = cells();
    screen.cursor_to(20, 7);
    screen.look([&] {
        // The cursor waits on the first answer, hidden, and comes back after.
        EXPECT_EQ(screen.cursor_row(), 10);
        // The first answer starts at 26 + 1 border + 5 blanks = column 32, and "RETRY or " puts
        // the C nine columns on, at 41.
        EXPECT_EQ(screen.cursor_col(), 32);
        EXPECT_FALSE(screen.cursor_visible());
        EXPECT_EQ(screen.row_text(8), row_with(8, 26,
                                               "\xC9\xCD\xCD\xCD\xB5"
                                               "DRIVE ERROR (A:)"
                                               "\xC6\xCD\xCD\xCD\xCD\xBB"));
        // The box is 27 wide, columns 26 to 52; the extra blank at the end is the shadow in column
        // 53. The top row has none, as the shadow starts one row down.
        EXPECT_EQ(screen.row_text(9),
                  row_with(9, 26, "\xBA" + blanks(8) + "NOT READY" + blanks(8) + "\xBA "));
        EXPECT_EQ(screen.row_text(10),
                  row_with(10, 26, "\xBA" + blanks(5) + "RETRY or CANCEL" + blanks(5) + "\xBA "));
        EXPECT_EQ(screen.row_text(11),
                  row_with(11, 26, "\xC8" + std::string(25, '\xCD') + "\xBC "));
        EXPECT_EQ(screen.row_text(12), row_with(12, 27, blanks(27)));
        EXPECT_EQ(screen.attr_at(9, 30), 0x4F);
        EXPECT_EQ(screen.attr_at(10, 32), 0x4E); // R
        EXPECT_EQ(screen.attr_at(10, 33), 0x4F);
        EXPECT_EQ(screen.attr_at(10, 41), 0x4E); // C
        EXPECT_EQ(screen.attr_at(10, 42), 0x4F);
        EXPECT_EQ(screen.attr_at(9, 53), 0x07);  // shadow, right
        EXPECT_EQ(screen.attr_at(12, 27), 0x07); // shadow, below
        // A cell keeps its attribute in the high byte. These two corners lie just outside the
        // shifted shadow and must keep their old colour.
        EXPECT_EQ(screen.attr_at(8, 53), cells_before[8 * 80 + 53] >> 8);
        EXPECT_EQ(screen.attr_at(12, 26), cells_before[12 * 80 + 26] >> 8);
    });
    screen.type("r");
    EXPECT_EQ(crit_err_handler('a', 0, 2, ""), 1);
    EXPECT_TRUE(screen.script_empty());
    EXPECT_EQ(cells(), cells_before);
    EXPECT_EQ(screen.cursor_row(), 20);
    EXPECT_EQ(screen.cursor_col(), 7);
    EXPECT_TRUE(screen.cursor_visible());
    // Whatever hides the handler made are matched by as many shows.
    EXPECT_EQ(screen.mouse_hide_count(), 0);
}

TEST_F(CritErr, OnlyROrCEndTheBoxInEitherCase) {
    const struct {
        const char* keys;
        int answer, flag, chirps;
    } cases[] = {
        {"r", 1, 0, 1}, {"R", 1, 0, 1}, {"c", 3, 7, 1}, {"C", 3, 7, 1}, {"x 9c", 3, 7, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        crit_err_flag = 0;
        const int chirps_before = chirps();
        const std::string keys = c.keys;
        // Sends all but the last key and checks that the box is still up after each. For "x 9c"
        // these are x, space and 9; the final c ends the box, giving four chirps plus one for Esc.
        for (size_t i = 0; i + 1 < keys.size(); ++i) {
            screen.type(keys.substr(i, 1));
            screen.look([&] { EXPECT_EQ(screen.text(10, 32, 15), "RETRY or CANCEL"); });
        }
        screen.key(key::esc);
        screen.type(keys.substr(keys.size() - 1));
        EXPECT_EQ(crit_err_handler(0, 0, 7, ""), c.answer);
        EXPECT_TRUE(screen.script_empty());
        EXPECT_EQ(crit_err_flag, c.flag);
        EXPECT_EQ(chirps() - chirps_before, c.chirps + 1); // Esc chirps too
        EXPECT_EQ(screen.row_text(10), before[10]);
    }
}

TEST_F(CritErr, TitleOnlyForADriveAndATextForEveryCode) {
    const struct {
        int drive, code;
        std::string top, message;
    } cases[] = {
        {0, 9, "\xC9" + std::string(25, '\xCD') + "\xBB", "OUT OF PAPER"},
        {'c', 0,
         "\xC9\xCD\xCD\xCD\xB5"
         "DRIVE ERROR (C:)"
         "\xC6\xCD\xCD\xCD\xCD\xBB",
         "WRITE PROTECTED"},
        {0, 10, "\xC9" + std::string(25, '\xCD') + "\xBB", "WRTIE FAULT"},
        {0, 12, "\xC9" + std::string(25, '\xCD') + "\xBB", "GENERAL FAILURE"},
        {0, 36, "\xC9" + std::string(25, '\xCD') + "\xBB", "GENERAL FAILURE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        screen.look([&] {
            EXPECT_EQ(screen.text(8, 26, 27), c.top);
            // An odd remainder goes to the right: "OUT OF PAPER" has 12 characters, so 6 blanks
            // stand before it and 7 after.
            const size_t left = (25 - c.message.size()) / 2;
            EXPECT_EQ(screen.text(9, 27, 25),
                      blanks(left) + c.message + blanks(25 - left - c.message.size()));
        });
        screen.type("c");
        EXPECT_EQ(crit_err_handler(c.drive, 0, c.code, ""), 3);
        EXPECT_TRUE(screen.script_empty());
        // The flag is not reset between passes, so code 0 must really overwrite the 9 left by the
        // first case.
        EXPECT_EQ(crit_err_flag, c.code);
    }
}

} // namespace
