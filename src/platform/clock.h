// Time for the whole program: a monotonic clock, the local time of day and
// sleeping. The real clock reads the system; tests install a ManualClock whose
// time moves only when the program sleeps or the test advances it.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
  public:
    virtual ~Clock() = default;
    // Monotonic time in microseconds from an arbitrary start.
    virtual int64_t now_us() = 0;
    // Local time of day in milliseconds since midnight.
    virtual int64_t ms_since_midnight() = 0;
    // Sleeps for at least `us` microseconds; never returns early.
    virtual void sleep_us(int64_t us) = 0;

    int64_t now_ms() { return now_us() / 1000; }
    void sleep_ms(int64_t ms) { sleep_us(ms * 1000); }
};

class SystemClock final : public Clock {
  public:
    int64_t now_us() override;
    int64_t ms_since_midnight() override;
    void sleep_us(int64_t us) override;
};

class ManualClock final : public Clock {
  public:
    explicit ManualClock(int64_t ms_since_midnight = 12 * 3600 * 1000)
        : midnight_offset_us_(ms_since_midnight * 1000) {}
    int64_t now_us() override { return now_us_; }
    int64_t ms_since_midnight() override;
    void sleep_us(int64_t us) override { advance_us(us); }

    void advance_us(int64_t us) {
        if (us > 0) now_us_ += us;
    }
    void advance_ms(int64_t ms) { advance_us(ms * 1000); }
    void set_time_of_day_ms(int64_t ms);

  private:
    int64_t now_us_ = 1'000'000; // not zero, so "time 0" is never special
    int64_t midnight_offset_us_;
};

// The clock in force; the system clock unless a test installed another.
Clock& clock();
void set_clock(Clock* c); // nullptr restores the system clock

// PC timer ticks: 1193182 / 65536 = about 18.2065 a second.
inline constexpr int64_t ticks_from_us(int64_t us) {
    // 128 bits: the product passes 64 bits after about 89 days of uptime.
    return int64_t(static_cast<__int128>(us) * 1193182 / (65536LL * 1000000));
}
// Ticks since local midnight, as the PC's BIOS counts them (1573040 a day).
uint32_t bios_ticks();
// Ticks on the monotonic clock, for countdowns.
int64_t monotonic_ticks();

} // namespace platform
