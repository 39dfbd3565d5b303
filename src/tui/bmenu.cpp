/*
 * Shows a few rows of a longer list and moves a highlight over them. The position is two numbers,
 * top_opt for the options above the window and current for the row from 1, and their sum is the
 * current option. select fetches events and offers each to the scroll bar first, then to
 * process_event, which hands keys and mouse events on. Moves by one line shift the cells already
 * on screen and draw one new row; larger ones redraw the list through disp_options.
 */
#include "tui/bmenu.h"

#include "platform/console.h"
#include "platform/keys.h"
#include "tui/bitvec.h"
#include "tui/eq.h"
#include "tui/modal.h"

#include <algorithm>
#include <cctype>
#include <cstring>

BigMenu::BigMenu(int at_row, int at_col, int shown_rows, const signed char* attrs,
                 zBitVec* enabled_set, const zMenuData* menu_data, zScreenArea* msg_area,
                 uint16_t* savebuf, int shadow_flag)
    : zRectangle(at_row, at_col, shown_rows + 2, menu_widest(menu_data) + 4),
      count(menu_data->count), rows(shown_rows), data(menu_data), msg(msg_area),
      enabled(enabled_set), ext_save(savebuf) {
    // With a caller's savebuf the base class is told not to save the background, and the cells are
    // copied here before anything is drawn over them.
    init(attrs, savebuf ? 0 : 1, shadow_flag);
    // Leaves bar null, which is why update_bar and select test it.
    if (status != 0) return;
    if (savebuf) {
        zEQ.hidemouse();
        platform::console().copy_out(zRectangle::top, left, bottom, right, savebuf);
        zEQ.showmouse();
    }
    bar_width = last_col - 1;
    disabled_attr = uint8_t(attrs[3]);
    hot_attr = uint8_t(attrs[4]);
    normal();
    box(attrs[0], 0, 0, last_row + 1, last_col + 1);
    bar_spec = {at_row + 1, at_col + bar_width + 1, shown_rows, attrs};
    bar = std::make_unique<zScrollbar>(bar_spec, 1, 1);
    focus(1, 2); // in the list even while no option is highlighted
    disp_options();
    active = 1;
}

BigMenu::~BigMenu() {
    // The bar puts back the frame cells under it before the menu restores
    // what was beneath the whole window.
    bar.reset();
    if (msg) {
        msg->rowcol(0, 0);
        msg->cleareop();
        if (ext_save) {
            zEQ.hidemouse();
            platform::console().copy_in(zRectangle::top, left, bottom, right, ext_save);
            zEQ.showmouse();
        }
    }
}

// Options count from 1 and bits from 0. Without an enabled set every option counts as disabled.
bool BigMenu::is_enabled(int option) const {
    return option >= 1 && option <= count && enabled && enabled->test(unsigned(option - 1));
}

// With 30 options in 10 rows, 20 can be hidden, so top_opt 5 gives 25. A list that fits gives 0
// and avoids a division by zero.
int BigMenu::scroll_percent() const {
    return count > rows ? top_opt * 100 / (count - rows) : 0;
}

void BigMenu::update_bar() {
    if (bar) bar->set(scroll_percent());
}

void BigMenu::display(int r) {
    const int option = top_opt + r;
    if (option > count) {
        menu_line(*this, r, "", bar_width, normal_attr);
        return;
    }
    menu_line(*this, r, data->options[option - 1], bar_width,
              is_enabled(option) ? normal_attr : disabled_attr);
    spot(r);
}

void BigMenu::disp_options() {
    zEQ.hidemouse();
    for (int r = 1; r <= rows; ++r)
        display(r);
    if (current <= rows) highlight_on();
    update_bar();
    zEQ.showmouse();
}

void BigMenu::spot(int r) {
    const int option = top_opt + r;
    if (data->hot && is_enabled(option)) menu_spot(*this, r, data->hot[option - 1], hot_attr);
}

// Recolours the row in place without rewriting its text. That also covers the hot letter, so spot
// must follow. The message line follows current_option(), not r, and gets null when that option is
// disabled or there are no comments.
void BigMenu::modify(int r, int on) {
    const int option = top_opt + r;
    zEQ.hidemouse();
    rowcol(r, 1);
    chat(bar_width, on ? high_attr : is_enabled(option) ? normal_attr : disabled_attr);
    spot(r);
    if (on) focus(r, 2); // the start of the option's text
    if (msg)
        menu_comment(msg, data->comments && is_enabled(current_option())
                              ? data->comments[current_option() - 1]
                              : nullptr);
    zEQ.showmouse();
}

// Shifts only the cells inside the frame. The caller changes top_opt first and then draws the row
// left open: row 1 after scroll(1), the last row after scroll(0).
void BigMenu::scroll(int down) {
    zEQ.hidemouse();
    platform::console().scroll(zRectangle::top + 1, left + 1, zRectangle::top + rows,
                               left + bar_width, down ? -1 : 1, normal_attr);
    zEQ.showmouse();
}

void BigMenu::title(const char* text) {
    const int len = int(std::strlen(text));
    if (len > bar_width) return;
    zEQ.hidemouse();
    rowcol(0, (bar_width + 2 - len) / 2);
    for (int i = 0; i < len; ++i)
        putch(uint8_t(text[i]), 0);
    zEQ.showmouse();
}

