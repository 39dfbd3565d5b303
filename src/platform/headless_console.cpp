/*
 * Plays a test's script into the console's input. pump asks in a fixed order: is a pause still
 * running, is the script empty, must the front item hold back for a waiting look; only then does
 * it take the item and act on it. The scripted_ mouse members follow the script as it is written,
 * not as it is played, so a release or a move can be worked out from the call before it.
 */
#include "platform/headless_console.h"

#include "platform/keys.h"

#include <algorithm>

namespace platform {

void HeadlessConsole::key(uint16_t word, uint8_t shift) {
    Item it{Item::key};
    it.word = word;
    it.shift = shift;
    script_.push_back(it);
}

void HeadlessConsole::keys(std::initializer_list<uint16_t> words) {
    for (uint16_t w : words)
        key(w);
}

void HeadlessConsole::type(std::string_view text) {
    for (char ch : text)
        key(key_for_char(uint8_t(ch)));
}

void HeadlessConsole::alt(char letter) {
    key(alt_key_for_char(uint8_t(letter)), 0x08);
}

void HeadlessConsole::mouse(int row, int col, int buttons) {
    // From rest at (0, 0), click(2, 5) queues a move to x 40, y 16, then a press there, then a
    // release, which keeps the position and needs no move.
    if ((col * 8 != scripted_x_ || row * 8 != scripted_y_) && buttons != scripted_buttons_)
        mouse_at_once(row, col, scripted_buttons_);
    mouse_at_once(row, col, buttons);
}

void HeadlessConsole::mouse_at_once(int row, int col, int buttons) {
    Item it{Item::mouse};
    it.x = scripted_x_ = col * 8;
    it.y = scripted_y_ = row * 8;
    it.buttons = scripted_buttons_ = buttons;
    script_.push_back(it);
}

void HeadlessConsole::click(int row, int col, int button) {
    mouse(row, col, button);
    mouse(row, col, 0);
}

void HeadlessConsole::press(int row, int col, int button) {
    mouse(row, col, button);
}

void HeadlessConsole::release() {
    mouse(scripted_y_ / 8, scripted_x_ / 8, 0);
}

void HeadlessConsole::ctrl_break() {
    script_.push_back(Item{Item::brk});
}

void HeadlessConsole::pause_ms(int64_t ms) {
    Item it{Item::pause};
    it.us = ms * 1000;
    script_.push_back(it);
}

void HeadlessConsole::look(std::function<void()> check) {
    Item it{Item::look};
    it.check = std::move(check);
    script_.push_back(std::move(it));
}

std::string HeadlessConsole::row_text(int row) const {
    return text(row, 0, screen_cols);
}

std::string HeadlessConsole::text(int row, int col, int len) const {
    std::string s;
    for (int c = col; c < col + len && c < screen_cols; ++c)
        s += char(char_at(row, c));
    return s;
}

std::string HeadlessConsole::screen_text() const {
    std::string s;
    for (int r = 0; r < screen_rows; ++r) {
        std::string line = row_text(r);
        // Makes the dump plain ASCII: 0xDB becomes '#', while 0x01 and 0x80 become '.'.
        for (char& ch : line)
            if (uint8_t(ch) < 0x20 || uint8_t(ch) >= 0x7F) ch = uint8_t(ch) >= 0xB0 ? '#' : '.';
        s += line + "\n";
    }
    return s;
}

void HeadlessConsole::burst(int, int, int) {
    ++bursts_;
}

void HeadlessConsole::pump(int64_t timeout_us) {
    const bool waiting = timeout_us > 0;
    if (clock_.now_us() < resume_at_us_) {
        // The wait is cut where the pause ends: a 2 s wait with 0.5 s left moves the clock 0.5 s
        // and returns without an item.
        if (waiting) clock_.advance_us(std::min(timeout_us, resume_at_us_ - clock_.now_us()));
        return;
    }
    if (script_.empty()) {
        if (waiting) {
            clock_.advance_us(timeout_us);
            idle_us_ += timeout_us;
            if (idle_us_ > idle_limit_us_) give_up();
        } else if (++empty_looks_ > 50'000'000) {
            // Looks that do not wait add no idle time, so a count of them ends a polling loop
            // instead.
            give_up();
        }
        return;
    }
    if (!waiting && waits_for_wait(script_.front()) &&
        ++looks_without_wait_ < looks_before_handing_over)
        return;
    idle_us_ = 0;
    empty_looks_ = 0;
    looks_without_wait_ = 0;
    // Taken off the queue before it acts, so a check may add to the script, and one that throws is
    // not run again.
    Item it = std::move(script_.front());
    script_.pop_front();
    switch (it.kind) {
    case Item::key:
        push_key(it.word, it.shift);
        break;
    case Item::mouse:
        set_mouse(it.x, it.y, it.buttons);
        break;
    case Item::brk:
        raise_break();
        break;
    case Item::pause:
        // Counts from the moment the pause is taken, not from when it was scripted.
        resume_at_us_ = clock_.now_us() + it.us;
        break;
    case Item::look:
        it.check();
        break;
    }
}

void HeadlessConsole::give_up() {
    idle_us_ = 0;
    empty_looks_ = 0;
    throw HeadlessScriptExhausted("the program waits for input but the script has run dry:\n" +
                                  screen_text());
}

} // namespace platform
