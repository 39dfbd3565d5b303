/*
 * Polls the console for mouse, key and break events and counts timer ticks, doing the work when a
 * caller asks. get() looks at the put-back slot, then at the records marked ready, then calls
 * pending(), which fills at most one record per call and sets its ready flag. If nothing came, it
 * sleeps in the console's pump until the next tick and tries again. The single queue lives in
 * static storage, so zEQ may be used only between start_event_queue() and stop_event_queue().
 */
#include "tui/eq.h"

#include "platform/clock.h"
#include "platform/console.h"
#include "tui/rtc.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace {

alignas(zEventQueue) std::byte queue_storage[sizeof(zEventQueue)];
bool queue_live = false;

// Microseconds from now to the start of the next timer tick, so that a wait
// wakes up in time for the countdown and the clock.
int64_t us_until_next_tick() {
    // There are hz_num / 65536 ticks per second, so hz_num ticks last exactly 65536 seconds. Tick
    // 1 starts at 65536000000 / 1193182 = 54925.4, rounded up to 54926 microseconds; rounding down
    // would wake the wait just before the tick.
    constexpr int64_t hz_num = 1193182, us_per_period = 65536LL * 1000000;
    const int64_t next = platform::monotonic_ticks() + 1;
    // ceil(next * us_per_period / hz_num), split so the product cannot overflow
    const int64_t at =
        next / hz_num * us_per_period + (next % hz_num * us_per_period + hz_num - 1) / hz_num;
    // At least 1, so a tick that has begun in the meantime does not give a zero or negative wait.
    return std::clamp<int64_t>(at - platform::clock().now_us(), 1, 60'000);
}

} // namespace

zEventQueue& zEQ = *reinterpret_cast<zEventQueue*>(queue_storage);

zEvent zEventQueue::null_event;
int zEventQueue::sentinel = 0;

void start_event_queue() {
    ::new (static_cast<void*>(queue_storage)) zEventQueue;
    queue_live = true;
}

void stop_event_queue() {
    // A second stop, or one without a start, does nothing.
    if (!queue_live) return;
    queue_live = false;
    zEQ.~zEventQueue();
}

zEventQueue::zEventQueue() {
    // Building a second queue while one exists ends the program here.
    TUI_ASSERT(sentinel == 0);
    ++sentinel;
    platform::Console& con = platform::console();
    video_mode = uint8_t(con.video_mode());
    con.mouse_reset();
    con.mouse_show();
    null_event = zEvent();
}

zEventQueue::~zEventQueue() {
    platform::console().mouse_terminate();
    --sentinel;
}

// A put-back event goes first, then the ready records in table order, whichever came earlier. With
// wait 0 the slot and flags stay set, so the next call finds the same event again.
zEvent& zEventQueue::get(int mask, int wait) {
    for (;;) {
        if (putback_kind & mask) {
            if (wait) putback_kind = 0;
            return putback_event;
        }
        struct Source {
            int kind;
            uint8_t& ready;
            zEvent& event;
        };
        const Source sources[] = {{ev_mouse, mouse_ready, mouse_event},
                                  {ev_key, key_ready, key_event},
                                  {ev_timer, timer_ready, timer_event},
                                  {ev_break, break_ready, break_event}};
        for (const Source& s : sources)
            if ((mask & s.kind) && s.ready) {
                if (wait) s.ready = 0;
                return s.event;
            }
        // A nonzero result means a matching slot or record is ready, so the next round returns it.
        if (pending(mask)) continue;
        if (!wait) {
            // Callers get a reference; whatever one did to it is undone here.
            null_event = zEvent();
            return null_event;
        }
        platform::console().pump(us_until_next_tick());
    }
}

