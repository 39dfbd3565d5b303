/*
 * Turns keys and mouse actions into a chosen file name. The modal loop in select feeds
 * process_event, which offers an event to the buttons, then to the scroll bar, and passes what is
 * left to on_mouse or on_key; an answer of 1 or -1 ends the dialog. The highlighted entry is
 * first_shown + cur_row, an index into dir, and init resets both when the directory or the pattern
 * changes. Moving onto a file puts it in the name field through take_entry, and real_name turns
 * that field back into the name that accept_name checks and select hands out.
 */
#include "screens/files/fselect.h"

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/file_names.h"
#include "platform/keys.h"
#include "tui/eq.h"
#include "tui/modal.h"
#include "tui/notice.h"
#include "tui/waits.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Alt keys carry no character: the scan code is in the high byte and the low byte is zero.
constexpr uint16_t alt_f = 0x2100, alt_n = 0x3100, alt_p = 0x1900;
// The square marks a directory in the list, and is also the frame corner that on_mouse takes as a
// click on "..".
constexpr uint8_t small_square = 0xFE, middle_dot = 0xFA;

// Positions inside the dialog, from its top-left corner.
constexpr int path_row = 2, path_col = 4;
constexpr int list_top = 4, list_left = 2, list_height = 10, list_width = 17;
// Entries fill rows 5 to 12, inside the frame's 4 to 13. A row has its mark in column 4, twelve
// characters of name in 5 to 16 and a blank in 17, next to the bar in 18.
constexpr int first_row = 5, mark_col = 4, entry_col = 5;
constexpr int click_left = 3, click_right = 16;
constexpr int bar_col = 18;
constexpr int name_row = 5, name_col = 27;
constexpr int value_col = 31, time_row = 7, date_row = 8;

// Two releases on the list closer than this (hundredths of a second) are a
// double click.
constexpr int32_t double_click = 25;
// 24 * 60 * 60 * 100, added in release_on when the clock has started over between two releases.
constexpr int32_t day_hundredths = 8'640'000;

// The name editor runs on this row, which lies below the screen: its own
// writes go nowhere, and the field shows a window of the name instead, so a
// name longer than the field does not run over the dialog.
constexpr int off_screen_row = platform::screen_rows;

constexpr std::array<const char*, 12> month_names = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Tells a pattern, which accept_name uses for a new listing, from a name it can accept.
bool has_wildcard(const char* name) {
    return std::strpbrk(name, "*?") != nullptr;
}

// A name longer than the list's column shows its head, a tilde and its
// tail, so names that differ only towards the end look different; the entry
// keeps the name whole. `shown` has one character a byte, as the screen
// shows it.
std::string list_text(const std::string& shown) {
    // 6 + 1 + 5 fills the 12 columns: LONGFILENAME1.ch is listed as LONGFI~E1.ch.
    constexpr size_t head = 6, tail = 5;
    static_assert(head + 1 + tail == size_t(FileSelect::name_columns));
    if (shown.size() <= size_t(FileSelect::name_columns)) return shown;
    return shown.substr(0, head) + '~' + shown.substr(shown.size() - tail);
}

// Shows process_event whether the scroll bar has put another event in place of the one it was
// offered.
bool same_event(const zEvent& a, const zEvent& b) {
    return a.kind == b.kind && a.code == b.code && a.row == b.row && a.col == b.col;
}

} // namespace

// The word holds the hour in the top 5 bits and the minute in the next 6; the low 5, the seconds,
// are dropped. 0x70A0 gives hour 14 and minute 5, shown as " 2:05 PM". Noon keeps its 12, as only
// hours above 12 are reduced.
std::string entry_time_text(uint16_t time) {
    const int hour = time >> 11, minute = (time >> 5) & 0x3F;
    char text[16];
    std::snprintf(text, sizeof text, "%2d:%02d %s", hour > 12 ? hour - 12 : hour, minute,
                  hour >= 12 ? "PM" : "AM");
    return text;
}