void BigMenu::centre(int option) {
    // With 30 options in 10 rows, option 15 gives top_opt 9 and row 6, while option 29 is held at
    // top_opt 20 and lands on row 9. The inner max keeps the upper limit from going negative when
    // the list is shorter than the window.
    top_opt = std::clamp(option - 1 - rows / 2, 0, std::max(count - rows, 0));
    current = option - top_opt;
    disp_options();
}

// Walks one option at a time past disabled ones, scrolling as it goes. The highlight comes off
// first, or a scroll would carry the lit row along with the text.
void BigMenu::step(int up) {
    const int from_top = top_opt, from_row = current;
    highlight_off();
    for (;;) {
        if (up) {
            if (current > 1) {
                --current;
            } else if (top_opt > 0) {
                --top_opt;
                scroll(1);
                display(1);
                update_bar();
            } else {
                break;
            }
        } else {
            if (top_opt + current >= count) break;
            if (current < rows) {
                ++current;
            } else {
                ++top_opt;
                scroll(0);
                display(rows);
                update_bar();
            }
        }
        if (current_enabled()) {
            highlight_on();
            return;
        }
    }
    // Nothing enabled further on in that direction: the highlight stays.
    const bool scrolled = top_opt != from_top;
    // The walk may have shifted the rows on screen, so then the whole window is redrawn; otherwise
    // relighting the old row is enough.
    top_opt = from_top;
    current = from_row;
    if (scrolled)
        disp_options();
    else
        highlight_on();
}

int BigMenu::key_event(uint16_t code) {
    switch (code) {
    case key::enter:
        return choosable && current_enabled() ? current_option() : 0;
    case key::esc:
        return ev_cancelled;
    case key::up:
    case key::down:
        step(code == key::up);
        return ev_used;
    // Paging keeps the row and moves the window; only at the end of the list does the row itself
    // jump. With 25 options in 10 rows, page down takes top_opt from 0 to 10 to 15, and the next
    // press goes to row 10. The new row may hold a disabled option, which stays unlit and which
    // Enter will not choose.
    case key::pgup:
        if (top_opt > 0)
            top_opt = std::max(top_opt - rows, 0);
        else
            current = 1;
        disp_options();
        return ev_not_mine;
    case key::pgdn:
        if (top_opt < count - rows) {
            top_opt = std::min(top_opt + rows, count - rows);
        } else {
            top_opt = std::max(count - rows, 0);
            current = std::min(rows, count);
        }
        disp_options();
        return ev_not_mine;
    default:
        break;
    }
    // A hot letter in either case returns its option at once, without Enter. The highlight moves
    // there first, and the window is recentred only when the option is out of view.
    const int i = hot(char(std::toupper(code & 0xFF)));
    if (i < 0 || !is_enabled(i + 1)) return ev_not_mine;
    const int option = i + 1;
    if (option > top_opt && option <= top_opt + rows) {
        if (option != current_option()) {
            highlight_off();
            current = option - top_opt;
            highlight_on();
        }
    } else {
        centre(option);
    }
    return option;
}

int BigMenu::mouse_event(const zEvent& e, int extra) {
    return menu_mouse(*this, e, extra,
                      {rows, bar_width, current_option(),
                       [this](int r) { return is_enabled(top_opt + r); },
                       [this](int r) {
                           // Staying on the same row needs no redraw.
                           if (r == current) return;
                           highlight_off();
                           current = r;
                           highlight_on();
                       }});
}

int BigMenu::process_event(zEvent& e, int& extra) {
    if (e.kind & (ev_timer | ev_break)) return ev_interrupted;
    if (e.kind == ev_key) return key_event(uint16_t(e.code));
    if (e.kind == ev_mouse) return mouse_event(e, extra);
    return ev_not_mine;
}

// The arrows move the window under a fixed row, so the current option changes with it. At either
// end of the list they do nothing.
void BigMenu::scroll_bar_result(int code) {
    if (code == sb_up) {
        if (top_opt == 0) return;
        highlight_off();
        --top_opt;
        scroll(1);
        display(1);
        highlight_on();
        update_bar();
    } else if (code == sb_down) {
        if (top_opt + rows >= count) return;
        highlight_off();
        ++top_opt;
        scroll(0);
        display(rows);
        highlight_on();
        update_bar();
    } else if (code >= sb_vthumb && code <= sb_vthumb + 100) {
        // Turns a percentage back into a window position: 50 with 20 options hidden gives top_opt
        // 10.
        top_opt = (code - sb_vthumb) * std::max(count - rows, 0) / 100;
        disp_options();
    }
}

int BigMenu::select(int initial) {
    // An initial value outside the list, such as the default 0, keeps the present position.
    if (initial >= 1 && initial <= count && initial != current_option()) centre(initial);
    for (;;) {
        int extra = zEQ.buttons;
        zEvent e = zEQ.get(ev_all, 1);
        const int b = bar ? bar->process_event(e, extra) : ev_not_mine;
        // The menu sees an event only when the bar did not use it or reports a cancel; other bar
        // results just move the window and the loop goes on.
        if (b == ev_cancelled || b == ev_not_mine) {
            const int r = process_event(e, extra);
            if (ends_choice(r)) return r;
        } else {
            scroll_bar_result(b);
        }
    }
}
