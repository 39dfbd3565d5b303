/*
 * Draws text into a rectangle of the console. Positions inside an area count from 0 and become
 * screen cells by adding top and left. Formatted text runs from printf through puts to putch,
 * which wraps and scrolls by way of line_feed. Hide and show calls for the mouse nest when puts
 * makes the area scroll, so they must stay paired. Overlapping areas that saved the screen must
 * end in reverse order of creation, or stale cells are put back.
 */
#include "tui/screen.h"

#include "platform/console.h"
#include "text/format.h"
#include "tui/eq.h"

#include <algorithm>
#include <cstdarg>
#include <new>

namespace {
constexpr uint8_t shadow_attr = 0x03;
}

// The far edges are inclusive: row 5 with height 3 gives bottom 7 and last_row 2. Results are kept
// in bytes, so they must fit 0 to 255.
zRectangle::zRectangle(int row, int col, int height, int width)
    : top(uint8_t(row)), left(uint8_t(col)), bottom(uint8_t(row + height - 1)),
      right(uint8_t(col + width - 1)), last_row(uint8_t(height - 1)), last_col(uint8_t(width - 1)) {
}

int zRectangle::inside(int row, int col) const {
    return row >= top && row <= bottom && col >= left && col <= right;
}

void zRectangle::relpos(int row, int col, int& r, int& k) const {
    r = row - top;
    k = col - left;
}

// zRectangle is a virtual base, so the rectangle passed here counts only when zScreenArea is the
// complete object; a derived class must construct zRectangle itself before init reads the edges.
zScreenArea::zScreenArea(int at_row, int at_col, int height, int width, const signed char* attrs,
                         int save_flag, int shadow_flag)
    : zRectangle(at_row, at_col, height, width) {
    init(attrs, save_flag, shadow_flag);
}

zScreenArea::zScreenArea(const zScreenSpec& spec, int save_flag, int shadow_flag)
    : zRectangle(spec.row, spec.col, spec.height, spec.width) {
    init(spec.attrs, save_flag, shadow_flag);
}

// Without save_flag only the state and the display's colour are set: no clearing and no shadow,
// even if shadow_flag is set.
void zScreenArea::init(const signed char* attrs, int save_flag, int shadow_flag) {
    normal_attr = current_attr = uint8_t(attrs[1]);
    high_attr = uint8_t(attrs[2]);
    row = col = 0;
    save = save_flag != 0;
    shadow = shadow_flag != 0;
    status = 0;
    platform::Console& con = platform::console();
    // The area's colour becomes the display's, so that what writes through
    // the display next (a field editor inside the window) draws in it.
    con.set_attr(current_attr);
    if (!save) return; // nothing drawn: what is on the screen stays

    zEQ.hidemouse();
    saved_cursor = con.cursor_state();
    saved_top = top;
    saved_left = left;
    // shadow is 0 or 1 here and adds one row and one column: a 3 by 10 area with a shadow saves 4
    // * 11 = 44 cells.
    saved_bottom = bottom + shadow;
    saved_right = right + shadow;
    const size_t cells =
        size_t(saved_bottom - saved_top + 1) * size_t(saved_right - saved_left + 1);
    save_buffer.reset(new (std::nothrow) uint16_t[cells]);
    if (!save_buffer) {
        // With save back at 0 the destructor puts nothing back; the caller learns of the failure
        // from status_code.
        status = 8;
        save = 0;
        zEQ.showmouse();
        return;
    }
    // The copy has to come before cleareop and the shadow, which overwrite the cells it keeps.
    con.copy_out(saved_top, saved_left, saved_bottom, saved_right, save_buffer.get());
    cleareop();
    if (shadow) {
        auto darken = [&con](int r, int c) {
            con.write_cell(
                r, c, platform::make_cell(platform::cell_char(con.read_cell(r, c)), shadow_attr));
        };
        // This row includes the corner at right + 1, so the column loop after it stops at bottom.
        for (int c = left + 1; c <= right + 1; ++c)
            darken(bottom + 1, c);
        for (int r = top + 1; r <= bottom; ++r)
            darken(r, right + 1);
    }
    zEQ.showmouse();
}

zScreenArea::~zScreenArea() {
    if (!save || !save_buffer) return;
    platform::Console& con = platform::console();
    zEQ.hidemouse();
    con.copy_in(saved_top, saved_left, saved_bottom, saved_right, save_buffer.get());
    con.restore_cursor(saved_cursor);
    save_buffer.reset();
    zEQ.showmouse();
}