std::string entry_date_text(uint16_t date) {
    // The day is in the low 5 bits, the month in the next 4 and the years since 1980 in the top 7.
    // 0x1E25 gives day 5, month 1 and 15 + 80 = 95, shown as "JAN  5 95".
    const int month = (date >> 5) & 0x0F, day = date & 0x1F;
    const int year = (date >> 9) + 1980 - 1900;
    char text[16];
    std::snprintf(text, sizeof text, "%s %2d %2d",
                  month >= 1 && month <= 12 ? month_names[size_t(month - 1)] : "???", day, year);
    return text;
}

FileSelect::FileSelect(int at_row, int at_col, const signed char* attrs, const signed char* msg,
                       int must, const char* pat, uint8_t attrib, const signed char* line)
    : zRectangle(at_row, at_col, height, width),
      zScreenArea(at_row, at_col, height, width, attrs, 1, 1),
      path(at_row + path_row, at_col + path_col, uint8_t(attrs[1]), uint8_t(attrs[4])),
      disabled_attr(uint8_t(attrs[3])), hot_attr(uint8_t(attrs[4])), msg_attrs(msg),
      line_attrs(line), pattern(pat ? pat : ""), search_attrib(attrib), must_exist(must) {
    // Without a screen area the buttons and the bar stay null, so select and process_event must
    // test status before they touch them.
    if (status != 0) return;
    // The bar's arrows and track take the highlight colour, its thumb the normal one.
    bar_attrs = {0, attrs[2], attrs[1], 0, 0, 0};

    zEQ.hidemouse();
    box(0, 0, 0, height, width);
    box(0, list_top, list_left, list_height, list_width);
    put(time_row, 26, "Time", normal_attr);
    put(date_row, 26, "Date", normal_attr);
    ok = std::make_unique<zButton>(at_row + 11, at_col + 22, "OK", attrs, 1, 0, 0);
    cancel = std::make_unique<zButton>(at_row + 11, at_col + 31, "Cancel", attrs, 0, 0, 0);
    bar = std::make_unique<zScrollbar>(
        zScrollSpec{at_row + first_row, at_col + bar_col, list_rows, bar_attrs.data()}, 1, 0);
    // One failed part fails the whole dialog: select then returns 0 at once.
    if (ok->status_code() != 0 || cancel->status_code() != 0 || bar->status_code() != 0) status = 8;
    init();
    // Must follow init, which draws the fields and rows but not the frame of the list.
    change_active(list_field);
    zEQ.showmouse();
}

FileSelect::~FileSelect() {
    // The parts draw into the dialog's area, which puts back the screen as a whole.
    zEQ.hidemouse();
    // The message line is a screen area of its own, so it puts its row back itself.
    left_out_line.reset();
    bar.reset();
    ok.reset();
    cancel.reset();
    zEQ.showmouse();
}

// --- drawing -------------------------------------------------------------------

void FileSelect::put(int r, int c, const std::string& text, uint8_t attr) {
    platform::Console& con = platform::console();
    zEQ.hidemouse();
    // Writes one cell a byte and clips nothing: callers pass text already converted for the screen
    // and cut to its field.
    for (size_t i = 0; i < text.size(); ++i)
        con.write_cell(top + r, left + c + int(i), platform::make_cell(uint8_t(text[i]), attr));
    zEQ.showmouse();
}

void FileSelect::put(int r, int c, uint8_t ch, uint8_t attr) {
    put(r, c, std::string(1, char(ch)), attr);
}

// The active field is the one drawn in the hot colour.
uint8_t FileSelect::field_attr(int field) const {
    return active_field_ == field ? hot_attr : normal_attr;
}

void FileSelect::draw_path_field() {
    const uint8_t attr = field_attr(path_field);
    current_attr = attr;
    box(1, 1, 2, 3, 39);
    put(1, 5, "<Path>", attr);
    put(1, 6, 'P', hot_attr);
    normal();
    path.draw(active_field_ == path_field);
}

