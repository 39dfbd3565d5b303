/*
 * Supplies the program's time through one replaceable clock. The system clock measures and sleeps
 * on monotonic time, so changes to the wall clock do not disturb waits, and uses real time only
 * for the time of day. Both tick counters go through clock(), so they follow an installed
 * ManualClock.
 */
#include "platform/clock.h"

#include "platform/console.h"

#include <ctime>
#include <time.h>

namespace platform {

namespace {
SystemClock system_clock;
Clock* current = &system_clock;
constexpr int64_t day_ms = 86'400'000;
} // namespace

int64_t SystemClock::now_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

int64_t SystemClock::ms_since_midnight() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    time_t secs = ts.tv_sec;
    tm local{};
    localtime_r(&secs, &local);
    return ((int64_t(local.tm_hour) * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 +
           ts.tv_nsec / 1'000'000;
}

void SystemClock::sleep_us(int64_t us) {
    if (us <= 0) return;
    before_block();
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += us / 1'000'000;
    until.tv_nsec += (us % 1'000'000) * 1000;
    // tv_nsec must stay below one second, or clock_nanosleep refuses the deadline and the loop
    // below never ends.
    if (until.tv_nsec >= 1'000'000'000) {
        until.tv_sec += 1;
        until.tv_nsec -= 1'000'000'000;
    }
    // The deadline is absolute, so a sleep resumed after a signal does not grow longer.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0)
        end_if_told();
}

int64_t ManualClock::ms_since_midnight() {
    int64_t ms = (midnight_offset_us_ + now_us_) / 1000;
    // The second remainder brings negative times into the day: -1 becomes 86399999.
    return ((ms % day_ms) + day_ms) % day_ms;
}

void ManualClock::set_time_of_day_ms(int64_t ms) {
    // Only the offset changes; now_us does not jump.
    midnight_offset_us_ = ms * 1000 - now_us_;
}

Clock& clock() {
    return *current;
}
void set_clock(Clock* c) {
    current = c ? c : &system_clock;
}

uint32_t bios_ticks() {
    // Multiplying first keeps the precision: noon, 43200000 ms, gives 786520 ticks.
    return uint32_t(clock().ms_since_midnight() * 1573040 / day_ms);
}

int64_t monotonic_ticks() {
    return ticks_from_us(clock().now_us());
}

} // namespace platform
