/*
 * Holds the screen as an array of cells and the input as a key queue, shift flags, mouse state and
 * a break flag. Drawing goes through write_cell, which counts real changes only. Input arrives
 * when pump, supplied by a back end, calls push_key, set_mouse or raise_break; the reading calls
 * run pump themselves when they need fresh input. The free functions share one current console and
 * two hooks, and a console must be set before console() is used.
 */
#include "platform/console.h"

#include <algorithm>

namespace platform {

namespace {
// Not owned: set_console only stores the pointer, so the console must outlive its use here.
Console* current = nullptr;
termination_hook_t on_termination = nullptr;
size_quit_hook_t on_size_quit = nullptr;

constexpr uint8_t frame_chars[5][6] = {
    {0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD}, {0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4},
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB}, {0xD5, 0xB8, 0xD4, 0xBE, 0xB3, 0xCD},
    {0xD6, 0xB7, 0xD3, 0xBD, 0xBA, 0xC4},
};

bool on_screen(int row, int col) {
    return row >= 0 && row < screen_rows && col >= 0 && col < screen_cols;
}
} // namespace

Console::Console() {
    cells_.fill(make_cell(' ', 0x07));
}

cell_t Console::read_cell(int row, int col) const {
    // Off-screen cells read as blanks, so copy_out fills its whole buffer even for a rectangle
    // that hangs over the edge.
    return on_screen(row, col) ? cells_[row * screen_cols + col] : make_cell(' ', 0x07);
}

void Console::write_cell(int row, int col, cell_t cell) {
    if (!on_screen(row, col)) return;
    cell_t& at = cells_[row * screen_cols + col];
    // Rewriting the same cell leaves the change count alone, so a drawer does not mistake it for
    // new output.
    if (at == cell) return;
    at = cell;
    ++changes_;
}

void Console::set_write_pos(int row, int col) {
    write_row_ = row;
    write_col_ = col;
}

void Console::write_char(uint8_t ch) {
    write_cell(write_row_, write_col_, make_cell(ch, attr_));
    // On the last row the position wraps to column 0 of that same row, without scrolling: after
    // (24, 79) comes (24, 0).
    if (++write_col_ >= screen_cols) {
        write_col_ = 0;
        if (write_row_ < screen_rows - 1) ++write_row_;
    }
}

void Console::copy_out(int top, int left, int bottom, int right, cell_t* buffer) const {
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            *buffer++ = read_cell(r, c);
}

// The buffer advances for off-screen cells too, which keeps it in step with what copy_out stored.
void Console::copy_in(int top, int left, int bottom, int right, const cell_t* buffer) {
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            write_cell(r, c, *buffer++);
}

void Console::scroll(int top, int left, int bottom, int right, int n, uint8_t attr) {
    const int height = bottom - top + 1;
    if (height <= 0 || right < left) return;
    const cell_t blank = make_cell(' ', attr);
    // A shift of the full height or more blanks the whole rectangle; n = 0 changes nothing.
    const int shift = std::min(std::abs(n), height);
    if (n > 0) {
        // Top down, so each source row is read before it is overwritten. With rows 5 to 9 and n =
        // 2, rows 5 to 7 take rows 7 to 9, and 8 and 9 go blank.
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c)
                write_cell(r, c, r + shift <= bottom ? read_cell(r + shift, c) : blank);
    } else if (n < 0) {
        // Bottom up for the same reason, as the sources now lie above.
        for (int r = bottom; r >= top; --r)
            for (int c = left; c <= right; ++c)
                write_cell(r, c, r - shift >= top ? read_cell(r - shift, c) : blank);
    }
}