// The right edge is the scroll bar's; only the other three are redrawn.
void FileSelect::draw_list_frame() {
    // The edges go first, since the corner square, the title and the count are written over the
    // top one.
    const uint8_t attr = field_attr(list_field);
    const int bottom_row = list_top + list_height - 1, right_col = list_left + list_width - 1;
    const std::string line(size_t(list_width - 2), '\xCD');
    put(list_top, list_left + 1, line, attr);
    put(bottom_row, list_left + 1, line, attr);
    put(list_top, right_col, 0xBB, attr);
    put(bottom_row, list_left, 0xC8, attr);
    put(bottom_row, right_col, 0xBC, attr);
    for (int r = list_top + 1; r < bottom_row; ++r)
        put(r, list_left, 0xBA, attr);
    put(list_top, list_left, small_square, attr);
    put(list_top, 5, "<Files -   >", attr);
    put(list_top, 6, 'F', hot_attr);
    // The title has just blanked the count's columns, so the count comes after it.
    draw_count();
}

void FileSelect::draw_count() {
    char text[8];
    // Four characters, columns 12 to 15, fill the gap in "<Files -   >" up to its closing bracket.
    std::snprintf(text, sizeof text, "-%3d", int(dir.count));
    put(list_top, 12, text, field_attr(list_field));
}

void FileSelect::draw_name_field() {
    const uint8_t attr = field_attr(name_field);
    current_attr = attr;
    box(1, 4, 25, 3, 16);
    normal();
    put(4, 29, "<Name>", attr);
    put(4, 30, 'N', hot_attr);
    // substr throws when name_offset lies beyond the end of the name; set_name and edit_name keep
    // it within.
    std::string shown = std::string(name_).substr(size_t(name_offset), name_columns);
    shown.resize(name_columns, ' ');
    put(name_row, name_col, shown, attr);
}

void FileSelect::draw_row(int r) {
    const int index = first_shown + r;
    if (index >= dir.count) {
        // An empty row overwrites all 14 cells, so no mark, name or highlight of an earlier
        // listing stays behind. It is not highlighted even when cur_row stands on it.
        put(first_row + r, mark_col, " " + std::string(name_columns, char(middle_dot)) + " ",
            disabled_attr);
        return;
    }
    const DirEntry& entry = dir.entry[size_t(index)];
    std::string name = list_text(platform::name_for_screen(entry.name));
    name.resize(name_columns, ' ');
    // draw_row reads cur_row for the colour, so cur_row has to be set before the row is drawn.
    const uint8_t attr = r == cur_row ? high_attr : normal_attr;
    put(first_row + r, mark_col, entry.is_dir() ? small_square : uint8_t(' '), attr);
    put(first_row + r, entry_col, name, attr);
    put(first_row + r, entry_col + name_columns, ' ', normal_attr);
}

void FileSelect::draw_rows() {
    for (int r = 0; r < list_rows; ++r)
        draw_row(r);
}

void FileSelect::blank_time_date() {
    put(time_row, value_col, std::string(8, ' '), normal_attr);
    put(date_row, value_col, std::string(10, ' '), normal_attr);
}

void FileSelect::draw_time_date() {
    // A pattern stands for no single file, so there is no time or date to show.
    if (has_wildcard(real_name().c_str())) {
        blank_time_date();
        return;
    }
    // After typing in the name field the values belong to no entry.
    if (cur_time == 0) return;
    std::string date = entry_date_text(cur_date);
    // Years from 2000 on take three digits; the blank keeps no digit behind.
    date.resize(10, ' ');
    put(time_row, value_col, entry_time_text(cur_time), normal_attr);
    put(date_row, value_col, date, normal_attr);
}

