/*
 * Draws the bar through zScreenArea's update and turns mouse events into result codes.
 * process_event runs a loop around handler: an arrow press returns at once, while a press on the
 * track keeps the loop taking events until the drag ends or is broken off. Arrow repeat spans two
 * calls, with the press put back on the queue and repeat_pending telling the next call to wait
 * first. Cell 0 is the first arrow, so thumb position p is drawn in cell p + 1.
 */
#include "tui/scroll.h"

#include "platform/clock.h"
#include "platform/console.h"
#include "tui/eq.h"

#include <algorithm>

namespace {

enum : uint8_t {
    up_arrow = 0x18,
    down_arrow = 0x19,
    right_arrow = 0x1A,
    left_arrow = 0x1B,
    track_char = 0xB0,
    thumb_char = 0xB2,
};

// About one timer tick: the longest the bar sleeps between looks at the queue.
constexpr int64_t look_interval_us = 55'000;

bool is_break(const zEvent& e) {
    return e.kind == ev_timer || e.kind == ev_break;
}

} // namespace

// The rectangle is a virtual base, so it is built here and the area's colours and saving are left
// to init.
zScrollbar::zScrollbar(const zScrollSpec& spec, int vertical_bar, int save_under)
    : zRectangle(spec.row, spec.col, vertical_bar ? spec.length : 1,
                 vertical_bar ? 1 : spec.length) {
    vertical = vertical_bar ? 1 : 0;
    track = spec.length - 2;
    // The arrows are kept in screen coordinates, since mouse events are compared with them
    // directly.
    arrow1_row = spec.row;
    arrow1_col = spec.col;
    arrow2_row = vertical ? spec.row + spec.length - 1 : spec.row;
    arrow2_col = vertical ? spec.col : spec.col + spec.length - 1;
    repeat_delay = repeat_ms;
    repeat_pending = 0;
    init(spec.attrs, save_under, 0);
    if (status != 0) return;

    zEQ.hidemouse();
    draw_cell(0, vertical ? up_arrow : left_arrow, normal_attr);
    for (int cell = 1; cell <= track; ++cell)
        draw_cell(cell, track_char, normal_attr);
    draw_cell(spec.length - 1, vertical ? down_arrow : right_arrow, normal_attr);
    position = 0;
    draw_cell(1, thumb_char, high_attr);
    zEQ.showmouse();
}

void zScrollbar::draw_cell(int cell, uint8_t ch, uint8_t attr) {
    update(vertical ? cell : 0, vertical ? 0 : cell, platform::make_cell(ch, attr));
}

// Takes the old thumb away before position changes, because the old cell is found from it. Asking
// for the present position draws nothing.
void zScrollbar::set_abs(int p) {
    // A position off the track would draw over the cells beyond the bar.
    p = std::clamp(p, 0, std::max(track - 1, 0));
    if (p == position) return;
    zEQ.hidemouse();
    draw_cell(position + 1, track_char, normal_attr);
    position = p;
    draw_cell(p + 1, thumb_char, high_attr);
    zEQ.showmouse();
    normal();
}

void zScrollbar::set(int percent) {
    if (percent < 0 || percent > 100) {
        printf("zScollbar::set value out of range");
        return;
    }
    // Rounds down, as percent() does, so a value may not come back unchanged: with a track of 10,
    // 50 gives position 4, which reads as 44. A track of one cell has a single position and would
    // make percent() divide by zero.
    set_abs(track > 1 ? percent * (track - 1) / 100 : 0);
}

int zScrollbar::percent() const {
    return track > 1 ? position * 100 / (track - 1) : 0;
}

// `restore` returns the thumb to where it stood when the drag began; otherwise it stays where it
// was last drawn.
void zScrollbar::end_drag(int restore) {
    active = 0;
    if (restore) set_abs(drag_from);
}

// `e` is given the last event looked at, which may not be the one passed in, so on ev_not_mine the
// caller must go on with the new `e`. A timer, break or right press during a drag puts the thumb
// back.
int zScrollbar::process_event(zEvent& e, int& extra) {
    zEvent ev = e;
    int result = ev_not_mine;
    const auto next = [&] {
        extra = zEQ.buttons;
        ev = zEQ.get(ev_all, 1);
    };
    for (;;) {
        if (is_break(ev) || (ev.kind == ev_mouse && ev.code == right_pressed)) {
            result = is_break(ev) ? ev_interrupted : ev_cancelled;
            if (active) end_drag(1);
            break;
        }
        if (ev.kind == ev_key && !active) break;

        const int r = handler(ev, extra);
        if (r == 1 || r == 2) {
            // handler's 1 and 2 become sb_up and sb_down, or sb_left and sb_right, whose codes are
            // neighbours.
            result = (vertical ? sb_up : sb_left) + r - 1;
            break;
        }
        if (r == 0) {
            next();
            continue;
        }
        if (active && (r == 3 || (ev.kind == ev_mouse && ev.code == left_released))) {
            end_drag(0);
            // percent() is at most 100, so the sum stays within its own block of codes: 0x2200 +
            // 100 is 0x2264, below sb_hthumb.
            result = (vertical ? sb_vthumb : sb_hthumb) + percent();
            break;
        }
        // A timer or break taken while waiting to repeat is answered above.
        if (is_break(ev)) continue;
        // Keys are ignored while the thumb is dragged.
        if (active && ev.kind == ev_key) {
            next();
            continue;
        }
        result = ev_not_mine;
        break;
    }
    e = ev;
    return result;
}

int zScrollbar::handler(zEvent& e, int& extra) {
    if (repeat_pending) {
        repeat_pending = 0;
        // The press repeats when nothing else arrives within the delay.
        platform::Clock& clock = platform::clock();
        const int64_t deadline = clock.now_us() + int64_t(repeat_delay) * 1000;
        for (;;) {
            // Looks without taking, so the event is still there to replace the press two lines on.
            if (zEQ.get(ev_all, 0).kind != ev_none) {
                extra = zEQ.buttons;
                e = zEQ.get(ev_all, 1);
                break;
            }
            const int64_t left_us = deadline - clock.now_us();
            if (left_us <= 0) break;
            platform::console().pump(std::min(left_us, look_interval_us));
        }
    }

    if (e.kind != ev_mouse) return -1;
    if (e.code == left_pressed) {
        int r = 0;
        if (e.row == arrow1_row && e.col == arrow1_col)
            r = 1;
        else if (e.row == arrow2_row && e.col == arrow2_col)
            r = 2;
        if (r != 0) {
            // The press comes round again as the next event, and a release arriving during the
            // wait takes its place and ends the repeat.
            zEQ.putback(e);
            repeat_pending = 1;
            return r;
        }
        if (!inside(e.row, e.col)) return -1;
        // Must be noted before set_abs below moves the thumb to the pointer.
        drag_from = position;
        active = 1;
    } else if (e.code == mouse_moved && active) {
        if (!inside(e.row, e.col)) return 3;
    } else {
        return -1;
    }
    // With the first arrow on row 5, a pointer on row 9 gives position 3. Over an arrow the result
    // is -1 or track, which set_abs clamps to the nearest end.
    const int p = vertical ? e.row - arrow1_row - 1 : e.col - arrow1_col - 1;
    set_abs(p);
    return 0;
}
