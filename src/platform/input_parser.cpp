/*
 * Turns the raw bytes a terminal sends into key, mouse, break and unshowable events. feed appends
 * bytes to held_ and lets parse_one take sequences off its front; each parser returns how many
 * bytes it used, or 0 while the sequence could still grow. What stays held is settled by expire
 * once the delay has run out, so a caller watches deadline_us. Events queue in events_ and leave
 * through next, which paces mouse button changes.
 */
#include "platform/input_parser.h"

#include "platform/console.h"
#include "platform/keys.h"
#include "text/cp437.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace platform {

namespace {

constexpr uint8_t esc_byte = 0x1B;
// Longer than any sequence a terminal sends for a key or a mouse report.
constexpr size_t max_sequence = 32;

// The keys that arrive as sequences, with their words plain, with Shift,
// with Ctrl and with Alt. F1-F12 are 0-11.
enum Named { f1 = 0, f11 = 10, f12, home, up, pgup, left, right, end, down, pgdn, ins, del };
constexpr int named_count = del + 1;
struct Words {
    uint16_t plain, shift, ctrl, alt;
};
// Rows follow the order of Named, as function_key indexes by it: home is 12, and row 12 gives
// 0x4700 plain and 0x7700 with Ctrl.
constexpr std::array<Words, named_count> words = {{
    {0x3B00, 0x5400, 0x5E00, 0x6800}, {0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D00, 0x5600, 0x6000, 0x6A00}, {0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F00, 0x5800, 0x6200, 0x6C00}, {0x4000, 0x5900, 0x6300, 0x6D00},
    {0x4100, 0x5A00, 0x6400, 0x6E00}, {0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x4300, 0x5C00, 0x6600, 0x7000}, {0x4400, 0x5D00, 0x6700, 0x7100},
    {0x8500, 0x8700, 0x8900, 0x8B00}, {0x8600, 0x8800, 0x8A00, 0x8C00},
    {0x4700, 0x4700, 0x7700, 0x9700}, {0x4800, 0x4800, 0x8D00, 0x9800},
    {0x4900, 0x4900, 0x8400, 0x9900}, {0x4B00, 0x4B00, 0x7300, 0x9B00},
    {0x4D00, 0x4D00, 0x7400, 0x9D00}, {0x4F00, 0x4F00, 0x7500, 0x9F00},
    {0x5000, 0x5000, 0x9100, 0xA000}, {0x5100, 0x5100, 0x7600, 0xA100},
    {0x5200, 0x5200, 0x9200, 0xA200}, {0x5300, 0x5300, 0x9300, 0xA300},
}};

// Modifier bits of the xterm parameter (its value minus 1).
enum : int { mod_shift = 1, mod_alt = 2, mod_ctrl = 4, mod_meta = 8 };

// ESC [ n ~: the key numbered n, or -1.
constexpr std::array<int8_t, 25> tilde_keys = {
    -1,     home,   ins,    del, end,    pgup,   pgdn,   home,   end,    -1, -1,  f1, f1 + 1,
    f1 + 2, f1 + 3, f1 + 4, -1,  f1 + 5, f1 + 6, f1 + 7, f1 + 8, f1 + 9, -1, f11, f12};
int tilde_key(int n) {
    return n >= 0 && n < int(tilde_keys.size()) ? tilde_keys[n] : -1;
}

// The key of a final letter after CSI or SS3, or -1.
constexpr std::string_view final_letters = "ABCDHFPQRS";
constexpr int8_t letter_keys[] = {up, down, right, left, home, end, f1, f1 + 1, f1 + 2, f1 + 3};
int letter_key(uint8_t c) {
    const size_t i = final_letters.find(char(c));
    return i == std::string_view::npos ? -1 : letter_keys[i];
}

// rxvt's lower-case arrows: ESC [ a (Shift) and ESC O a (Ctrl).
int rxvt_arrow(uint8_t c) {
    constexpr int8_t arrows[] = {up, down, right, left};
    return c >= 'a' && c <= 'd' ? arrows[c - 'a'] : -1;
}

bool is_param(uint8_t c) {
    return c >= 0x30 && c <= 0x3F;
}
bool is_intermediate(uint8_t c) {
    return c >= 0x20 && c <= 0x2F;
}
bool is_final(uint8_t c) {
    return c >= 0x40 && c <= 0x7E;
}
bool is_digit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// Numeric parameters separated by ';' (an empty one is 0).
std::vector<int> numbers(std::string_view s) {
    // Starting with one 0 means the result is never empty, so callers may read p[0] without a
    // check; "1;5" gives 1 and 5.
    std::vector<int> out(1, 0);
    for (char c : s) {
        if (c == ';') {
            out.push_back(0);
        } else if (is_digit(uint8_t(c))) {
            // Digits stop counting once the value reaches 100000, so a long run of them cannot
            // overflow the int.
            if (out.back() < 100000) out.back() = out.back() * 10 + (c - '0');
        }
    }
    return out;
}

} // namespace

