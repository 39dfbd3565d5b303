/*
 * Shows a framed list of options and lets keys or the mouse move a highlight and choose one. Lines
 * are painted first, then the highlight bar, then the hot character on top. Events are sorted by
 * kind and answered with a number: above 0 ends the choice, 0 keeps it going. Options are numbered
 * from 1, while their texts, hot keys and enabled bits are indexed from 0.
 */
#include "tui/menu.h"

#include "platform/console.h"
#include "platform/keys.h"
#include "tui/bitvec.h"
#include "tui/eq.h"
#include "tui/modal.h"

#include <algorithm>
#include <cctype>
#include <cstring>

int menu_widest(const zMenuData* data) {
    int w = 0;
    for (int i = 0; i < data->count; ++i) {
        const int len = int(std::strlen(data->options[i]));
        if (len > w) w = len;
    }
    return w;
}

void menu_line(zScreenArea& area, int row, const char* text, int bar_width, int attr) {
    area.rowcol(row, 1);
    area.tmpattr(attr);
    area.putch(' ', 0);
    // The leading blank counts as the first cell, so at most bar_width - 1 characters of text are
    // drawn.
    int n = 1;
    for (; *text && n < bar_width; ++text, ++n)
        area.putch(uint8_t(*text), 0);
    for (; n < bar_width; ++n)
        area.putch(' ', 0);
    area.normal();
}

void menu_spot(zScreenArea& area, int row, int hot, int attr) {
    if ((hot & 0xFF) == 0) return;
    // The text starts in column 2, after the frame and the blank: 0x0341 marks position 3, an A,
    // in column 5.
    area.rowcol(row, (hot >> 8) + 2);
    area.chat(1, attr);
}

void menu_comment(zScreenArea* msg, const char* comment) {
    if (!msg) return;
    msg->rowcol(0, 0);
    msg->cleareol();
    if (comment) msg->puts(comment);
}

int menu_hot(const zMenuData* data, char ch) {
    // A key without a character (function keys, Alt+letter) never matches an
    // option that has no hot character.
    if (!data->hot || ch == 0) return -1;
    for (int i = 0; i < data->count; ++i)
        if ((data->hot[i] & 0xFF) == uint8_t(ch)) return i;
    return -1;
}

int menu_mouse(zEventHandler& area, const zEvent& e, int extra, const zMenuRows& list) {
    if (e.code == right_pressed) {
        area.active = 0;
        return ev_cancelled;
    }
    if (!area.inside(e.row, e.col)) {
        if (e.code != left_pressed) return ev_not_mine;
        area.active = 0;
        return ev_cancelled;
    }
    int r, k;
    area.relpos(e.row, e.col, r, k);
    if (r < 1 || r > list.rows || k < 1 || k > list.bar_width) return ev_not_mine;
    switch (e.code) {
    case mouse_moved:
        if (extra != platform::mouse_left) return ev_not_mine;
        [[fallthrough]];
    case left_pressed:
        if (list.enabled(r)) list.highlight(r);
        return ev_used;
    case left_released:
        // A release does not move the highlight, so the answer is the highlighted option even when
        // the mouse is on another enabled row.
        return list.enabled(r) ? list.highlighted : ev_used;
    default:
        return ev_not_mine;
    }
}

zMenu::zMenu(int at_row, int at_col, const signed char* attrs, zBitVec* enabled_set,
             const zMenuData* menu_data, zScreenArea* msg_area, uint16_t* savebuf, int shadow_flag)
    : zRectangle(at_row, at_col, menu_data->count + 2, menu_widest(menu_data) + 4),
      count(menu_data->count), data(menu_data), msg(msg_area), enabled(enabled_set),
      ext_save(savebuf) {
    init(attrs, savebuf ? 0 : 1, shadow_flag);
    if (status != 0) return;
    // The screen beneath has to be copied before refresh and box draw over it.
    if (savebuf) save_box(savebuf);
    // count + 1 stands for no highlight; it stays when no option is enabled.
    current = count + 1;
    for (int i = 1; i <= count; ++i)
        if (is_enabled(i)) {
            current = i;
            break;
        }
    // With a longest text of 10 the menu is 14 wide, last_col is 13 and the bar 12: the text and a
    // blank on either side.
    bar_width = last_col - 1;
    disabled_attr = uint8_t(attrs[3]);
    hot_attr = uint8_t(attrs[4]);
    focus(1, 2); // in the menu even while no option is highlighted
    refresh();
    normal();
    box(attrs[0], 0, 0, last_row + 1, last_col + 1);
    active = 1;
}

zMenu::~zMenu() {
    if (msg) {
        msg->rowcol(0, 0);
        msg->cleareop();
        if (ext_save) recover_box(ext_save);
    }
}

