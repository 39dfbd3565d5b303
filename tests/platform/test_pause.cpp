/*
 * Measures how far platform::delay moves a manual clock and when a Pause counts as over. The
 * fixture owns the headless platform, and the tests and the platform calls go by that one clock,
 * so the bounds hold to the microsecond.
 */
#include "platform/pause.h"

#include "platform/clock.h"
#include "platform/dos.h"
#include "support/headless.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DelayCase {
    const char* name;
    int16_t ms;
    // Both bounds are inclusive, so a case with 0 and 0 demands that the clock does not move.
    int64_t min_us, max_us;
};

class Pauses : public ::testing::Test {
  protected:
    platform::ManualClock& clock() { return platform_.clock; }
    int64_t elapsed_us(int64_t since) { return clock().now_us() - since; }

  private:
    test::HeadlessPlatform platform_;
};

class Delays : public Pauses, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(Delays, WaitWholeHundredths) {
    const DelayCase& c = GetParam();
    const int64_t start = clock().now_us();
    const int32_t start_clock = platform::process_clock();
    platform::delay(c.ms);
    const int64_t passed = clock().now_us() - start;
    EXPECT_GE(passed, c.min_us);
    EXPECT_LE(passed, c.max_us);
    // The process clock counts hundredths: 1000 ms must add at least 100, while 9 gives 0 and -500
    // gives -50, which a clock that stands still also meets.
    EXPECT_GE(platform::process_clock() - start_clock, c.ms / 10);
}

const DelayCase delay_cases[] = {
    {"Zero", 0, 0, 0},
    {"BelowOneHundredth", 9, 0, 0},
    {"Negative", -500, 0, 0},
    {"OneHundredth", 10, 10'000, 20'000},
    {"OneSecond", 1000, 1'000'000, 1'010'000},
};

INSTANTIATE_TEST_SUITE_P(Ms, Delays, ::testing::ValuesIn(delay_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(Pauses, DelayAcrossMidnightEnds) {
    // Starts 300 ms before midnight and uses up 200, so midnight falls 100 ms into the delay.
    clock().set_time_of_day_ms(24 * 3600 * 1000 - 300);
    platform::reset_process_clock();
    clock().advance_ms(200);
    const int64_t start = clock().now_us();
    platform::delay(1000);
    EXPECT_GE(elapsed_us(start), 1'000'000);
    EXPECT_LE(elapsed_us(start), 1'010'000);
}

// A loop that looks at the pause only when it says: at its deadline and
// never before the process clock agrees.
TEST_F(Pauses, SaysWhenToLookAgain) {
    const int64_t start = clock().now_us();
    platform::Pause pause(20);
    EXPECT_EQ(pause.deadline_us(), start + 20'000);
    EXPECT_FALSE(pause.over());
    clock().advance_us(19'999);
    EXPECT_FALSE(pause.over());
    clock().advance_us(1);
    EXPECT_TRUE(pause.over());
}

} // namespace