int zScreenArea::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformatted(format, args);
    va_end(args);
    // The area's text is formatted into a buffer of 256 bytes.
    if (text.size() > 255) text.resize(255);
    puts(text.c_str());
    return int(text.size());
}

void zScreenArea::puts(const char* s) {
    zEQ.hidemouse();
    for (; *s; ++s)
        putch(uint8_t(*s), 0);
    zEQ.showmouse();
}

void zScreenArea::write_at(int r, int c, uint8_t ch) const {
    platform::console().write_cell(top + r, left + c, platform::make_cell(ch, current_attr));
}

void zScreenArea::putch(uint8_t ch, int mouse) {
    if (mouse) zEQ.hidemouse();
    if (ch >= 0x20) {
        write_at(row, col, ch);
        // The wrap follows as soon as the last column is filled, so a character in the area's last
        // cell scrolls it at once.
        if (col >= last_col) {
            col = 0;
            line_feed();
        } else {
            ++col;
        }
    } else if (ch == '\n') {
        col = 0;
        line_feed();
    } else if (ch == '\b') {
        if (col > 0) --col;
    } else if (ch == '\t') {
        // Moves to the next multiple of 8 without writing the cells between: column 3 gives 7 + 1
        // = 8, column 8 gives 16.
        col = (col | 7) + 1;
        if (col > last_col) {
            col = 0;
            line_feed();
        }
    }
    if (mouse) zEQ.showmouse();
}

void zScreenArea::line_feed() {
    if (row >= last_row) {
        scroll(0);
        if (cursor_hidden) cursoff();
    } else {
        ++row;
    }
}

void zScreenArea::rowcol(int r, int c) {
    row = r;
    col = c;
}

void zScreenArea::cursor() {
    platform::console().cursor_to(top + row, left + col);
    cursor_hidden = 0;
}

void zScreenArea::cursor(int r, int c) {
    rowcol(r, c);
    cursor();
}

void zScreenArea::focus(int r, int c) {
    platform::console().focus_to(top + r, left + c);
}

// cursor_hidden makes line_feed park the cursor again after a scroll, until cursor() clears it.
void zScreenArea::cursoff() {
    platform::console().cursor_park();
    cursor_hidden = 1;
}

// The column goes first, at eight units a cell: left 10 and col 2 give 96.
void zScreenArea::sync_mouse() {
    platform::console().mouse_set((left + col) * 8, (top + row) * 8);
}

void zScreenArea::cleareol() {
    zEQ.hidemouse();
    for (int c = col; c <= last_col; ++c)
        write_at(row, c, ' ');
    zEQ.showmouse();
}

void zScreenArea::cleareop() {
    zEQ.hidemouse();
    for (int r = row, c = col; r <= last_row; ++r, c = 0)
        for (; c <= last_col; ++c)
            write_at(r, c, ' ');
    zEQ.showmouse();
}

// Characters and the write position stay as they are. With width 10, col 8 and n 5 it paints two
// cells in this row and three in the next.
void zScreenArea::chat(int n, int attr) {
    platform::Console& con = platform::console();
    zEQ.hidemouse();
    // The run stops at the area's last cell so it never paints a window below.
    for (int r = row, c = col; n > 0 && r <= last_row; ++r, c = 0)
        for (; n > 0 && c <= last_col; ++c, --n) {
            const int sr = top + r, sc = left + c;
            con.write_cell(
                sr, sc,
                platform::make_cell(platform::cell_char(con.read_cell(sr, sc)), uint8_t(attr)));
        }
    zEQ.showmouse();
}

void zScreenArea::box(int type, int r, int c, int height, int width) {
    zEQ.hidemouse();
    platform::console().draw_frame(type, top + r, left + c, height, width, current_attr);
    zEQ.showmouse();
}

void zScreenArea::scroll(int down) {
    zEQ.hidemouse();
    platform::console().scroll(top, left, bottom, right, down ? -1 : 1, current_attr);
    zEQ.showmouse();
}

void zScreenArea::update(int r, int c, int cell) {
    zEQ.hidemouse();
    platform::console().write_cell(top + r, left + c, platform::cell_t(cell));
    zEQ.showmouse();
}
