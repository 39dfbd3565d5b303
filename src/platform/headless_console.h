// A console without a device, for tests: the program draws into the cells,
// the test reads them back, and input comes from a script the test writes.
//
// A look for input (pump) hands over at most one scripted item, so a key
// typed, a mouse change and a break each arrive at a poll of their own. By
// default every look takes one, a non-waiting look too. A screen that runs
// its own input loop and may flush type-ahead is scripted with items handed
// over only when the program waits (ScriptDelivery::when_waiting); a program
// that keeps looking without waiting still gets one after many looks, so a
// polling loop cannot hold the script up. A look item, which runs a check on
// the screen, always waits for a waiting look: the program has then dealt
// with every item before it.
//
// A waiting look with nothing scripted lets the manual clock run to the end
// of the wait. When the script has run dry and the program keeps waiting for
// long, the console throws HeadlessScriptExhausted with the screen in its
// message, so a test never hangs.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"

#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

struct HeadlessScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class ScriptDelivery { every_look, when_waiting };

class HeadlessConsole final : public Console {
  public:
    explicit HeadlessConsole(ManualClock& clock,
                             ScriptDelivery delivery = ScriptDelivery::every_look)
        : clock_(clock), delivery_(delivery) {}

    // Non-waiting looks after which an item that waits for a waiting look is
    // handed over anyway.
    static constexpr long looks_before_handing_over = 100'000;

    // --- the script ----------------------------------------------------------
    void key(uint16_t word, uint8_t shift = 0);
    void keys(std::initializer_list<uint16_t> words);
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
    void press(int row, int col, int button = mouse_left);
    void release();                                      // all buttons, where the pointer is
    bool held() const { return scripted_buttons_ != 0; } // a button down after the script so far
    void ctrl_break();
    // Lets `ms` of the clock pass before the next item.
    void pause_ms(int64_t ms);
    // Runs `check` when the program next waits, after every item before it.
    void look(std::function<void()> check);
    bool script_empty() const { return script_.empty(); }
    // Virtual time the program may wait with an empty script before the
    // console gives up (default 600 s).
    void set_idle_limit_ms(int64_t ms) { idle_limit_us_ = ms * 1000; }

    // --- what the program showed ---------------------------------------------
    std::string row_text(int row) const;               // 80 characters, bytes as stored
    std::string text(int row, int col, int len) const; // a piece of a row
    uint8_t attr_at(int row, int col) const { return cell_attr(read_cell(row, col)); }
    uint8_t char_at(int row, int col) const { return cell_char(read_cell(row, col)); }
    std::string screen_text() const; // all rows, for failure messages
    int beeps() const { return beeps_; }
    int bursts() const { return bursts_; }
    void reset_counts() { beeps_ = bursts_ = 0; }

    void burst(int cycles, int on, int off) override;
    void beep() override { ++beeps_; }
    void pump(int64_t timeout_us) override;
    void refresh() override {}

  private:
    struct Item {
        enum Kind { key, mouse, brk, pause, look } kind;
        uint16_t word = 0;
        uint8_t shift = 0;
        int x = 0, y = 0, buttons = 0;
        int64_t us = 0;
        std::function<void()> check{};
    };
    bool waits_for_wait(const Item& it) const {
        return it.kind == Item::look || delivery_ == ScriptDelivery::when_waiting;
    }
    [[noreturn]] void give_up();

    ManualClock& clock_;
    const ScriptDelivery delivery_;
    std::deque<Item> script_;
    int scripted_x_ = 0, scripted_y_ = 0, scripted_buttons_ = 0; // mouse after the script so far
    int64_t resume_at_us_ = 0;                                   // scripted input waits until then
    int64_t idle_us_ = 0;
    int64_t idle_limit_us_ = 600'000'000;
    long empty_looks_ = 0;
    long looks_without_wait_ = 0; // while an item waits for a waiting look
    int beeps_ = 0;
    int bursts_ = 0;
};

} // namespace platform
