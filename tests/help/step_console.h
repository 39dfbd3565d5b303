// A console for screens that run their own input loop: the script is a list
// of keys, mouse changes and looks. Each step is handed over when the program
// next waits for input, so a look sees the screen as the step before it left
// it. When the script has run out and the program still waits, the console
// throws, so a test never hangs.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "tui/eq.h"

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>

namespace test {

class StepConsole final : public platform::Console {
  public:
    void key(uint16_t word) { steps_.push_back({Step::key, word, 0, 0, 0, {}}); }
    void mouse(int row, int col, int buttons) {
        steps_.push_back({Step::mouse, 0, row, col, buttons, {}});
    }
    void look(std::function<void()> check) {
        steps_.push_back({Step::look, 0, 0, 0, 0, std::move(check)});
    }
    bool done() const { return steps_.empty(); }

    std::string text(int row, int col, int len) const {
        std::string s;
        for (int c = col; c < col + len; ++c)
            s += char(platform::cell_char(read_cell(row, c)));
        return s;
    }
    uint8_t char_at(int row, int col) const { return platform::cell_char(read_cell(row, col)); }

    void burst(int, int, int) override {}
    void beep() override {}
    void refresh() override {}
    // Steps go only to a look that waits, one at a time: the program has then
    // dealt with everything before, and a press and its release never reach
    // the same poll.
    void pump(int64_t timeout_us) override {
        if (timeout_us <= 0) {
            if (steps_.empty() && ++empty_looks_ > 1'000'000) give_up();
            return;
        }
        if (steps_.empty()) give_up();
        empty_looks_ = 0;
        Step s = std::move(steps_.front());
        steps_.pop_front();
        switch (s.kind) {
        case Step::key:
            push_key(s.word);
            break;
        case Step::mouse:
            set_mouse(s.col * 8, s.row * 8, s.buttons);
            break;
        case Step::look:
            s.check();
            break;
        }
    }

  private:
    struct Step {
        enum Kind { key, mouse, look } kind;
        uint16_t word;
        int row, col, buttons;
        std::function<void()> check;
    };
    [[noreturn]] void give_up() {
        std::string screen;
        for (int r = 0; r < platform::screen_rows; ++r) {
            std::string line = text(r, 0, platform::screen_cols);
            for (char& ch : line)
                if (uint8_t(ch) < 0x20 || uint8_t(ch) >= 0x7F) ch = '.';
            screen += line + "\n";
        }
        throw std::runtime_error("the program waits for input after the last step:\n" + screen);
    }

    std::deque<Step> steps_;
    long empty_looks_ = 0;
};

// A manual clock and a StepConsole installed, with the event queue running.
class StepPlatform {
  public:
    StepPlatform() {
        platform::set_clock(&clock);
        platform::set_console(&screen);
        start_event_queue();
    }
    ~StepPlatform() {
        stop_event_queue();
        platform::set_console(nullptr);
        platform::set_clock(nullptr);
    }
    StepPlatform(const StepPlatform&) = delete;
    StepPlatform& operator=(const StepPlatform&) = delete;

    platform::ManualClock clock;
    StepConsole screen;
};

} // namespace test
