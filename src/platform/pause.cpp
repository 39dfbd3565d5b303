#include "platform/pause.h"

#include "platform/clock.h"
#include "platform/dos.h"

namespace platform {

namespace {
constexpr int32_t day_hundredths = 8'640'000;
}

Pause::Pause(int ms) : target_(ms / 10) {
    if (target_ <= 0) return;
    start_ = process_clock();
    // The whole target passes first; the process clock then confirms it.
    deadline_us_ = clock().now_us() + int64_t(target_) * 10'000;
}

bool Pause::over() {
    if (target_ <= 0) return true;
    const int64_t now = clock().now_us();
    if (now < deadline_us_) return false;
    int32_t passed = process_clock() - start_;
    // The process clock itself wraps after a day of running.
    if (passed < 0) passed += day_hundredths;
    if (passed >= target_) return true;
    deadline_us_ = now + int64_t(target_ - passed) * 10'000;
    return false;
}

void delay(int ms) {
    Pause pause(ms);
    while (!pause.over())
        clock().sleep_us(pause.deadline_us() - clock().now_us());
}

} // namespace platform
