/*
 * Builds the program's menu bar and its four pull-down menus on a test screen, then compares what
 * they draw and which command codes they return. The fixture copies fixed colours into the
 * settings before it creates the frame, so the expected attributes do not depend on default
 * settings. One test opens the menus through the frame, one walks the same option tables in menus
 * standing apart from the bar, and one queues whole key sequences and checks the code that comes
 * out. Keys go into the screen's queue first and are read when the frame is asked for an event.
 */
#include "app/menu_tables.h"

#include "model/settings.h"
#include "platform/keys.h"
#include "support/toolkit.h"
#include "tui/eq.h"
#include "tui/menu.h"
#include "tui/ztui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr signed char test_menu_atr[6] = {1, 0x30, 0x0F, 0x38, 0x34, 0};
constexpr signed char test_main_atr[6] = {0, 0x17, 0x1F, 0x17, 0x1E, 0};
constexpr signed char test_msg_atr[6] = {0, 0x70, 0x7F, 0x70, 0x70, 0};
// These must equal entries 2 and 3 of test_menu_atr; changing one without the other fails the
// attribute checks.
constexpr uint8_t high_attr = 0x0F, disabled_attr = 0x38;
constexpr char title_text[] = "    F3 for DCS Compliment     F10 for Menus";

// Takes at most 80 characters: the subtraction is unsigned, so a longer string would wrap to a
// huge fill count.
std::string pad(const std::string& s) {
    return s + std::string(80 - s.size(), ' ');
}

// An option line as a menu of `width` columns draws it.
std::string option_line(const std::string& text, int width) {
    // The 3 covers two border cells and the blank before the text: OPEN in 13 columns gets 13 - 3
    // - 4 = 6 blanks after it.
    return "\xB3 " + text + std::string(width - 3 - text.size(), ' ') + "\xB3";
}

const std::string separator(9, '\xC4');

class MainMenus : public test::ToolkitTest {
  protected:
    // The settings are filled before the frame is built, because its screen, message and menu
    // specs are made from them.
    MainMenus() {
        std::memcpy(settings.menu_atr, test_menu_atr, sizeof settings.menu_atr);
        std::memcpy(settings.main_atr, test_main_atr, sizeof settings.main_atr);
        std::memcpy(settings.msg_atr, test_msg_atr, sizeof settings.msg_atr);
        frame_ = std::make_unique<zTUI>(scr_spec(settings), msg_spec(settings),
                                        menu_specP3(settings), title_text, nullptr, nullptr);
    }
    ~MainMenus() override { frame_.reset(); }

    // Queues the whole sequence before the single call to the frame, so the last key has to be one
    // that ends the selection with a code.
    int source(const std::vector<uint16_t>& keys) {
        for (uint16_t k : keys)
            screen().key(k);
        zEvent e;
        int extra = 0;
        return frame().source(e, extra, 0);
    }
    zTUI& frame() { return *frame_; }

    // Declared before frame_, so it is constructed first and destroyed after it.
    Settings settings;
    std::unique_ptr<zTUI> frame_;
};

uint16_t ch(char c) {
    return platform::key_for_char(uint8_t(c));
}
// PC BIOS key codes: the scan code is in the high byte, and the low byte is zero because Alt with
// a letter yields no character.
constexpr uint16_t alt_f = 0x2100, alt_e = 0x1200, alt_r = 0x1300, alt_h = 0x2300;

TEST_F(MainMenus, TitlesOnRowZeroAndEachMenuOpensBelowItsTitle) {
    ASSERT_EQ(frame().status(), 0);
    EXPECT_EQ(screen().row_text(0), pad(" FILES  EDIT  RADIO  HELP"));
    EXPECT_EQ(screen().row_text(24), pad(title_text));

    struct Case {
        uint16_t key;
        int col, width;
        const char *first, *comment;
    };
    // A title takes its text and a blank on either side, which gives the columns: FILES 0 + 5 + 2
    // = 7, EDIT 7 + 4 + 2 = 13, RADIO 13 + 5 + 2 = 20.
    const Case cases[] = {
        {alt_f, 0, 13, "OPEN", "  Load screen data from disk"},
        {alt_e, 7, 12, "SETTING", "  Computer setting"},
        {alt_r, 13, 12, "UPLOAD", "  Read data from radio"},
        {alt_h, 20, 9, "INFO", "  Information on TAVO"},
    };
    // No menu is closed between rounds, so from the second on this also tests going from an open
    // menu straight to another by its Alt key.
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        zEvent e(ev_key, 0, 0, c.key, 0);
        EXPECT_EQ(frame().menu_system()->handler(e, 0), 0);
        EXPECT_EQ(frame().menu_system()->active_menu(), i);
        EXPECT_EQ(frame().menu_system()->title_column(i), c.col);
        EXPECT_EQ(screen().text(1, c.col, 1), "\xDA");
        EXPECT_EQ(screen().text(1, c.col + c.width - 1, 1), "\xBF");
        EXPECT_EQ(screen().text(2, c.col, c.width), option_line(c.first, c.width));
        EXPECT_EQ(screen().attr_at(2, c.col + 3), high_attr);
        // The highlighted option's comment replaces the message line.
        EXPECT_EQ(screen().row_text(24), pad(c.comment));
    }
}

