// What the data-file tests share: a console that hands over one scripted step
// each time the program waits for input (a look at the screen is a step, so
// boxes that are gone by the end can be checked), a temporary working
// directory, and the program's colours.
#pragma once

#include "app/settings.h"
#include "link/image.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/keys.h"
#include "support/headless.h"
#include "tui/eq.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>

namespace test {

class ScriptConsole final : public platform::Console {
  public:
    explicit ScriptConsole(platform::ManualClock& clock) : clock_(clock) {}

    void key(uint16_t word) { steps_.push_back({Step::key, word, 0, 0, 0, 0, {}}); }
    void type(const std::string& text) {
        for (char ch : text)
            key(platform::key_for_char(uint8_t(ch)));
    }
    void alt(char letter) { key(platform::alt_key_for_char(uint8_t(letter))); }
    // The pointer goes to (row, col) first, then the buttons change.
    void mouse(int row, int col, int buttons) {
        if (row != row_ || col != col_)
            steps_.push_back({Step::mouse, 0, row, col, buttons_, 0, {}});
        steps_.push_back({Step::mouse, 0, row, col, buttons, 0, {}});
        row_ = row, col_ = col, buttons_ = buttons;
    }
    void click(int row, int col) {
        mouse(row, col, platform::mouse_left);
        mouse(row, col, 0);
    }
    void press(int row, int col) { mouse(row, col, platform::mouse_left); }
    bool held() const { return buttons_ != 0; }
    void release() { mouse(row_, col_, 0); }
    void pass_ms(int64_t ms) { steps_.push_back({Step::time, 0, 0, 0, 0, ms, {}}); }
    void look(std::function<void()> check) {
        steps_.push_back({Step::look, 0, 0, 0, 0, 0, std::move(check)});
    }
    bool done() const { return steps_.empty(); }

    std::string text(int row, int col, int len) const {
        std::string s;
        for (int c = col; c < col + len; ++c)
            s += char(platform::cell_char(read_cell(row, c)));
        return s;
    }
    std::string row_text(int row) const { return text(row, 0, platform::screen_cols); }
    uint8_t attr_at(int row, int col) const { return platform::cell_attr(read_cell(row, col)); }
    int chirps() const { return bursts_ / 2; } // a chirp is two bursts
    int beeps() const { return beeps_; }

    void burst(int, int, int) override { ++bursts_; }
    void beep() override { ++beeps_; }
    void refresh() override {}
    // A step goes only to a look that waits, one at a time. With none left,
    // waiting lets the clock run (timers expire), and a program that waits
    // on for a minute of it fails the test.
    void pump(int64_t timeout_us) override {
        if (timeout_us <= 0) return;
        if (steps_.empty()) {
            clock_.advance_us(timeout_us);
            idle_us_ += timeout_us;
            if (idle_us_ > 60'000'000) give_up();
            return;
        }
        idle_us_ = 0;
        Step s = std::move(steps_.front());
        steps_.pop_front();
        switch (s.kind) {
        case Step::key:
            push_key(s.word);
            break;
        case Step::mouse:
            set_mouse(s.col * 8, s.row * 8, s.buttons);
            break;
        case Step::time:
            clock_.advance_ms(s.ms);
            break;
        case Step::look:
            s.check();
            break;
        }
    }

  private:
    struct Step {
        enum Kind { key, mouse, time, look } kind;
        uint16_t word;
        int row, col, buttons;
        int64_t ms;
        std::function<void()> check;
    };
    [[noreturn]] void give_up() {
        std::string screen;
        for (int r = 0; r < platform::screen_rows; ++r) {
            std::string line = row_text(r);
            for (char& ch : line)
                if (uint8_t(ch) < 0x20 || uint8_t(ch) >= 0x7F) ch = '.';
            screen += line + "\n";
        }
        throw std::runtime_error("the program waits for input after the last step:\n" + screen);
    }

    platform::ManualClock& clock_;
    std::deque<Step> steps_;
    int row_ = 0, col_ = 0, buttons_ = 0;
    int64_t idle_us_ = 0;
    int bursts_ = 0, beeps_ = 0;
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
inline void spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The colour sets as a colour display has them.
inline void use_color_sets() {
    const struct {
        signed char* set;
        uint8_t v[5];
    } sets[] = {{warning_atr, {0x01, 0x4F, 0x4E, 0x4C, 0x4E}},
                {save_atr, {0x01, 0x17, 0x4E, 0x1E, 0x39}},
                {load_atr, {0x01, 0x1F, 0x31, 0x19, 0x1E}},
                {menu_atr, {0x01, 0x3F, 0x1E, 0x38, 0x39}},
                {channel_atr, {0x00, 0x71, 0x4F, 0x78, 0x75}}};
    for (const auto& s : sets)
        for (int i = 0; i < 5; ++i)
            s.set[i] = static_cast<signed char>(s.v[i]);
}

class FilesTest : public ::testing::Test {
  public:
    FilesTest() {
        platform::set_clock(&clock);
        platform::set_console(&screen);
        start_event_queue();
        reset_settings();
        reset_data_model();
        use_color_sets();
    }
    ~FilesTest() override {
        stop_event_queue();
        platform::clear_injected_failures();
        platform::set_device_error_handler(nullptr);
        platform::set_console(nullptr);
        platform::set_clock(nullptr);
    }

    // Fills the screen with a pattern, so that what a box puts back shows.
    void pattern_screen() {
        for (int r = 0; r < platform::screen_rows; ++r)
            for (int c = 0; c < platform::screen_cols; ++c)
                screen.write_cell(
                    r, c,
                    platform::make_cell(uint8_t('a' + (r * 7 + c) % 26), uint8_t(0x10 + r % 7)));
    }
    std::array<platform::cell_t, platform::screen_rows * platform::screen_cols> cells() const {
        std::array<platform::cell_t, platform::screen_rows * platform::screen_cols> all{};
        screen.copy_out(0, 0, platform::screen_rows - 1, platform::screen_cols - 1, all.data());
        return all;
    }

    platform::ManualClock clock;
    ScriptConsole screen{clock};
    TempDir dir;
};

} // namespace test
