#include "tui/waits.h"

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/keys.h"
#include "tui/eq.h"

int16_t spinner_phase = 0;
int16_t bar_column = 0, spinner_column = 0;

namespace {
constexpr int32_t day_hundredths = 8'640'000;

// The events the waits look at: every kind, each one taken off the queue.
zEvent next_event() {
    return zEQ.get(ev_all, 1);
}
} // namespace

void wait() {
    for (;;) {
        const zEvent e = next_event();
        if (e.kind == ev_mouse ? e.code == left_pressed : e.kind == ev_key) return;
    }
}

void l_wait() {
    for (;;) {
        const zEvent e = next_event();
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

void delay(int16_t ms) {
    const int32_t target = ms / 10;
    if (target <= 0) return;
    const int32_t start = platform::process_clock();
    // Sleeping the whole target first keeps the pause from ending early
    // should the time of day step; the clock then confirms it has passed.
    platform::clock().sleep_us(int64_t(target) * 10'000);
    for (;;) {
        int32_t passed = platform::process_clock() - start;
        // The process clock itself wraps after a day of running.
        if (passed < 0) passed += day_hundredths;
        if (passed >= target) return;
        platform::clock().sleep_us(int64_t(target - passed) * 10'000);
    }
}

void chirp() {
    auto& con = platform::console();
    con.burst(200, 200, 200);
    con.burst(500, 100, 100);
}

char spinner() {
    if (++spinner_phase > 3 || spinner_phase < 0) spinner_phase = 0;
    static constexpr char marks[] = {'-', '\\', '|', '/'};
    return marks[spinner_phase];
}