int zEventQueue::pending(int mask) {
    platform::Console& con = platform::console();
    zRTClock::tick();
    if ((mask & ev_mouse) && mevent()) return ev_mouse;
    if (mask & ev_key) {
        // A ready key is reported rather than replaced, so none is lost.
        if (putback_kind == ev_key || key_ready) return ev_key;
        if (con.key_waiting() != 0) {
            const uint16_t code = con.read_key();
            // The console keeps the shift flags that came with the key just read.
            key_event.set(ev_key, last_col, last_row, int16_t(code), con.shift_state());
            key_ready = 1;
            return ev_key;
        }
    }
    if (mask & ev_timer) {
        if (putback_kind == ev_timer || timer_ready) return ev_timer;
        if (timed_out()) {
            // Unhooked so that one expiry gives one event; the countdown stays at 0 and would
            // otherwise time out again as soon as this event is taken.
            countdown_hooked = 0;
            timer_event.set(ev_timer, last_col, last_row, 0, 0);
            timer_ready = 1;
            return ev_timer;
        }
    }
    if (mask & ev_break) {
        if (putback_kind == ev_break || break_ready) return ev_break;
        if (con.take_break()) {
            break_event.set(ev_break, last_col, last_row, 0, 0);
            break_ready = 1;
            return ev_break;
        }
    }
    return ev_none;
}

// Returns -1 when the event was stored, or 0 when the slot still holds an earlier one, which is
// kept.
int zEventQueue::putback(const zEvent& e) {
    if (putback_kind) return 0;
    putback_event = e;
    putback_kind = uint8_t(e.kind);
    return -1;
}

void zEventQueue::flush(int mask) {
    if (putback_kind & mask) putback_kind = 0;
    if (mask & ev_mouse) mouse_ready = 0;
    if (mask & ev_key) {
        key_ready = 0;
        // Without this, keys typed ahead would turn up at the next poll.
        platform::console().flush_keys();
    }
    if (mask & ev_timer) {
        timer_ready = 0;
        // The countdown stops too; set_timer() has to start it again.
        countdown_hooked = 0;
        countdown = 0;
    }
    if (mask & ev_break) break_ready = 0;
}

// Reports one change per call, movement before buttons. If the pointer moved and a button went
// down between two polls, `buttons` is not touched by the move, so the next call still finds the
// press.
int zEventQueue::mevent() {
    if (putback_kind == ev_mouse || mouse_ready) return 1;
    int x = 0, y = 0, now = 0;
    platform::console().mouse_state(x, y, now);
    now &= 7;
    // x = 64 is column 4 in modes 0 and 1, and column 8 in the others.
    const int c = video_mode <= 1 ? x / 16 : x / 8;
    const int r = y / 8;
    if (c != last_col || r != last_row) {
        last_col = c;
        last_row = r;
        mouse_event.set(ev_mouse, c, r, mouse_moved, 0);
        mouse_ready = 1;
        return 1;
    }
    // The set bits are the buttons that changed. Left is tested before right, and the middle
    // button reports the left codes.
    const int changed = now ^ buttons;
    if (!changed) return 0;
    int code;
    if (changed & platform::mouse_left)
        code = (now & platform::mouse_left) ? left_pressed : left_released;
    else if (changed & platform::mouse_right)
        code = (now & platform::mouse_right) ? right_pressed : right_released;
    else
        code = (now & platform::mouse_middle) ? left_pressed : left_released;
    buttons = now;
    mouse_event.set(ev_mouse, c, r, code, 0);
    mouse_ready = 1;
    return 1;
}

void zEventQueue::run_countdown() {
    if (!countdown_hooked) return;
    const int64_t now = platform::monotonic_ticks();
    const int64_t passed = now - last_tick;
    last_tick = now;
    // Stops at 0 instead of wrapping: 5 left and 7 passed gives 0, 5 left and 2 passed gives 3.
    if (passed > 0) countdown = passed >= countdown ? 0 : uint32_t(countdown - passed);
}

uint32_t zEventQueue::set_timer(uint32_t ticks) {
    // Brought up to date first, so the result is what is really left: set_timer(18), then
    // set_timer(36) five ticks later, returns 13.
    run_countdown();
    const uint32_t previous = countdown;
    countdown = ticks;
    if (!countdown_hooked) {
        countdown_hooked = 1;
        last_tick = platform::monotonic_ticks();
    }
    return previous;
}

// Leaves the countdown hooked; pending() unhooks it when it makes the event.
int zEventQueue::timed_out() {
    run_countdown();
    return countdown_hooked && countdown == 0;
}

void zEventQueue::hidemouse() {
    platform::console().mouse_hide();
}

void zEventQueue::showmouse() {
    platform::console().mouse_show();
}