void Console::draw_frame(int type, int row, int col, int height, int width, uint8_t attr) {
    if (type < 0 || type > 4 || height < 2 || width < 2) return;
    const uint8_t* f = frame_chars[type];
    const int bottom = row + height - 1, right = col + width - 1;
    write_cell(row, col, make_cell(f[0], attr));
    write_cell(row, right, make_cell(f[1], attr));
    write_cell(bottom, col, make_cell(f[2], attr));
    write_cell(bottom, right, make_cell(f[3], attr));
    for (int c = col + 1; c < right; ++c) {
        write_cell(row, c, make_cell(f[5], attr));
        write_cell(bottom, c, make_cell(f[5], attr));
    }
    for (int r = row + 1; r < bottom; ++r) {
        write_cell(r, col, make_cell(f[4], attr));
        write_cell(r, right, make_cell(f[4], attr));
    }
}

void Console::cursor_to(int row, int col) {
    if (row >= screen_rows)
        cursor_park();
    else
        restore_cursor({row, col, true});
}

void Console::focus_to(int row, int col) {
    restore_cursor({row, col, false});
}

void Console::cursor_park() {
    restore_cursor({cursor_.row, cursor_.col, false});
}

// Every cursor move ends here. Clamping comes before the comparison, so repeating an off-screen
// position counts as no change.
void Console::restore_cursor(const CursorState& state) {
    const CursorState at{std::clamp(state.row, 0, screen_rows - 1),
                         std::clamp(state.col, 0, screen_cols - 1), state.shown};
    if (at == cursor_) return;
    cursor_ = at;
    ++changes_;
}

uint16_t Console::key_waiting() {
    if (keys_.empty()) pump(0);
    return keys_.empty() ? 0 : keys_.front();
}

uint16_t Console::read_key() {
    // pump may return with no key after its one-second limit or on other input, hence the loop.
    while (keys_.empty())
        pump(1'000'000);
    uint16_t key = keys_.front();
    keys_.pop_front();
    return key;
}

uint8_t Console::shift_state() {
    return shift_;
}

void Console::flush_keys() {
    // Gathers what the device still holds first, so that those keys are dropped as well.
    pump(0);
    keys_.clear();
}

bool Console::mouse_reset() {
    mouse_present_ = true;
    // One mouse_show call brings this count to 0.
    mouse_hidden_ = 1;
    mouse_buttons_ = 0;
    return true;
}

void Console::mouse_state(int& x, int& y, int& buttons) {
    pump(0);
    if (!mouse_present_) {
        x = y = buttons = 0;
        return;
    }
    x = mouse_x_;
    y = mouse_y_;
    buttons = mouse_buttons_;
}

void Console::mouse_set(int x, int y) {
    // Pixels run from 0 to 639 across and 0 to 199 down.
    mouse_x_ = std::clamp(x, 0, screen_cols * 8 - 1);
    mouse_y_ = std::clamp(y, 0, screen_rows * 8 - 1);
}

bool Console::take_break() {
    // A break already noted needs no pump. Several before one call are reported as one.
    if (!break_) pump(0);
    bool was = break_;
    break_ = false;
    return was;
}

void Console::push_key(uint16_t key, uint8_t shift) {
    keys_.push_back(key);
    shift_ = shift;
}

void Console::set_mouse(int x, int y, int buttons) {
    mouse_set(x, y);
    mouse_buttons_ = buttons & 7;
}

uint8_t frame_glyph(int type, int which) {
    if (type < 0 || type > 4 || which < 0 || which > 5) return ' ';
    return frame_chars[type][which];
}

Console& console() {
    // Needs a console in force; has_console tells whether there is one.
    return *current;
}
void set_console(Console* c) {
    current = c;
}
bool has_console() {
    return current != nullptr;
}

void before_block() {
    // Without a console there is nothing to draw, so code that blocks can call this at any time.
    if (current) current->refresh();
}

void end_if_told() {
    if (current) current->end_if_told();
}

void set_termination_hook(termination_hook_t hook) {
    on_termination = hook;
}
termination_hook_t termination_hook() {
    return on_termination;
}

void set_size_quit_hook(size_quit_hook_t hook) {
    on_size_quit = hook;
}
size_quit_hook_t size_quit_hook() {
    return on_size_quit;
}

} // namespace platform
