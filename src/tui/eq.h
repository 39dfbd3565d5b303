// The one event queue: polls the mouse, the keyboard, the tick countdown and
// the Ctrl-Break flag on demand and hands out one ready event of each kind.
#pragma once

#include "tui/event.h"

#include <cstdint>

class zEventQueue {
  public:
    zEventQueue();
    ~zEventQueue();
    zEventQueue(const zEventQueue&) = delete;
    zEventQueue& operator=(const zEventQueue&) = delete;

    // The next event whose kind is in `mask`; with wait 0 only looks. The
    // result is the queue's own record: copy it before the next call.
    zEvent& get(int mask = ev_all, int wait = 1);
    int pending(int mask);
    int putback(const zEvent& e);
    void flush(int mask);
    int mevent();
    uint32_t set_timer(uint32_t ticks);
    int timed_out();
    void hidemouse();
    void showmouse();

    int buttons = 0; // button state found at the last poll

    static zEvent null_event;
    static int sentinel;

  private:
    void run_countdown(); // brings the countdown up to date with the clock

    uint8_t countdown_hooked = 0;
    uint8_t putback_kind = 0;
    zEvent putback_event;
    int last_col = 0, last_row = 0;
    uint8_t video_mode = 3;
    uint8_t mouse_ready = 0, key_ready = 0, timer_ready = 0, break_ready = 0;
    zEvent mouse_event, key_event, timer_event, break_event;
    uint32_t countdown = 0;
    int64_t last_tick = 0;
};

// The program's queue. It is built by start_event_queue() (called by the
// program's start-up step, and by tests after they installed a console) and
// ended by stop_event_queue().
extern zEventQueue& zEQ;
void start_event_queue();
void stop_event_queue();
