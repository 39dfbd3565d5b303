/*
 * Fills event records, refusing a kind that mixes event bits, and ends the program when a toolkit
 * assertion fails.
 */
#include "tui/event.h"

#include "platform/console.h"

#include <bit>
#include <cstdio>
#include <cstdlib>

zEvent::zEvent(event_t k, int c, int r, int cd, int s) {
    set(k, c, r, cd, s);
}

void zEvent::set(event_t k, int c, int r, int cd, int s) {
    const unsigned low = unsigned(k) & 0xFF;
    // ev_none passes with no bit set; ev_all has four and fails the assertion.
    const int bitcount = std::popcount(low & 0x0Fu);
    TUI_ASSERT(bitcount <= 1);
    kind = int16_t(low);
    code = int16_t(cd);
    col = int16_t(c);
    row = int16_t(r);
    shift = int16_t(s);
}

void tui_assert_fail(const char* condition) {
    platform::release_terminal();
    std::fprintf(stderr, "Assertion failed: %s\n", condition);
    std::fflush(stderr);
    std::exit(1);
}
