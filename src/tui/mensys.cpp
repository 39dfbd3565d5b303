/*
 * Draws a one-row bar of titles and runs it, with its pull-down, as a loop of its own.
 * process_event() offers each event to handler(), which deals with titles, opening keys and
 * closing; what handler() declines goes to the open pull-down. Further events are fetched from zEQ
 * until there is a choice, a cancel, a timer or break event, or an event declined while no
 * pull-down is open.
 */
#include "tui/mensys.h"

#include "platform/console.h"
#include "platform/keys.h"
#include "tui/eq.h"

#include <algorithm>
#include <cstring>

zMenuSystem::zMenuSystem(const zMenSysSpec& spec, zScreenArea* msg_area)
    : zRectangle(0, 0, 1, platform::screen_cols), menus(spec.menus), attrs(spec.attrs),
      enabled(spec.enabled), msg(msg_area), titles(spec.bar->options), title_hot(spec.bar->hot),
      keys(spec.keys) {
    init(spec.attrs, 0, 0);
    if (status != 0) {
        status = 8;
        return;
    }
    // Titles follow each other, each with one blank after it; a title whose
    // text would not end before the last column is left off the bar.
    const int n = std::min(spec.bar->count, max_menus);
    // Titles of 4 and 6 characters start at columns 0 and 5 and are 5 and 7 wide. The first title
    // that does not fit ends the loop, so those after it are left off too.
    int title_at = 0;
    for (; count < n; ++count) {
        const int len = int(std::strlen(titles[count]));
        if (title_at + len > last_col) break;
        title_col[count] = title_at;
        title_width[count] = len + 1;
        title_at += len + 1;
    }
    repaint();
    status = 0;
}

zMenuSystem::~zMenuSystem() = default;

void zMenuSystem::repaint() {
    zEQ.hidemouse();
    normal();
    rowcol(0, 0);
    for (int i = 0; i < count; ++i) {
        for (const char* t = titles[i]; *t; ++t)
            putch(uint8_t(*t), 0);
        if (col < last_col) putch(' ', 0);
    }
    cleareol();
    // Repainting each title as not highlighted puts the hot characters in their own colour.
    if (title_hot)
        for (int i = 0; i < count; ++i)
            modify(i, 0);
    zEQ.showmouse();
}

void zMenuSystem::modify(int i, int on) {
    if (i < 0 || i >= count) return;
    zEQ.hidemouse();
    rowcol(0, title_col[i]);
    chat(std::min(title_width[i], last_col + 1 - title_col[i]), on ? high_attr : normal_attr);
    // A highlighted title keeps one colour throughout; the hot character is marked when the
    // highlight goes.
    if (!on && title_hot && (title_hot[i] & 0xFF)) {
        rowcol(0, title_col[i] + (title_hot[i] >> 8) + 1);
        chat(1, uint8_t(attrs[4]));
    }
    zEQ.showmouse();
}

void zMenuSystem::set_allowed(int i, zBitVec* v) {
    if (i >= 0 && i < count) enabled[i] = v;
}

// Needs 0 <= i < count, which the callers in handler() ensure. The old pull-down is destroyed
// first, because a plain assignment would build the new one while the old one still exists.
void zMenuSystem::open_pulldown(int i) {
    open.reset();
    modify(current, 0);
    current = i;
    modify(i, 1);
    open = std::make_unique<zMenu>(1, title_col[i], attrs, enabled[i], menus[i], msg, nullptr, 1);
    if (open->status_code() != 0) {
        open.reset();
        // With a nonzero status, process_event() hands declined events back instead of using a
        // pull-down.
        status = 8;
    }
}

// `current` is kept, since process_event() builds its result from it after closing.
void zMenuSystem::close_pulldown() {
    open.reset();
    modify(current, 0);
    active = 0;
}

int zMenuSystem::title_at(int c) const {
    for (int i = 0; i < count; ++i)
        if (c >= title_col[i] && c < title_col[i] + title_width[i]) return i;
    return -1;
}

int zMenuSystem::handler(zEvent& e, int extra) {
    if (e.kind & (ev_timer | ev_break)) {
        if (open) close_pulldown();
        return ev_interrupted;
    }
    if (e.kind == ev_key) {
        const uint16_t code = uint16_t(e.code);
        if (count == 0) return ev_not_mine;
        if (code == key::f10) {
            open_pulldown(0);
            return ev_used;
        }
        for (int j = 0; j < count; ++j)
            if (uint16_t(keys[j]) == code) {
                open_pulldown(j);
                return ev_used;
            }
        if ((code == key::left || code == key::right) && open) {
            // Adding count before the remainder keeps it from going negative: with 3 menus, Left
            // from 0 gives (0 + 3 - 1) % 3 = 2.
            open_pulldown(code == key::left ? (current + count - 1) % count
                                            : (current + 1) % count);
            return ev_used;
        }
        return ev_not_mine;
    }
    if (e.kind == ev_mouse) {
        if (e.code == right_pressed) {
            if (!open) return ev_not_mine;
            close_pulldown();
            return ev_cancelled;
        }
        if (e.row != 0) return ev_not_mine;
        if (e.code == left_pressed || (e.code == mouse_moved && extra == platform::mouse_left)) {
            const int i = title_at(e.col);
            // The pull-down already open for this title is left alone, so dragging along the title
            // does not rebuild it.
            if (i >= 0 && !(open && i == current)) open_pulldown(i);
        }
        return ev_used;
    }
    return ev_not_mine;
}

int zMenuSystem::process_event(zEvent& e, int& extra) {
    zEvent ev = e;
    int buttons = extra;
    normal();
    for (;;) {
        const int r = handler(ev, buttons);
        if (r == ev_cancelled || r == ev_interrupted) {
            e = ev;
            extra = buttons;
            return r;
        }
        if (r == ev_not_mine) {
            // An open pull-down keeps the loop going even for events it declines itself; without
            // one the event goes back to the caller.
            if (!open || status != 0) {
                active = 0;
                e = ev;
                extra = buttons;
                return ev_not_mine;
            }
            const int m = open->process_event(ev, buttons);
            if (m > 0) {
                close_pulldown();
                // Option 2 of the third menu gives 3 * 256 + 2 = 770. On a choice, e and extra
                // stay as the caller passed them.
                return (current + 1) * 256 + m;
            }
            if (m == ev_cancelled || m == ev_interrupted) {
                close_pulldown();
                e = ev;
                extra = buttons;
                return m;
            }
        } else {
            active = 1;
        }
        // Read before the next event is fetched; a move event does not change the buttons, so
        // handler() can tell a drag by this value.
        buttons = zEQ.buttons;
        ev = zEQ.get(ev_all, 1);
    }
}
