/*
 * Counts hundredths of a second since the last reset, or since the first reading if none came
 * before.
 */
#include "platform/clock.h"
#include "platform/dos.h"

namespace platform {

namespace {
constexpr int32_t day_hundredths = 8'640'000;
bool started = false;
int32_t start = 0;

int32_t time_of_day_hundredths() {
    return int32_t(clock().ms_since_midnight() / 10);
}
} // namespace

void reset_process_clock() {
    start = time_of_day_hundredths();
    started = true;
}

int32_t process_clock() {
    if (!started) reset_process_clock();
    int32_t passed = time_of_day_hundredths() - start;
    // Past midnight the difference is negative: from 8,639,000 to 500 gives -8,638,500, corrected
    // to 1,500. Whole days are lost.
    if (passed < 0) passed += day_hundredths;
    return passed;
}

} // namespace platform
