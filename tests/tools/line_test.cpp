// How late radio-sim's own wake-ups come while bytes arrive: what decides
// whether a gap too short is the program's fault or its own.
#include "radio-sim/line.h"

#include <gtest/gtest.h>

namespace radio_sim {
namespace {

TEST(RadioSimWakeUps, TheLatestLatenessIsKeptAndTheNextTickCountsFromTheWakeUp) {
    WakeUps wake_ups;
    const int64_t before = now_us();
    const int64_t due = wake_ups.until(0);
    EXPECT_GE(due, before + tick_us);
    EXPECT_LE(due, now_us() + tick_us);
    EXPECT_EQ(wake_ups.until(due - 1), due - 1) << "a sooner limit comes first";
    EXPECT_EQ(wake_ups.until(due + 1), due);

    wake_ups.woke(due - 1); // a byte, before the tick
    EXPECT_EQ(wake_ups.latest_us(), 0);
    EXPECT_EQ(wake_ups.until(0), due);

    wake_ups.woke(due + 700);
    EXPECT_EQ(wake_ups.latest_us(), 700);
    const int64_t next = due + 700 + tick_us;
    EXPECT_EQ(wake_ups.until(0), next);

    wake_ups.woke(next + 300);
    EXPECT_EQ(wake_ups.latest_us(), 700) << "the latest, not the last";
    EXPECT_EQ(wake_ups.until(0), next + 300 + tick_us);
}

} // namespace
} // namespace radio_sim
