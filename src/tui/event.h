// Events and the handler convention shared by every interactive toolkit class.
#pragma once

#include "tui/screen.h"

#include <cstdint>

enum event_t : uint8_t {
    ev_none = 0,
    ev_mouse = 1,
    ev_key = 2,
    ev_timer = 4,
    ev_break = 8,
    ev_all = 0xFF,
};

// Mouse action codes.
enum : int16_t {
    mouse_moved = -1,
    left_pressed = -2,
    left_released = -3,
    right_pressed = -4,
    right_released = -5,
};

struct zEvent {
    int16_t kind = 0;
    int16_t code = 0;
    int16_t col = 0;
    int16_t row = 0;
    int16_t shift = 0;

    zEvent() = default;
    zEvent(event_t kind, int col, int row, int code, int shift);
    void set(event_t kind, int col, int row, int code, int shift);
};

// process_event results: > 0 a choice, 0 used, -2 cancelled, -3 timer or
// break (the caller looks at the event), -4 not for this handler.
enum : int { ev_used = 0, ev_cancelled = -2, ev_interrupted = -3, ev_not_mine = -4 };

class zEventHandler : public virtual zRectangle {
  public:
    virtual int process_event(zEvent& e, int& extra) {
        (void)e;
        (void)extra;
        return ev_not_mine;
    }
    virtual ~zEventHandler() = default;

    int active = 0;
};

// A failed toolkit assertion: the message on the error output, exit status 1.
[[noreturn]] void tui_assert_fail(const char* condition);
#define TUI_ASSERT(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) tui_assert_fail(#cond);                                                       \
    } while (0)
