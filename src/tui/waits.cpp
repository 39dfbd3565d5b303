/*
 * Loops that take events off the shared queue until one ends the wait, dropping the others, and a
 * sound made of two bursts.
 */
#include "tui/waits.h"

#include "platform/console.h"
#include "platform/keys.h"
#include "tui/eq.h"

namespace {
// The events the waits look at: every kind, each one taken off the queue.
zEvent next_event() {
    return zEQ.get(ev_all, 1);
}
} // namespace

void wait() {
    for (;;) {
        const zEvent e = next_event();
        // A mouse event counts only as a left press; kinds other than key and mouse are dropped.
        if (e.kind == ev_mouse ? e.code == left_pressed : e.kind == ev_key) return;
    }
}

void l_wait() {
    for (;;) {
        const zEvent e = next_event();
        // Any kind but the mouse ends this wait, which lets the armed timer through.
        if (e.kind != ev_mouse || e.code == left_pressed) return;
    }
}

void waitSpcKey(int* flag) {
    for (;;) {
        const zEvent e = next_event();
        if (e.kind != ev_key) continue;
        if (uint16_t(e.code) == key::space) {
            *flag = 0;
            return;
        }
        if (uint16_t(e.code) == key::esc) {
            *flag = 1;
            return;
        }
    }
}

void chirp() {
    auto& con = platform::console();
    con.burst(200, 200, 200);
    con.burst(500, 100, 100);
}