void FileSelect::update_bar() {
    const int count = dir.count;
    // Percentage of the way down: with 20 entries and 8 rows, first_shown 6 gives 600 / 12 = 50. A
    // list that fits its window stays at 0, which also avoids a division by zero.
    bar->set(count > list_rows ? first_shown * 100 / (count - list_rows) : 0);
}

void FileSelect::place_cursor() {
    platform::Console& con = platform::console();
    switch (active_field_) {
    case path_field:
        path.place_cursor();
        break;
    case name_field:
        // name_pos - name_offset runs from 0 to 12, so the cursor can stand one cell past the
        // field, after the last character.
        con.cursor_to(top + name_row, left + name_col + name_pos - name_offset);
        break;
    default:
        con.focus_to(top + first_row + cur_row, left + entry_col); // the highlighted row
        break;
    }
}

// --- state ---------------------------------------------------------------------

void FileSelect::tell_what_is_not_listed() {
    // The old area must go before the new one is made. Otherwise the new one would be built over
    // the old text, and the old one would then put back its row on top of the new message.
    left_out_line.reset();
    std::string text;
    if (dir.not_listed > 0) text = " ONLY THE FIRST 999 ENTRIES ARE LISTED ";
    if (dir.too_long == 1) text += " 1 NAME TOO LONG IS NOT LISTED ";
    if (dir.too_long > 1)
        text += " " + std::to_string(dir.too_long) + " NAMES TOO LONG ARE NOT LISTED ";
    if (text.empty()) return;
    left_out_line = std::make_unique<zScreenArea>(platform::screen_rows - 1, 0, 1,
                                                  platform::screen_cols, line_attrs, 1);
    left_out_line->rowcol(0, 0);
    left_out_line->cleareol();
    left_out_line->puts(text.c_str());
}

void FileSelect::init() {
    std::string cwd;
    if (!platform::get_cwd(cwd)) cwd.clear();
    path.set(cwd);
    // From here on, indexes and entry references taken from the previous list no longer hold, so
    // the position and the entry's values are cleared as well.
    dir.read(pattern.c_str(), search_attrib);
    first_shown = cur_row = 0;
    cur_time = cur_date = 0;
    cur_size = 0;
    // The field shows the pattern itself, so the user can edit it and press Enter for another
    // listing.
    set_name(platform::name_for_screen(pattern));
    // Has to follow set_name, which clears shows_bytes.
    shows_bytes = !platform::shown_as_characters(pattern);

    zEQ.hidemouse();
    draw_path_field();
    draw_name_field();
    draw_rows();
    draw_count();
    if (bar) bar->set(0);
    draw_time_date();
    tell_what_is_not_listed();
    place_cursor();
    zEQ.showmouse();
}

// All three fields are redrawn, so the one left loses the hot colour. The cursor is placed last,
// after the drawing.
void FileSelect::change_active(int field) {
    active_field_ = field;
    zEQ.hidemouse();
    draw_path_field();
    draw_list_frame();
    draw_name_field();
    zEQ.showmouse();
    place_cursor();
}

void FileSelect::change_dir(const char* to) {
    // A failed change chirps, and the list is still reread, so it shows the directory that is
    // really current. A name typed before is replaced by the pattern in either case.
    if (platform::change_dir(to) != 0) chirp();
    init();
}

int FileSelect::NameEditor::filter(uint8_t ch, const char* text, int at) {
    // Bytes from 0x80 up are taken only while the field holds characters that real_name can
    // convert back; a name shown byte for byte gets none.
    return zStringEditor::filter(ch, text, at) || (letters && ch >= 0x80);
}

std::string FileSelect::real_name() const {
    // The order matters: an untouched entry gives its own bytes, whatever the screen made of them.
    // Edited text is taken as it stands or converted from screen characters, depending on
    // shows_bytes. Code that needs the file's name asks here and does not read name_.
    if (entry_untouched) return entry_name;
    return shows_bytes ? std::string(name_) : platform::name_from_screen(name_);
}

