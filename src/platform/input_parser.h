// Turns the bytes a terminal sends into the PC's input: BIOS key words with
// their shift flags, mouse reports and Ctrl-Break.
//
// Knows the xterm sequences (CSI and SS3, with modifiers as in ESC [ 1 ; 5 D),
// those of screen and tmux (ESC [ 1 ~), PuTTY (ESC [ 11 ~), the Linux console
// (ESC [ [ A) and rxvt (ESC [ 7 ~, ESC O a), Alt+key as ESC and the key, and
// SGR mouse reports (ESC [ < b ; x ; y M) as well as the older X10 ones.
//
// An ESC that may begin a sequence is held until more bytes come or until
// expire() finds it older than the delay; then it is the Esc key.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace platform {

// BIOS shift-state flags.
enum : uint8_t { shift_flag = 0x02, ctrl_flag = 0x04, alt_flag = 0x08 };

struct InputEvent {
    // unshowable: a character code page 437 has no glyph for.
    enum Kind { key, mouse, brk, unshowable } kind = key;
    uint16_t word = 0;    // key: the BIOS key word
    uint8_t shift = 0;    // key: the BIOS shift flags
    int row = 0, col = 0; // mouse: the cell, from 0
    int buttons = 0;      // mouse: the buttons held after the report
};

class InputParser {
  public:
    static constexpr int64_t default_esc_delay_us = 10'000;

    explicit InputParser(int64_t esc_delay_us = default_esc_delay_us, bool utf8 = true)
        : esc_delay_us_(esc_delay_us), utf8_(utf8) {}

    // The delay from the value of ESCDELAY (milliseconds); the default when it
    // is missing or not a number from 0 to 10000.
    static int64_t esc_delay_from_env(const char* value);

    // Bytes read from the terminal by time `now_us`. With `utf8`, characters
    // beyond ASCII arrive as UTF-8 and become their code page 437 character.
    void feed(std::string_view bytes, int64_t now_us);
    // Called when a look found no more bytes: an incomplete sequence older
    // than the delay is resolved (a lone ESC is the Esc key).
    void expire(int64_t now_us);
    // When expire() should next be called; -1 when nothing is held.
    int64_t deadline_us() const;

    // The next event by time `now_us`. The mouse is a state that programs
    // poll, so a change of buttons is followed by nothing else for
    // mouse_spacing_us (a press and a release read together still make a
    // click); moves with the same buttons only matter where they end.
    bool next(InputEvent& event, int64_t now_us);
    // When next() gives its next event (at once: `now`); -1 when none waits.
    int64_t next_at_us(int64_t now_us) const;

    static constexpr int64_t mouse_spacing_us = 30'000;

  private:
    // Parses one item at the start of `held_`; the number of bytes used, or 0
    // when the item is not complete yet. `final`: no more bytes will join it.
    size_t parse_one(bool final);
    size_t parse_csi(bool final);
    size_t parse_ss3(bool final);
    size_t parse_utf8(bool final);
    void plain(uint8_t byte);
    void alt(uint8_t byte);
    void function_key(int id, int modifiers);
    void mouse_report(int button, bool motion, bool release, int x, int y);
    void push_key(uint16_t word, uint8_t shift);

    int64_t esc_delay_us_;
    bool utf8_;
    std::string held_;
    int64_t held_since_us_ = 0;
    std::deque<InputEvent> events_;
    bool left_ = false, middle_ = false, right_ = false;
    int given_buttons_ = 0; // the buttons of the last mouse event given
    int64_t mouse_hold_until_us_ = 0;
};

} // namespace platform
