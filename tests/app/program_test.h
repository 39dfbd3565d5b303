// Runs the whole program in-process: a temporary working directory, a
// manual clock and a scripted console whose steps reach the program only
// when it waits for input, so that a look step sees the screen as every step
// before it left it. A script that runs dry while the program waits throws,
// so a test never hangs.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "support/headless.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace test {

class ScriptConsole final : public platform::Console {
  public:
    void key(uint16_t word, uint8_t shift = 0);
    void keys(std::initializer_list<uint16_t> words);
    void type(std::string_view text);
    void alt(char letter);
    void ctrl_break();
    void click(int row, int col, int button = platform::mouse_left);
    void look(std::function<void()> check);
    bool done() const { return steps_.empty(); }

    std::string row_text(int row) const { return text(row, 0, platform::screen_cols); }
    std::string text(int row, int col, int len) const;
    uint8_t attr_at(int row, int col) const { return platform::cell_attr(read_cell(row, col)); }
    int bursts() const { return bursts_; }
    void reset_counts() { bursts_ = 0; }

    void burst(int, int, int) override { ++bursts_; }
    void beep() override {}
    void refresh() override {}
    void pump(int64_t timeout_us) override;

  private:
    struct Step {
        enum Kind { key, mouse, brk, look } kind;
        explicit Step(Kind k) : kind(k) {}
        uint16_t word = 0;
        uint8_t shift = 0;
        int x = 0, y = 0, buttons = 0;
        std::function<void()> check;
    };
    void mouse_step(int row, int col, int buttons);
    void give_step();
    [[noreturn]] void give_up() const;

    std::deque<Step> steps_;
    long looks_without_wait_ = 0;
    int bursts_ = 0;
};

// 80 blanks with the pieces written over them at their columns.
std::string row_of(std::initializer_list<std::pair<int, std::string_view>> pieces);

class ProgramTest : public ::testing::Test {
  protected:
    ProgramTest();
    ~ProgramTest() override;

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
    platform::ManualClock clock;
    ScriptConsole screen;
};

} // namespace test