void FileSelect::set_name(const std::string& text) {
    // Both flags are cleared here, so a caller that needs one set does so after this call.
    entry_untouched = false;
    shows_bytes = false;
    const size_t n = std::min(text.size(), size_t(name_max));
    std::memcpy(name_, text.data(), n);
    name_[n] = '\0';
    name_pos = int(n);
    // Brings the end of the name into view with the cursor behind it: 20 characters give offset 8,
    // showing characters 8 to 19.
    name_offset = std::max(0, name_pos - name_columns);
}

// Callers pass an index below dir.count and leave directories out, so the name field keeps its
// text while the highlight passes over a directory.
void FileSelect::take_entry(int index) {
    // Looked up as the entry is moved onto, not for every entry listed.
    const bool there = dir.add_details(size_t(index));
    const DirEntry& entry = dir.entry[size_t(index)];
    cur_time = entry.time;
    cur_date = entry.date;
    cur_size = entry.size;
    set_name(platform::name_for_screen(entry.name));
    // Set after set_name, which has just marked the field as edited text.
    entry_name = entry.name;
    entry_untouched = true;
    shows_bytes = !platform::shown_as_characters(entry.name);
    draw_name_field();
    // A file gone since the listing has no time to show, nor does the
    // entry before it.
    if (there)
        draw_time_date();
    else
        blank_time_date();
}

void FileSelect::open_entry(const DirEntry& entry) {
    // The list is rebuilt by the change, so the name goes first.
    const std::string name = entry.name;
    change_dir(name.c_str());
}

// cur_row stays, so the highlight keeps its place in the window and falls on another entry. The
// caller keeps new_first between 0 and dir.count - list_rows.
void FileSelect::scroll_to(int new_first) {
    if (new_first != first_shown) {
        first_shown = new_first;
        draw_rows();
    }
    // Done even when the list did not move, so a thumb dragged between two positions is set back
    // to the one that matches the list.
    update_bar();
}

void FileSelect::move_bar_to(int bar_row) {
    const int before = cur_row;
    // Set before the two redraws, so the old row loses the highlight and the new one gets it.
    cur_row = bar_row;
    draw_row(before);
    draw_row(bar_row);
    place_cursor();
}

void FileSelect::cursor_up() {
    if (cur_row > 0)
        move_bar_to(cur_row - 1);
    else if (first_shown > 0)
        scroll_to(first_shown - 1);
    else
        return;
    const int index = first_shown + cur_row;
    // A mouse press can leave cur_row on an empty row below the last entry, so the row above it
    // may be empty too.
    if (index < dir.count && !dir.entry[size_t(index)].is_dir()) take_entry(index);
}

void FileSelect::cursor_down() {
    if (cur_row < list_rows - 1) {
        if (first_shown + cur_row + 1 >= dir.count) return;
        move_bar_to(cur_row + 1);
    } else if (first_shown + list_rows < dir.count) {
        scroll_to(first_shown + 1);
    } else {
        return;
    }
    const int index = first_shown + cur_row;
    // Needs no range check: both ways here have made sure of an entry. With 9 entries and the
    // highlight on row 7, scrolling to 1 gives index 8, the last one.
    if (!dir.entry[size_t(index)].is_dir()) take_entry(index);
}

void FileSelect::page(int direction) {
    // Also keeps the upper bound of the clamp below from going negative.
    if (dir.count <= list_rows) return;
    // The last page stays full: with 20 entries, paging down from 8 asks for 16 and gets 12. The
    // name field is left alone, as no entry is taken.
    scroll_to(std::clamp(first_shown + direction * list_rows, 0, dir.count - list_rows));
}

