// A clock drawn straight into eight screen cells on every timer tick.
#pragma once

#include <cstdint>

class zRTClock {
  public:
    zRTClock(int row, int col, int attr);
    ~zRTClock();
    zRTClock(const zRTClock&) = delete;
    zRTClock& operator=(const zRTClock&) = delete;

    // Draws the time of day for a BIOS tick count since midnight.
    void draw(uint32_t ticks);

    uint8_t active = 1;
    uint8_t row, col, attr;
    zRTClock* previous;

    static zRTClock* current_clock;
    // Redraws the current clock when the tick count has changed; the event
    // queue calls this whenever it polls, standing in for the tick routine.
    static void tick();
};
