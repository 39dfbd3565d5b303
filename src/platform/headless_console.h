// A console without a device, for tests: the program draws into the cells,
// the test reads them back, and input comes from a script the test writes.
//
// Every look for input (pump) hands over at most one scripted item, so a key
// typed, a mouse change and a break each arrive at a poll of their own. A
// waiting look with nothing scripted lets the manual clock run to the end of
// the wait. When the script has run dry and the program keeps waiting for
// long, the console throws HeadlessScriptExhausted with the screen in its
// message, so a test never hangs.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

struct HeadlessScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class HeadlessConsole final : public Console {
public:
    explicit HeadlessConsole(ManualClock& clock) : clock_(clock) {}

    // --- the script ----------------------------------------------------------
    void key(uint16_t word, uint8_t shift = 0);
    void type(std::string_view text); // each character as its key word
    void alt(char letter);
    // The pointer moves to (row, col) with the given buttons held. A move and
    // a button change are scripted as two items, as a hand makes them, so the
    // queue sees both.
    void mouse(int row, int col, int buttons = 0);
    // Both changes in one item: the queue reports the move and sees the
    // buttons only at its next poll.
    void mouse_at_once(int row, int col, int buttons);
    void click(int row, int col, int button = mouse_left); // press, then release
    void ctrl_break();
    // Lets `ms` of the clock pass before the next item.
    void pause_ms(int64_t ms);
    bool script_empty() const { return script_.empty(); }
    // Virtual time the program may wait with an empty script before the
    // console gives up (default 600 s).
    void set_idle_limit_ms(int64_t ms) { idle_limit_us_ = ms * 1000; }

    // --- what the program showed ---------------------------------------------
    std::string row_text(int row) const;              // 80 characters, bytes as stored
    std::string text(int row, int col, int len) const; // a piece of a row
    uint8_t attr_at(int row, int col) const { return cell_attr(read_cell(row, col)); }
    uint8_t char_at(int row, int col) const { return cell_char(read_cell(row, col)); }
    std::string screen_text() const; // all rows, for failure messages
    int beeps() const { return beeps_; }
    int bursts() const { return bursts_; }

    void burst(int cycles, int on, int off) override;
    void beep() override { ++beeps_; }
    void pump(int64_t timeout_us) override;
    void refresh() override {}

private:
    struct Item {
        enum Kind { key, mouse, brk, pause } kind;
        uint16_t word = 0;
        uint8_t shift = 0;
        int x = 0, y = 0, buttons = 0;
        int64_t us = 0;
    };
    void give_up();

    ManualClock& clock_;
    std::deque<Item> script_;
    int scripted_x_ = 0, scripted_y_ = 0, scripted_buttons_ = 0; // mouse after the script so far
    int64_t resume_at_us_ = 0; // scripted input waits until then
    int64_t idle_us_ = 0;
    int64_t idle_limit_us_ = 600'000'000;
    long empty_looks_ = 0;
    int beeps_ = 0;
    int bursts_ = 0;
};

} // namespace platform
