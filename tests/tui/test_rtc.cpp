#include "tui/rtc.h"

#include "platform/clock.h"
#include "support/toolkit.h"
#include "tui/eq.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

class Clock : public test::ToolkitTest {
  public:
    // Sets the time of day so that the BIOS tick count is exactly `ticks`.
    void set_ticks(uint32_t ticks) {
        clock().set_time_of_day_ms((int64_t(ticks) * 86'400'000 + 1'573'039) / 1'573'040);
        ASSERT_EQ(platform::bios_ticks(), ticks);
    }
    void poll() { zEQ.get(ev_all, 0); }
};

TEST_F(Clock, ShowsTheTimeOfDayWhenTheQueuePolls) {
    set_ticks(65543 * 13 + 1092 * 5 + 364);
    zRTClock rtc(0, 70, 0x1F);
    poll();
    EXPECT_EQ(screen().text(0, 70, 8), "13:05:19");
    EXPECT_EQ(screen().attr_at(0, 70), 0x1F);
    EXPECT_EQ(screen().attr_at(0, 77), 0x1F);
    EXPECT_EQ(screen().char_at(0, 78), ' ');

    // Drawn over, and a second later: the next tick puts it right.
    screen().write_cell(0, 72, platform::make_cell('#', 0x07));
    clock().advance_ms(1000);
    poll();
    EXPECT_EQ(screen().text(0, 70, 8), "13:05:20");
    EXPECT_EQ(screen().attr_at(0, 72), 0x1F);
}

TEST_F(Clock, ForAScreenReaderStandsStillUntilSomethingElseIsDrawn) {
    screen().set_screen_reader(true);
    set_ticks(65543 * 13 + 1092 * 5 + 364);
    zRTClock rtc(0, 70, 0x1F);
    poll();
    EXPECT_EQ(screen().text(0, 70, 8), "13:05:19");
    clock().advance_ms(5000);
    poll();
    EXPECT_EQ(screen().text(0, 70, 8), "13:05:19") << "nothing else changed";

    // A cell drawn, or the cursor moved: the clock catches up with them.
    const std::function<void()> changes[] = {
        [] { platform::console().write_cell(5, 5, platform::make_cell('#', 0x07)); },
        [] { platform::console().focus_to(9, 9); }};
    for (const auto& change : changes) {
        const std::string before = screen().text(0, 70, 8);
        clock().advance_ms(1000);
        poll();
        EXPECT_EQ(screen().text(0, 70, 8), before);
        change();
        poll();
        EXPECT_NE(screen().text(0, 70, 8), before);
    }
}

TEST_F(Clock, TickCountArithmetic) {
    const struct {
        uint32_t ticks;
        const char* shown;
    } cases[] = {{0, "00:00:00"},
                 {1091, "00:00:59"},
                 {1092, "00:01:00"},
                 {65543 * 23 + 1092 * 59 + 1091, "23:59:59"},
                 // the ticks past 60 whole minutes, and past 24 whole hours
                 {65520, "00:59:59"},
                 {65542, "00:59:59"},
                 {65543 * 24, "23:59:59"},
                 {1573039, "23:59:59"}};
    zRTClock rtc(24, 0, 0x70);
    for (const auto& c : cases) {
        rtc.draw(c.ticks);
        EXPECT_EQ(screen().text(24, 0, 8), c.shown) << c.ticks;
    }
}

TEST_F(Clock, NewestLiveClockIsDrawn) {
    set_ticks(65543 * 9);
    auto first = std::make_unique<zRTClock>(0, 0, 0x07);
    {
        zRTClock second(1, 0, 0x07);
        poll();
        EXPECT_EQ(screen().text(1, 0, 8), "09:00:00");
        EXPECT_EQ(screen().text(0, 0, 8), std::string(8, ' '));
    }
    EXPECT_EQ(zRTClock::current_clock, first.get());
    clock().advance_ms(1100);
    poll();
    EXPECT_EQ(screen().text(0, 0, 8), "09:00:01");

    // Ended out of order, the remaining clock still draws and nothing
    // dangles once both are gone.
    auto third = std::make_unique<zRTClock>(2, 0, 0x07);
    first.reset();
    EXPECT_EQ(zRTClock::current_clock, third.get());
    clock().advance_ms(1100);
    poll();
    EXPECT_EQ(screen().text(2, 0, 8), "09:00:02");
    third.reset();
    EXPECT_EQ(zRTClock::current_clock, nullptr);
    poll();
}

} // namespace
