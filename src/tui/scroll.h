// A one-cell-wide (vertical) or one-row-high (horizontal) scroll bar: an
// arrow at each end and a thumb between them. It reports arrow presses (with
// automatic repeat while the button is held) and thumb drags.
#pragma once

#include "tui/event.h"
#include "tui/screen.h"

struct zScrollSpec {
    int row, col;             // the first arrow
    int length;               // cells including both arrows; at least 4
    const signed char* attrs; // byte 1 arrows and track, byte 2 thumb
};

// Results of zScrollbar::process_event besides -2, -3 and -4.
enum : int {
    sb_up = 0x2000,     // first arrow of a vertical bar
    sb_down = 0x2001,   // second arrow of a vertical bar
    sb_left = 0x2100,   // first arrow of a horizontal bar
    sb_right = 0x2101,  // second arrow of a horizontal bar
    sb_vthumb = 0x2200, // + percent: thumb released, vertical bar
    sb_hthumb = 0x2300, // + percent: thumb released, horizontal bar
};

class zScrollbar : public zScreenArea, public zEventHandler {
  public:
    zScrollbar(const zScrollSpec& spec, int vertical, int save = 0);
    ~zScrollbar() override = default;

    void set_abs(int p);   // thumb to position p, 0 ... track - 1
    void set(int percent); // 0 ... 100
    int percent() const;

    int process_event(zEvent& e, int& extra) override;
    // One step of mouse handling: 1 first arrow, 2 second arrow, 0 thumb
    // moved or drag started, 3 the pointer left the bar during a drag,
    // -1 nothing.
    int handler(zEvent& e, int& extra);

    int thumb() const { return position; }
    int positions() const { return track; }

    // An arrow held still repeats once a timer tick, about as often as
    // 300 looks at the queue came round on the machines this was made for.
    static constexpr int repeat_ms = 55;

  private:
    void end_drag(int restore);
    void draw_cell(int cell, uint8_t ch, uint8_t attr); // cell 0 is the first arrow

    int track = 0;
    int vertical = 1;
    int arrow1_row = 0, arrow1_col = 0;
    int arrow2_row = 0, arrow2_col = 0;
    int position = 0;
    int drag_from = 0;
    int repeat_pending = 0;
    int repeat_delay = repeat_ms;
};