int64_t InputParser::esc_delay_from_env(const char* value) {
    if (!value) return default_esc_delay_us;
    std::string_view s(value);
    int ms = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), ms);
    if (ec != std::errc() || end != s.data() + s.size() || ms < 0 || ms > 10000)
        return default_esc_delay_us;
    return int64_t(ms) * 1000;
}

// Does not look at the delay itself: an Esc that is overdue joins with the new bytes unless expire
// has run first.
void InputParser::feed(std::string_view bytes, int64_t now_us) {
    if (bytes.empty()) return;
    held_.append(bytes);
    while (!held_.empty()) {
        const size_t used = parse_one(false);
        if (used == 0) break;
        held_.erase(0, used);
    }
    // The delay counts from the latest bytes, not from the start of the sequence, so one that
    // trickles in is not cut while it keeps coming.
    held_since_us_ = now_us;
}

void InputParser::expire(int64_t now_us) {
    if (held_.empty() || now_us - held_since_us_ < esc_delay_us_) return;
    while (!held_.empty())
        held_.erase(0, parse_one(true));
}

int64_t InputParser::deadline_us() const {
    return held_.empty() ? -1 : held_since_us_ + esc_delay_us_;
}

bool InputParser::next(InputEvent& event, int64_t now_us) {
    if (events_.empty()) return false;
    if (events_.front().kind == InputEvent::mouse) {
        if (now_us < mouse_hold_until_us_) return false; // what follows waits too, in order
        // Of several waiting moves with the same buttons only the last is given. A button change
        // stops the merging, so the move before a press is kept and the press is seen at its own
        // place.
        while (events_.size() > 1 && events_[0].buttons == given_buttons_ &&
               events_[1].kind == InputEvent::mouse && events_[1].buttons == given_buttons_)
            events_.pop_front();
        // A button change starts a hold during which no further mouse event leaves, so a press and
        // release that arrive together are still handed over at least mouse_spacing_us apart.
        if (events_.front().buttons != given_buttons_) {
            given_buttons_ = events_.front().buttons;
            mouse_hold_until_us_ = now_us + mouse_spacing_us;
        }
    }
    event = events_.front();
    events_.pop_front();
    return true;
}

int64_t InputParser::next_at_us(int64_t now_us) const {
    if (events_.empty()) return -1;
    if (events_.front().kind == InputEvent::mouse) return std::max(now_us, mouse_hold_until_us_);
    return now_us;
}

size_t InputParser::parse_one(bool final) {
    const uint8_t b = uint8_t(held_[0]);
    if (b != esc_byte) {
        if (utf8_ && b >= 0xC0) return parse_utf8(final);
        plain(b);
        return 1;
    }
    if (held_.size() == 1) {
        if (!final) return 0;
        push_key(key::esc, 0);
        return 1;
    }
    const uint8_t n = uint8_t(held_[1]);
    if (n == '[') return parse_csi(final);
    if (n == 'O') return parse_ss3(final);
    if (n == esc_byte || n >= 0x80) {
        // Esc pressed twice, or Esc before a character beyond ASCII: the
        // first Esc stands alone, the rest is parsed afresh.
        push_key(key::esc, 0);
        return 1;
    }
    alt(n);
    return 2;
}