void FileSelect::edit_name(uint16_t key) {
    // Zero tells draw_time_date that the values no longer belong to the name in the field.
    cur_time = 0;
    const std::string before = name_;
    const int pos_before = name_pos;
    name_editor.letters = !shows_bytes;
    name_editor.edit(off_screen_row, 0, name_, 0, name_pos, key);
    name_pos = name_editor.pos;
    // Keys that only move the cursor leave the entry's own bytes in force.
    if (before != name_) {
        entry_untouched = false;
        // Each letter beyond ASCII takes more than one byte in the name.
        if (real_name().size() > size_t(name_max)) {
            // Undoes the key: 40 letters of two bytes each make 80 bytes, one more than name_max,
            // though they are only 40 characters in the field.
            std::memcpy(name_, before.c_str(), before.size() + 1);
            name_pos = pos_before;
            platform::console().beep();
        }
    }
    const int len = int(std::strlen(name_));
    if (name_pos < name_offset) name_offset = name_pos;
    // Twelve columns on is still allowed, for a cursor behind the last character; at 13 the window
    // moves by one.
    if (name_pos - name_offset > name_columns) name_offset = name_pos - name_columns;
    // Text deleted at the end brings the start of the name back into view.
    name_offset = std::min(name_offset, std::max(0, len - name_columns));
    name_offset = std::min(name_offset, name_pos);
    draw_name_field();
    draw_time_date();
    place_cursor();
}

int FileSelect::accept_name() {
    const std::string name = real_name();
    // Tested before must_exist, since a pattern would otherwise be looked up as a file. It starts
    // a new listing and the dialog goes on.
    if (has_wildcard(name.c_str())) {
        pattern = name;
        init();
        return 0;
    }
    if (must_exist && !file_exists(name.c_str())) {
        {
            zNotice notice(10, 20, msg_attrs, "CAN'T FIND FILE");
            notice.wait();
        }
        // The notice has gone with its block, so the cursor can return to the active field.
        place_cursor();
        return 0;
    }
    // Accepting an empty name ends the dialog as Cancel does.
    return name.empty() ? -1 : 1;
}

// --- events --------------------------------------------------------------------

int FileSelect::select(char* buffer, std::size_t size) {
    if (status != 0) return 0;
    if (run_modal(*this, [](int answer) { return answer == -1 || answer == 1; }) == -1) return 0;
    const std::string name = real_name();
    // The terminating zero needs a byte too: a buffer of 80 takes a name of at most 79 bytes. A
    // longer one is refused whole, not cut.
    if (name.empty() || name.size() >= size) return 0;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return 1;
}

int FileSelect::process_event(zEvent& e, int& extra) {
    if (status != 0) return -1;
    for (;;) {
        int none = 0;
        // OK takes the field's text as it stands, without the new listing that accept_name makes
        // of a pattern. A pattern can therefore come out of select, and disc_save tests for one.
        if (ok->process_event(e, none) > 0) return 1;
        if (cancel->process_event(e, none) > 0) return -1;

        // Kept for comparison, as the bar may overwrite e with a later event.
        const zEvent offered = e;
        const int r = bar->process_event(e, extra);
        if (r == sb_down) {
            if (first_shown + list_rows < dir.count) scroll_to(first_shown + 1);
            return 0;
        }
        if (r == sb_up) {
            if (first_shown > 0) scroll_to(first_shown - 1);
            return 0;
        }
        // The bar reports a thumb position as sb_vthumb plus 0 to 100, the reverse of update_bar:
        // 50 with 20 entries and 8 rows gives 50 * 12 / 100 = 6.
        if (r >= sb_vthumb && r <= sb_vthumb + 100) {
            const int count = dir.count;
            scroll_to(count > list_rows ? (r - sb_vthumb) * (count - list_rows) / 100
                                        : first_shown);
            return 0;
        }
        // Waiting to repeat an arrow, the bar may have taken the next event
        // off the queue: the buttons get their look at it too.
        if (r == ev_not_mine && !same_event(offered, e)) continue;
        if (r != ev_not_mine) return 0;
        break;
    }
    if (e.kind == ev_mouse) return on_mouse(e);
    if (e.kind == ev_key) {
        // The first key takes the message away and is then handled as usual; mouse events leave it
        // up.
        if (left_out_line) {
            zEQ.hidemouse();
            left_out_line.reset();
            zEQ.showmouse();
        }
        return on_key(uint16_t(e.code));
    }
    return 0;
}