bool zMenu::is_enabled(int option) const {
    // The range test keeps count + 1 from reaching the bit set; without a set, every option is
    // disabled.
    return option >= 1 && option <= count && enabled && enabled->test(unsigned(option - 1));
}

void zMenu::draw_line(int option) {
    const bool on = is_enabled(option);
    if (on) ++enabled_count;
    menu_line(*this, option, data->options[option - 1], bar_width,
              on ? normal_attr : disabled_attr);
    spot(option);
}

void zMenu::refresh() {
    zEQ.hidemouse();
    // draw_line counts the enabled options anew, so this must start from 0; key_event relies on
    // the count until the next refresh.
    enabled_count = 0;
    for (int i = 1; i <= count; ++i)
        draw_line(i);
    if (current <= count) modify(current, 1);
    zEQ.showmouse();
}

void zMenu::spot(int option) {
    if (data->hot && is_enabled(option)) menu_spot(*this, option, data->hot[option - 1], hot_attr);
}

void zMenu::show_comment() {
    if (msg)
        menu_comment(msg,
                     data->comments && current <= count ? data->comments[current - 1] : nullptr);
}

void zMenu::modify(int option, int on) {
    zEQ.hidemouse();
    rowcol(option, 1);
    chat(bar_width, on ? high_attr : normal_attr);
    // chat has recoloured the whole bar, so the hot character has to be marked again.
    spot(option);
    if (on) focus(option, 2); // the start of the option's text
    show_comment();
    zEQ.showmouse();
}

int zMenu::hot(char ch) const {
    return menu_hot(data, ch);
}

void zMenu::title(const char* text) {
    const int avail = last_col - 1;
    const int len = std::min(int(std::strlen(text)), avail);
    zEQ.hidemouse();
    // With last_col 13, avail is 12 and a text of 4 gets its bracket at column 4, leaving 4 frame
    // cells on each side.
    rowcol(0, len == avail ? 0 : (avail - len) / 2);
    putch('[', 0);
    for (int i = 0; i < len; ++i)
        putch(uint8_t(text[i]), 0);
    putch(']', 0);
    zEQ.showmouse();
}

void zMenu::save_box(uint16_t* buf) const {
    zEQ.hidemouse();
    platform::console().copy_out(top, left, bottom, right, buf);
    zEQ.showmouse();
}

void zMenu::recover_box(const uint16_t* buf) {
    zEQ.hidemouse();
    platform::console().copy_in(top, left, bottom, right, buf);
    zEQ.showmouse();
}

void zMenu::move_to(int option) {
    if (option == current) return;
    if (current <= count) modify(current, 0);
    // current changes between the two calls because modify shows the comment of current, not of
    // its argument.
    current = option;
    modify(current, 1);
}

int zMenu::key_event(uint16_t code) {
    switch (code) {
    // On option 3, F1 gives 131, Space 23 and Enter 3.
    case key::f1:
        return enabled_count ? current | 0x80 : 0;
    case key::space:
        return enabled_count ? current + 20 : 0;
    case key::enter:
        return enabled_count ? current : 0;
    case key::esc:
        return ev_cancelled;
    case key::up:
    case key::down: {
        if (!enabled_count) return ev_used;
        // Bounded by the option count, so a set emptied since the last
        // refresh cannot keep the loop turning.
        int next = current;
        // Steps over disabled options and wraps round: with only option 2 of 4 disabled, down goes
        // from 1 to 3 and from 4 to 1.
        for (int step = 0; step < count; ++step) {
            if (code == key::up)
                next = next <= 1 ? count : next - 1;
            else
                next = next >= count ? 1 : next + 1;
            if (is_enabled(next)) break;
        }
        if (is_enabled(next)) move_to(next);
        return ev_used;
    }
    default:
        break;
    }
    // Hot characters are compared exactly, so a letter matches only when the table holds it in
    // upper case.
    const int i = hot(char(std::toupper(code & 0x7F)));
    if (i < 0 || !is_enabled(i + 1)) return ev_not_mine;
    move_to(i + 1);
    return i + 1;
}

int zMenu::mouse_event(const zEvent& e, int extra) {
    return menu_mouse(*this, e, extra,
                      {count, bar_width, current, [this](int r) { return is_enabled(r); },
                       [this](int r) { move_to(r); }});
}

int zMenu::process_event(zEvent& e, int& extra) {
    if (e.kind & (ev_timer | ev_break)) return ev_interrupted;
    if (e.kind == ev_key) return key_event(uint16_t(e.code));
    if (e.kind == ev_mouse) return mouse_event(e, extra);
    return ev_not_mine;
}

int zMenu::select(int initial) {
    // An initial option that is 0 or disabled leaves the highlight where it was.
    if (initial != 0 && is_enabled(initial)) move_to(initial);
    return run_modal(*this, ends_choice);
}