size_t InputParser::parse_csi(bool final) {
    const size_t size = held_.size();
    const auto at = [&](size_t i) { return uint8_t(held_[i]); };
    if (size == 2) {
        if (!final) return 0;
        alt('[');
        return 2;
    }
    if (at(2) == '[') { // Linux console F1-F5: ESC [ [ A ... E
        if (size < 4) return final ? size : 0;
        if (at(3) >= 'A' && at(3) <= 'E') function_key(f1 + at(3) - 'A', 0);
        return 4;
    }
    if (at(2) == 'M') { // X10 mouse report: button, column, row, each + 32
        if (size < 6) return final ? size : 0;
        const int cb = at(3) - 32;
        // Bit 64 marks the wheel, which gives no event. The low two bits are the button, bit 32 is
        // motion, and 3 means a release that does not say which button, so mouse_report lets go of
        // all held ones.
        if (!(cb & 64)) mouse_report(cb & 3, cb & 32, (cb & 3) == 3, at(4) - 32, at(5) - 32);
        return 6;
    }
    size_t i = 2;
    while (i < size && is_param(at(i)))
        ++i;
    const size_t params_end = i;
    // rxvt ends Shift+key with '$', which would otherwise read as an
    // intermediate byte.
    const bool rxvt_dollar = i < size && at(i) == '$' && is_digit(at(2));
    if (!rxvt_dollar)
        while (i < size && is_intermediate(at(i)))
            ++i;
    // Without this limit a sequence that never ends would keep swallowing input; at 32 bytes all
    // that is held is dropped.
    if (i == size) return (final || size >= max_sequence) ? size : 0;
    const uint8_t fin = at(i);
    // The byte that broke the sequence is left in place: for ESC [ 1 ESC, i is 3, and the second
    // Esc starts afresh.
    if (!rxvt_dollar && !is_final(fin)) return i; // broken off: drop what came
    const size_t used = i + 1;
    if (i != params_end && !rxvt_dollar) return used; // intermediates: not a key

    const uint8_t marker = at(2);
    const std::string_view params(held_.data() + 2, params_end - 2);
    if (marker == '<') {
        const std::vector<int> p = numbers(params.substr(1));
        // ESC [ < 0 ; 10 ; 5 M is a left press at column 10, row 5, which becomes column 9, row 4
        // counted from 0. Here a release names its button and ends in 'm'.
        if ((fin == 'M' || fin == 'm') && p.size() == 3) {
            if (!(p[0] & 64)) mouse_report(p[0] & 3, p[0] & 32, fin == 'm', p[1], p[2]);
        }
        return used;
    }
    if (marker == '=' || marker == '>' || marker == '?') return used;

    const std::vector<int> p = numbers(params);
    // The second number is the modifiers plus 1: ESC [ 1 ; 5 A gives 4, mod_ctrl, so Ctrl+Up,
    // 0x8D00. A missing number or 0 means none.
    const int modifiers = p.size() >= 2 && p[1] > 0 ? p[1] - 1 : 0;
    switch (fin) {
    case '~':
    case '^':
    case '$':
    case '@': {
        const int k = tilde_key(p[0]);
        if (k < 0) break;
        int m = modifiers;
        if (fin == '^' || fin == '@') m |= mod_ctrl;
        if (fin == '$' || fin == '@') m |= mod_shift;
        function_key(k, m);
        break;
    }
    case 'Z':
        push_key(key::shift_tab, shift_flag);
        break;
    default:
        if (letter_key(fin) >= 0) {
            function_key(letter_key(fin), modifiers);
        } else if (rxvt_arrow(fin) >= 0) {
            function_key(rxvt_arrow(fin), mod_shift);
        }
        break;
    }
    return used;
}

size_t InputParser::parse_ss3(bool final) {
    const size_t size = held_.size();
    if (size == 2) {
        if (!final) return 0;
        alt('O');
        return 2;
    }
    size_t i = 2;
    while (i < size && (is_digit(uint8_t(held_[i])) || held_[i] == ';'))
        ++i;
    if (i == size) return (final || size >= max_sequence) ? size : 0;
    const uint8_t fin = uint8_t(held_[i]);
    // Older xterms put the modifier first: ESC O 5 P.
    const std::vector<int> p = numbers(std::string_view(held_.data() + 2, i - 2));
    // With one number it is the modifier, so 5 gives Ctrl; with two, as in ESC O 1 ; 5 P, it is
    // the second. No number reads as 0, no modifier.
    const int raw = p.size() >= 2 ? p[1] : p[0];
    const int modifiers = raw > 0 ? raw - 1 : 0;
    if (letter_key(fin) >= 0) {
        function_key(letter_key(fin), modifiers);
    } else if (rxvt_arrow(fin) >= 0) {
        function_key(rxvt_arrow(fin), mod_ctrl);
    } else if (fin == 'M') {
        push_key(key::enter, 0);
    }
    return i + 1;
}