TEST_F(MainMenus, EveryOptionWithItsCommentAndTheSeparatorsSkipped) {
    struct Option {
        int number;
        const char *text, *comment;
    };
    // Numbers count the separators, which is why FILES goes 1, 2, 4, 6. Each list ends with its
    // first option again, to show that moving down from the last one wraps.
    const std::vector<Option> walks[4] = {
        {{1, "OPEN", "  Load screen data from disk"},
         {2, "SAVE", "  Save screen data to disk"},
         {4, "PRINT", "  Print Parameters"},
         {6, "EXIT", "  Return to DOS"},
         {1, "OPEN", "  Load screen data from disk"}},
        {{1, "SETTING", "  Computer setting"},
         {2, "HARDWARE", "  Hardware dependent data"},
         {1, "SETTING", "  Computer setting"}},
        {{1, "UPLOAD", "  Read data from radio"},
         {2, "DOWNLOAD", "  Program radio with data"},
         {1, "UPLOAD", "  Read data from radio"}},
        {{1, "INFO", "  Information on TAVO"},
         {2, "OTHER", "  TAVO Help Overview"},
         {1, "INFO", "  Information on TAVO"}},
    };
    for (int m = 0; m < 4; ++m) {
        zMenu menu(1, 30, settings.menu_atr, acceptP3[m], menus[m], frame().message_area(), nullptr,
                   1);
        // The 4 is two borders and two blank columns; the longest FILES line has 9 cells, hence
        // the 13 columns in the test above.
        const int width = zMenu::widest(menus[m]) + 4;
        for (const Option& o : walks[m]) {
            EXPECT_EQ(menu.current_option(), o.number) << m;
            EXPECT_EQ(screen().text(1 + o.number, 30, width), option_line(o.text, width));
            EXPECT_EQ(screen().attr_at(1 + o.number, 31), high_attr);
            EXPECT_EQ(screen().row_text(24), pad(o.comment));
            zEvent down(ev_key, 0, 0, key::down, 0);
            int extra = 0;
            EXPECT_EQ(menu.process_event(down, extra), 0);
        }
    }
    zMenu files(1, 30, settings.menu_atr, acceptP3[0], &file_menu, nullptr, nullptr, 0);
    for (int row : {4, 6}) {
        EXPECT_EQ(screen().text(row, 32, 9), separator);
        EXPECT_EQ(screen().attr_at(row, 32), disabled_attr);
    }
}

TEST_F(MainMenus, CommandCodes) {
    struct Case {
        std::vector<uint16_t> keys;
        int code;
    };
    // The high byte is the menu, counted from 1, and the low byte the option with separators
    // counted. F1 adds 0x80 to the highlighted option's code: EDIT, one down, F1 gives 0x200 +
    // 0x80 + 2 = 0x282. A letter chooses at once, without Enter.
    const Case cases[] = {
        {{alt_f, ch('o')}, 0x101},
        {{alt_f, ch('s')}, 0x102},
        {{alt_f, ch('P')}, 0x104},
        {{alt_f, ch('e')}, 0x106},
        {{alt_e, ch('s')}, 0x201},
        {{alt_e, ch('h')}, 0x202},
        {{alt_r, ch('u')}, 0x301},
        {{alt_r, ch('d')}, 0x302},
        {{alt_h, ch('i')}, 0x401},
        {{alt_h, ch('o')}, 0x402},
        {{key::f10, key::right, key::right, key::enter}, 0x301},
        {{alt_e, key::down, key::f1}, 0x282},
        {{alt_h, key::f1}, 0x481},
        {{alt_f, key::down, key::space}, 0x116},
        {{alt_f, key::down, key::down, key::enter}, 0x104},
        {{alt_f, key::up, key::enter}, 0x106},
        {{alt_f, key::up, key::down, key::enter}, 0x101},
    };
    for (const Case& c : cases)
        EXPECT_EQ(source(c.keys), c.code) << std::hex << c.code;

    // A press and release on a separator line chooses nothing and leaves the
    // highlight where it was.
    screen().key(alt_f);
    for (int row : {4, 6}) {
        screen().mouse(row, 3, 0);
        screen().click(row, 3, platform::mouse_left);
    }
    // Enter comes after both clicks in the queue, so 0x101 shows that neither click returned a
    // code and that OPEN is still highlighted.
    EXPECT_EQ(source({key::enter}), 0x101);
}

} // namespace