int FileSelect::release_on(int bar_row) {
    const int index = first_shown + bar_row;
    if (index >= dir.count) return 0;
    // A single release already puts the file in the name field; the second of a pair accepts it or
    // opens the directory.
    if (!dir.entry[size_t(index)].is_dir()) take_entry(index);
    const DirEntry entry = dir.entry[size_t(index)];

    const int32_t now = platform::process_clock();
    int32_t passed = now - last_release;
    // If the clock started over in between, the difference is negative: from 8,639,990 to 5 is
    // -8,639,985, and adding a day gives the true 15.
    if (passed < 0) passed += day_hundredths;
    // released_before keeps the first release from being measured against the initial 0 in
    // last_release.
    const bool twice = released_before && passed < double_click;
    released_before = true;
    last_release = now;
    if (!twice) return 0;
    if (!entry.is_dir()) return 1;
    open_entry(entry);
    return 0;
}

int FileSelect::on_mouse(const zEvent& e) {
    int r, k;
    relpos(e.row, e.col, r, k);
    if (e.code == left_pressed && r == list_top && k == list_left) {
        change_dir("..");
        return 0;
    }
    const bool in_list =
        r >= first_row && r < first_row + list_rows && k >= click_left && k <= click_right;
    if (in_list) {
        const bool dragged = e.code == mouse_moved && (zEQ.buttons & platform::mouse_left);
        // Pressing and dragging only move the highlight, even onto an empty row; the name is taken
        // when the button is released.
        if (e.code == left_pressed || dragged) {
            if (active_field_ != list_field) change_active(list_field);
            if (r - first_row != cur_row) move_bar_to(r - first_row);
            return 0;
        }
        if (e.code == left_released) return release_on(r - first_row);
        return 0;
    }
    if (e.code != left_pressed) return 0;
    if (r == path_row && k >= path_col && k < path_col + Path::width) {
        change_active(path_field);
        path.cursor_at_column(k - path_col);
        place_cursor();
    } else if (r == name_row && k >= name_col && k < name_col + name_columns) {
        change_active(name_field);
        // A click beyond the text puts the cursor at its end. With offset 8, a click on the fourth
        // column of the field gives position 11.
        name_pos = std::min(name_offset + k - name_col, int(std::strlen(name_)));
        place_cursor();
    }
    return 0;
}

int FileSelect::on_key(uint16_t key) {
    switch (key) {
    case key::esc:
        return -1;
    case key::enter:
        if (active_field_ == path_field) {
            const std::string to = path.text();
            change_dir(to.c_str());
            return 0;
        }
        if (active_field_ == list_field) {
            const int index = first_shown + cur_row;
            if (index >= dir.count) return 0;
            const DirEntry& entry = dir.entry[size_t(index)];
            if (entry.is_dir()) {
                open_entry(entry);
                return 0;
            }
            // The name field may still hold the pattern or another file, as paging and mouse
            // presses move the highlight without taking the entry.
            take_entry(index);
        }
        return accept_name();
    case key::up:
        // The arrow and page keys work from whichever field is active, and then make the list the
        // active one.
        cursor_up();
        change_active(list_field);
        return 0;
    case key::down:
        cursor_down();
        change_active(list_field);
        return 0;
    case key::pgup:
    case key::pgdn:
        page(key == key::pgup ? -1 : 1);
        change_active(list_field);
        return 0;
    case alt_f:
        change_active(list_field);
        return 0;
    case alt_n:
        change_active(name_field);
        return 0;
    case alt_p:
        change_active(path_field);
        return 0;
    // Other keys are text for the path or name editor; with the list active they do nothing.
    default:
        if (active_field_ == path_field)
            path.edit(key);
        else if (active_field_ == name_field)
            edit_name(key);
        return 0;
    }
}
