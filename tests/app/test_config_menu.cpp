// EDIT, SETTING: the display type, written and shown by a rebuild, and the
// ports for the rest of the run.
#include "app/program_test.h"

#include "app/config.h"
#include "model/document.h"
#include "model/hardware.h"
#include "model/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using test::row_of;

// The helpers of this fixture only queue keys. Nothing happens until run(), which then plays the
// whole script.
class ConfigMenu : public test::ProgramTest {
  protected:
    void open_menu() {
        screen.alt('e');
        screen.type("s");
    }
    // The menu's option n is on screen row 6 + n from column 22.
    std::string option(int n) const { return screen.text(6 + n, 22, 16); }
};

TEST_F(ConfigMenu, SwitchingToColorWritesTheFileAndRebuildsWithTheDataKept) {
    write_uhf_file("one.ch", 5.0);
    // The looks hold this by reference and run inside run(), so it has to live until run()
    // returns.
    int mouse_hidden = 0;
    screen.look([this, &mouse_hidden] {
        mouse_hidden = screen.mouse_hide_count();
        EXPECT_EQ(screen.attr_at(3, 0), 0x07);
        EXPECT_TRUE(screen.monochrome());
    });
    // A change that only the kept data can show, and a file that a reload
    // would miss.
    screen.alt('e');
    // As a dealer, one Down goes from the band to the default split; Enter opens its field, and
    // the Esc after the value leaves the form.
    screen.type("h");
    screen.keys({key::down, key::enter});
    screen.type("12.5");
    screen.keys({key::enter, key::esc});
    screen.look([] { std::filesystem::remove("one.ch"); });
    open_menu();
    screen.key(key::space);
    screen.look([this] {
        EXPECT_EQ(option(1), "VDU TYPE  COLOR ");
        EXPECT_TRUE(screen.monochrome()); // the new look comes with the new screen
    });
    // Leaving the menu is what applies the new type; until then the screen keeps its old look.
    screen.key(key::esc);
    screen.look([this, &mouse_hidden] {
        EXPECT_EQ(screen.attr_at(3, 0), 0x71); // the main area in colour
        EXPECT_FALSE(screen.monochrome());
        EXPECT_EQ(screen.attr_at(2, 25), 0x7F);
        EXPECT_EQ(screen.attr_at(4, 13), 0x7E);
        EXPECT_EQ(screen.text(4, 13, 14), "one.ch        ");
        EXPECT_EQ(screen.text(6, 13, 3), "UHF");
        EXPECT_EQ(screen.text(13, 16, 9), "451.00000");
        // An equal count shows that the rebuild has left the hiding and showing of the mouse in
        // balance.
        EXPECT_EQ(screen.mouse_hide_count(), mouse_hidden);
        EXPECT_EQ(doc.hardware.split, 12.5);
    });
    quit();
    screen.type("y"); // the changes are still unsaved
    EXPECT_EQ(run({"one"}), 0);

    // Type 0 for COLOR, then the built-in sets without their unused sixth byte.
    std::vector<uint8_t> expected = {0x00, 0x00};
    for (const colour_values& set : color_sets)
        expected.insert(expected.end(), set.begin(), set.end());
    EXPECT_EQ(file_bytes("TAVO.CFG"), expected);
}

TEST_F(ConfigMenu, SwitchingTwiceWritesNothingAndKeepsTheScreen) {
    expect_missing_file("noname.ch");
    // Start-up has already created the file. With it gone, any write by the menu would show as a
    // new file.
    screen.look([] { std::filesystem::remove("TAVO.CFG"); });
    open_menu();
    // MONO to COLOR and back again: what counts on leaving is the type at the end, not that a key
    // was pressed.
    screen.keys({key::space, key::space});
    screen.look([this] { EXPECT_EQ(option(1), "VDU TYPE  MONO  "); });
    screen.key(key::esc);
    screen.look([this] {
        EXPECT_EQ(screen.attr_at(3, 0), 0x07);
        EXPECT_FALSE(std::filesystem::exists("TAVO.CFG"));
    });
    quit();
    EXPECT_EQ(run(), 0);
    // Looked at again after the run, since quitting must not write the file either.
    EXPECT_FALSE(std::filesystem::exists("TAVO.CFG"));
}

TEST_F(ConfigMenu, PortsSwitchWithSpaceOnlyAndShowInTheHeader) {
    expect_missing_file("noname.ch");
    open_menu();
    screen.look([this] {
        EXPECT_EQ(option(2), "COM PORT  COM1  ");
        EXPECT_EQ(option(3), "LPT PORT  LPT1  ");
    });
    // Enter on COM PORT has to do nothing. If it switched as Space does, the two keys would cancel
    // out and the row would still read COM1.
    screen.keys({key::down, key::enter, key::space, key::down, key::space});
    screen.look([this] {
        EXPECT_EQ(option(2), "COM PORT  COM2  ");
        EXPECT_EQ(option(3), "LPT PORT  LPT2  ");
    });
    screen.key(key::esc);
    screen.look([this] {
        EXPECT_EQ(screen.row_text(6), row_of({{1, "FREQ BAND"},
                                              {13, "VHF"},
                                              {29, "PRESCALAR"},
                                              {40, "1/64"},
                                              {56, "COM PORT"},
                                              {67, "COM2"}}));
        EXPECT_EQ(screen.text(7, 67, 4), "LPT2");
        EXPECT_EQ(screen.row_text(24),
                  row_of({{4, "F3 for DCS Compliment"}, {30, "F10 for Menus"}}));
    });
    quit();
    EXPECT_EQ(run(), 0);
    // The ports count from 0, so 1 is COM2.
    EXPECT_EQ(settings.com_port, 1);
}

} // namespace
