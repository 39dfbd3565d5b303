#include "tui/rtc.h"

#include "platform/clock.h"
#include "platform/console.h"

zRTClock* zRTClock::current_clock = nullptr;

namespace {
// The clock and tick count last drawn, so a poll within one tick draws nothing.
const zRTClock* drawn_clock = nullptr;
uint32_t drawn_ticks = 0;
// The console's change count once the clock was up to date.
uint64_t drawn_changes = 0;
} // namespace

zRTClock::zRTClock(int row_, int col_, int attr_)
    : row(uint8_t(row_)), col(uint8_t(col_)), attr(uint8_t(attr_)), previous(current_clock) {
    current_clock = this;
}

zRTClock::~zRTClock() {
    // Unlinked wherever it sits, so a clock ended out of order leaves no
    // dangling pointer behind.
    if (current_clock == this) {
        current_clock = previous;
    } else {
        for (zRTClock* c = current_clock; c; c = c->previous)
            if (c->previous == this) {
                c->previous = previous;
                break;
            }
    }
    if (drawn_clock == this) drawn_clock = nullptr;
}

void zRTClock::draw(uint32_t ticks) {
    // An hour of 65543 ticks is not 60 whole minutes of 1092, nor a day 24
    // whole hours: the few ticks left over at the end show as the last second
    // instead of minute 60 or hour 24.
    uint32_t hours = ticks / 65543, r = ticks % 65543;
    uint32_t minutes = r / 1092, seconds = (r % 1092) * 100 / 1821;
    if (minutes > 59) minutes = 59, seconds = 59;
    if (hours > 23) hours = 23, minutes = 59, seconds = 59;
    const uint32_t digits[6] = {hours / 10,   hours % 10,   minutes / 10,
                                minutes % 10, seconds / 10, seconds % 10};
    platform::Console& con = platform::console();
    for (int i = 0, d = 0; i < 8; ++i) {
        const uint8_t ch = (i == 2 || i == 5) ? ':' : uint8_t('0' + digits[d++]);
        con.write_cell(row, col + i, platform::make_cell(ch, attr));
    }
}

void zRTClock::tick() {
    zRTClock* clock = current_clock;
    if (!clock || !clock->active) return;
    platform::Console& con = platform::console();
    const uint32_t ticks = platform::bios_ticks();
    if (clock == drawn_clock) {
        // A screen reader would read out, and a braille display flicker with,
        // every second: for them the clock moves only when something else on
        // the screen does.
        const bool still = con.screen_reader() && con.changes() == drawn_changes;
        if (ticks == drawn_ticks || still) {
            drawn_changes = con.changes();
            return;
        }
    }
    clock->draw(ticks);
    drawn_clock = clock;
    drawn_ticks = ticks;
    drawn_changes = con.changes();
}
