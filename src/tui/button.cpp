/*
 * Draws a push button and a question box that holds two of them, and turns keys and mouse presses
 * into answers. The box sizes itself from its text, draws text and frame, then places the buttons
 * inside. Its event loop offers mouse events to OK first and CANCEL second; keys are judged by the
 * box itself and do not reach the buttons.
 */
#include "tui/button.h"

#include "platform/keys.h"
#include "tui/eq.h"

#include <algorithm>
#include <cstring>

// --- zButton -----------------------------------------------------------------

zButton::zButton(int at_row, int at_col, const char* label, const signed char* attrs, int highlight,
                 int save_flag, int shadow_flag)
    : zRectangle(at_row, at_col, 3, int(std::strlen(label)) + 4) {
    init(attrs, save_flag, shadow_flag);
    if (status != 0) return;
    // An area that does not save is not cleared by its construction.
    if (!save_flag) {
        rowcol(0, 0);
        cleareop();
    }
    box(attrs[0], 0, 0, 3, last_col + 1);
    rowcol(1, 2);
    if (highlight) hilite();
    puts(label);
    clicks = 0;
}

int zButton::process_event(zEvent& e, int&) {
    switch (e.kind) {
    case ev_timer:
    case ev_break:
        return ev_interrupted;
    case ev_mouse:
        if (e.code == right_pressed) return ev_cancelled;
        // Counting before returning makes the first click answer 1, which reads as a choice and
        // not as 0, used.
        if (e.code == left_pressed && inside(e.row, e.col)) return ++clicks;
        return ev_not_mine;
    case ev_key:
        return uint16_t(e.code) == key::esc ? ev_cancelled : ev_not_mine;
    default:
        return ev_not_mine;
    }
}

// --- zDecision ---------------------------------------------------------------

namespace {

// A button is its label plus 4 columns: 6 for OK, 10 for CANCEL, and 6 + 2 + 10 = 18.
constexpr int button_pair_width = 18; // "OK" button, two blanks, "CANCEL" button

// Line 1 is the text before the first line feed, line 2 all after it.
void line_lengths(const char* text, int& len1, int& len2) {
    const char* feed = std::strchr(text, '\n');
    len1 = feed ? int(feed - text) : int(std::strlen(text));
    len2 = feed ? int(std::strlen(feed + 1)) : 0;
}

int decision_width(const char* text) {
    int len1, len2;
    line_lengths(text, len1, len2);
    return std::max({len1, len2, button_pair_width}) + 4;
}

int decision_height(const char* text) {
    // Two frame rows, three button rows and one or two text rows.
    return std::strchr(text, '\n') ? 7 : 6;
}

bool is_break(const zEvent& e) {
    return e.kind == ev_timer || e.kind == ev_break;
}

} // namespace

zDecision::zDecision(int at_row, int at_col, const char* text, const signed char* attrs,
                     int shadow_flag)
    : zRectangle(at_row, at_col, decision_height(text), decision_width(text)) {
    // Measured again here because the base is sized before len1 and len2 are initialised.
    const int w = width(text);
    const int h = last_row + 1;
    init(attrs, 1, shadow_flag);
    if (status != 0) {
        status = 8;
        return;
    }

    zEQ.hidemouse();
    rowcol(1, (w - len1) / 2);
    for (int i = 0; i < len1; ++i)
        putch(uint8_t(text[i]), 0);
    if (len2 > 0) {
        rowcol(2, (w - len2) / 2);
        for (const char* p = text + len1 + 1; *p; ++p)
            putch(uint8_t(*p), 0);
    }
    box(attrs[0], 0, 0, h, w);
    zEQ.showmouse();

    // For w = 22, b is 2: OK takes columns 2 to 7 and CANCEL starts at 10. Row h - 4 puts the
    // buttons just above the bottom frame line.
    const int b = (w - button_pair_width) / 2;
    ok = std::make_unique<zButton>(top + h - 4, left + b, "OK", attrs, 1, 0, 0);
    cancel = std::make_unique<zButton>(top + h - 4, left + b + 8, "CANCEL", attrs, 0, 0, 0);
    if (ok->status_code() != 0 || cancel->status_code() != 0) status = 8;
    focus(h - 3, b + 2); // on OK, the answer Enter and Y take
}

zDecision::~zDecision() {
    zEQ.hidemouse();
    ok.reset();
    cancel.reset();
    zEQ.showmouse();
}

int zDecision::width(const char* text) {
    line_lengths(text, len1, len2);
    return std::max({len1, len2, button_pair_width}) + 4;
}

int zDecision::choice() {
    int extra = zEQ.buttons;
    zEvent e = zEQ.get(ev_all, 1);
    // A timer or break, -3, also comes out as 0, no.
    return process_event(e, extra) >= 1 ? 1 : 0;
}

int zDecision::process_event(zEvent& e, int& extra) {
    // Works on copies, so the caller's event changes only when a timer or break ends the loop.
    zEvent ev = e;
    int ex = extra;
    for (;;) {
        if (is_break(ev)) {
            e = ev;
            extra = ex;
            return ev_interrupted;
        }
        if (ev.kind == ev_key) {
            const int ch = ev.code & 0x7F;
            // A key other than Enter or Y answers no; none is ignored.
            return uint16_t(ev.code) == key::enter || ch == 'y' || ch == 'Y' ? 1 : 0;
        }
        if (ev.kind == ev_mouse) {
            if (ev.code == right_pressed) return 0;
            int none = 0;
            if (ok) {
                const int r = ok->process_event(ev, none);
                if (r > 0) return r;
            }
            // A left press outside both buttons gets -4 from each, and the loop waits on.
            if (cancel && cancel->process_event(ev, none) != ev_not_mine) return 0;
        }
        ex = zEQ.buttons;
        ev = zEQ.get(ev_all, 1);
    }
}
