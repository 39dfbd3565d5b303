// Runs the whole program in-process: a temporary working directory, a
// manual clock and a headless console whose script reaches the program only
// when it waits for input, so that a look sees the screen as every item
// before it left it.
#pragma once

#include "app/startup.h"
#include "platform/console.h"
#include "platform/headless_console.h"
#include "platform/keys.h"
#include "support/headless.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// 80 blanks with the pieces written over them at their columns.
std::string row_of(std::initializer_list<std::pair<int, std::string_view>> pieces);

// Every character of the header (rows 2 to 7) in its MONO colour: the title
// highlighted, the labels normal and the values bright. Answers the cells
// that differ, one a line, or nothing.
std::string header_colour_faults(const platform::Console& screen);

class ProgramTest : public ::testing::Test {
  protected:
    ProgramTest();

    // The program as main starts it, with "tavo" before the arguments.
    int run(std::vector<std::string> args = {});

    // Script pieces for the main screen.
    void dismiss() { screen.key(key::esc); }
    void quit() {
        screen.alt('f');
        screen.type("e");
    }
    // The start-up file named in the message is missing.
    void expect_missing_file(const std::string& name);

    // A data file made by the program's own encoder: UHF with its defaults,
    // channel 1 at 451.0 MHz and the given split.
    void write_uhf_file(const std::string& name, double split);
    std::vector<uint8_t> file_bytes(const std::string& name) const;
    // Every help topic the screens ask for, each reading "TOPIC n".
    void write_help_file();

    TempDir dir;
    HeadlessPlatform platform_{platform::ScriptDelivery::when_waiting};
    platform::HeadlessConsole& screen = platform_.screen;
    // The state of the latest run(), to look at while and after it runs.
    ProgramState state;
    Document& doc = state.doc;
    Settings& settings = state.settings;
};

} // namespace test
