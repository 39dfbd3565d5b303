// The terminal input parser fed arbitrary bytes in arbitrary pieces.
//
// Input: a flags byte (bit 0 UTF-8, bits 1-7 seed the piece sizes and the
// pauses between pieces), then the bytes the terminal sends.
//
// Properties: every event is one the program can take (a key word that is
// not 0, a mouse cell on the screen, only the left and right buttons); an
// event promised is given; button changes keep their spacing; once the
// escape delay has passed nothing is held back; and the events do not
// depend on how the bytes were cut into reads when they arrive together.
#include "platform/input_parser.h"
#include "platform/console.h"
#include "support.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

using platform::InputEvent;
using platform::InputParser;

constexpr int64_t delay_us = InputParser::default_esc_delay_us;

bool same(const InputEvent& a, const InputEvent& b) {
    return a.kind == b.kind && a.word == b.word && a.shift == b.shift && a.row == b.row &&
           a.col == b.col && a.buttons == b.buttons;
}

// Checks one event the parser gave.
void check_event(const InputEvent& e) {
    if (e.kind == InputEvent::key) fuzz::check(e.word != 0, "a key event without a key word");
    if (e.kind == InputEvent::mouse) {
        fuzz::check(e.row >= 0 && e.row < platform::screen_rows, "mouse row off the screen");
        fuzz::check(e.col >= 0 && e.col < platform::screen_cols, "mouse column off the screen");
        fuzz::check((e.buttons & ~(platform::mouse_left | platform::mouse_right)) == 0,
                    "a mouse button the program does not know");
    }
}

// Takes what the parser gives by `until`, the clock moving to each moment
// it names; a change of buttons is never given sooner than the spacing
// after the one before.
struct Drain {
    int64_t now = 0;
    int buttons = 0;
    int64_t changed_at = -InputParser::mouse_spacing_us;
    std::vector<InputEvent> events;

    void run(InputParser& p, int64_t until) {
        for (;;) {
            const int64_t at = p.next_at_us(now);
            if (at < 0 || at > until) break;
            fuzz::check(at >= now, "an event promised for the past");
            now = at;
            InputEvent e;
            fuzz::check(p.next(e, now), "no event when one was promised");
            check_event(e);
            if (e.kind == InputEvent::mouse && e.buttons != buttons) {
                fuzz::check(now - changed_at >= InputParser::mouse_spacing_us,
                            "mouse button changes given too close together");
                buttons = e.buttons;
                changed_at = now;
            }
            events.push_back(e);
        }
        now = std::max(now, until);
    }
};

constexpr int64_t forever = INT64_MAX / 2;

// A sequence cut short for being too long is the one place where reads of
// different sizes may rightly part ways.
bool has_overlong_sequence(std::string_view bytes) {
    size_t run = 0;
    for (unsigned char c : bytes) {
        run = (c >= 0x20 && c <= 0x3F) ? run + 1 : 0;
        if (run >= 28) return true;
    }
    return false;
}

struct Pieces {
    uint32_t state;
    // 1 to 8 bytes, from a small generator so one flags byte gives many cuts.
    size_t next() {
        state = state * 1103515245u + 12345u;
        return 1 + (state >> 16) % 8;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Reader in(data, size);
    const uint8_t flags = in.byte();
    const bool utf8 = flags & 1;
    const std::string_view bytes = in.rest();

    // All at once, then the delay runs out.
    InputParser whole(delay_us, utf8);
    whole.feed(bytes, 0);
    whole.expire(delay_us);
    fuzz::check(whole.deadline_us() == -1, "bytes held after the escape delay");
    Drain at_once;
    at_once.run(whole, forever);

    // The same bytes in small reads at the same moment.
    InputParser cut(delay_us, utf8);
    Pieces sizes{flags};
    for (size_t at = 0; at < bytes.size();) {
        const size_t n = std::min(sizes.next(), bytes.size() - at);
        cut.feed(bytes.substr(at, n), 0);
        at += n;
    }
    cut.expire(delay_us);
    Drain in_pieces;
    in_pieces.run(cut, forever);
    if (!has_overlong_sequence(bytes)) {
        fuzz::check(at_once.events.size() == in_pieces.events.size(),
                    "reads of other sizes, other events");
        for (size_t i = 0; i < at_once.events.size(); ++i)
            fuzz::check(same(at_once.events[i], in_pieces.events[i]),
                        "reads of other sizes, other events");
    }

    // Pieces with pauses, taken as the terminal console does: what is ready
    // after each read, and held bytes resolved once their delay has passed.
    InputParser slow(delay_us, utf8);
    Drain taken;
    Pieces gaps{uint32_t(flags) * 7919u};
    for (size_t at = 0; at < bytes.size();) {
        const size_t n = std::min(gaps.next(), bytes.size() - at);
        slow.feed(bytes.substr(at, n), taken.now);
        at += n;
        const int64_t later = taken.now + int64_t(gaps.next() - 1) * delay_us / 3;
        if (slow.deadline_us() >= 0 && later >= slow.deadline_us()) slow.expire(later);
        taken.run(slow, later);
    }
    slow.expire(taken.now + delay_us);
    fuzz::check(slow.deadline_us() == -1, "bytes held after the escape delay");
    taken.run(slow, forever);
    return 0;
}