size_t InputParser::parse_utf8(bool final) {
    const uint8_t lead = uint8_t(held_[0]);
    const size_t len = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
    if (len == 1) return 1;
    // Keeps the lead byte's payload: the mask is 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. C3 A9
    // gives 3, then 3 << 6 | 0x29 = 0xE9.
    char32_t cp = lead & (0x3F >> (len - 1));
    for (size_t i = 1; i < len; ++i) {
        if (i == held_.size()) return final ? i : 0;
        const uint8_t c = uint8_t(held_[i]);
        if ((c & 0xC0) != 0x80) return i; // broken: drop the part before
        cp = cp << 6 | (c & 0x3F);
    }
    const int ch = unicode_to_cp437(cp);
    // ASCII arrives through plain, so a result below 0x80 is no character of the page's upper
    // half. It is reported as unshowable rather than typed, and an overlong form such as C1 81
    // does not pass as 'A'.
    if (ch >= 0x80) {
        push_key(uint16_t(ch), 0);
    } else {
        InputEvent e;
        e.kind = InputEvent::unshowable;
        events_.push_back(e);
    }
    return len;
}

void InputParser::plain(uint8_t byte) {
    if (byte == 0x03) {
        InputEvent e;
        e.kind = InputEvent::brk;
        events_.push_back(e);
        return;
    }
    const uint16_t word = key_for_char(byte);
    if (word == 0) return;
    const bool ctrl_letter =
        byte >= 0x01 && byte <= 0x1A && byte != 0x08 && byte != 0x09 && byte != 0x0D;
    push_key(word, ctrl_letter ? ctrl_flag : 0);
}

void InputParser::alt(uint8_t byte) {
    uint16_t word = alt_key_for_char(byte);
    switch (byte) {
    case 0x0D:
        word = 0x1C00;
        break;
    case 0x08:
    case 0x7F:
        word = 0x0E00;
        break;
    case 0x09:
        word = 0xA500;
        break;
    default:
        break;
    }
    if (word == 0) { // no Alt word for this key: Esc, then the key
        push_key(key::esc, 0);
        plain(byte);
        return;
    }
    push_key(word, alt_flag | (byte >= 'A' && byte <= 'Z' ? shift_flag : 0));
}

void InputParser::function_key(int id, int modifiers) {
    const Words& w = words[id];
    const bool shift = modifiers & mod_shift;
    const bool alt = modifiers & (mod_alt | mod_meta);
    const bool ctrl = modifiers & mod_ctrl;
    // One word can show one modifier only, so Alt wins over Ctrl and Ctrl over Shift, while the
    // flags keep them all: Ctrl+Alt+F1 gives 0x6800 with both flags.
    const uint16_t word = alt ? w.alt : ctrl ? w.ctrl : shift ? w.shift : w.plain;
    push_key(word,
             uint8_t((shift ? shift_flag : 0) | (ctrl ? ctrl_flag : 0) | (alt ? alt_flag : 0)));
}

// x and y count from 1. left_, middle_ and right_ remember what is down between reports, and an
// event carries that whole state rather than the one change.
void InputParser::mouse_report(int button, bool motion, bool release, int x, int y) {
    const int col = x - 1, row = y - 1;
    const bool inside = col >= 0 && col < screen_cols && row >= 0 && row < screen_rows;
    if (release) {
        // A release is taken wherever the pointer is, so a drag that ends outside the screen still
        // lets its button go; button 3 matches whichever is held.
        const bool held = ((button == 0 || button == 3) && left_) ||
                          ((button == 1 || button == 3) && middle_) ||
                          ((button == 2 || button == 3) && right_);
        if (!held) return; // the press was not taken
        if (button == 0 || button == 3) left_ = false;
        if (button == 1 || button == 3) middle_ = false;
        if (button == 2 || button == 3) right_ = false;
    } else if (!motion) {
        // A press beside the PC screen (on a larger terminal) is not a
        // click on the nearest cell.
        if (!inside) return;
        if (button == 0) left_ = true;
        if (button == 1) middle_ = true;
        if (button == 2) right_ = true;
    }
    InputEvent e;
    e.kind = InputEvent::mouse;
    e.col = col < 0 ? 0 : col >= screen_cols ? screen_cols - 1 : col;
    e.row = row < 0 ? 0 : row >= screen_rows ? screen_rows - 1 : row;
    // The middle button acts as the left one.
    e.buttons = (left_ || middle_ ? mouse_left : 0) | (right_ ? mouse_right : 0);
    events_.push_back(e);
}

void InputParser::push_key(uint16_t word, uint8_t shift) {
    InputEvent e;
    e.kind = InputEvent::key;
    e.word = word;
    e.shift = shift;
    events_.push_back(e);
}

} // namespace platform
