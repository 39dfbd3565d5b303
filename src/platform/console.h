// The PC console as the program sees it: an 80 x 25 array of cells (a code
// page 437 character and an attribute byte), a visible cursor, the BIOS
// keyboard, the mouse driver, Ctrl-Break and the speaker.
//
// The cell array is the truth. A back end adds the device: the terminal back
// end renders the cells and parses the terminal's input; the headless back end
// plays a script of input events for tests.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

namespace platform {

inline constexpr int screen_rows = 25;
inline constexpr int screen_cols = 80;

// A cell word: character in the low byte, attribute in the high byte.
using cell_t = uint16_t;
inline constexpr cell_t make_cell(uint8_t ch, uint8_t attr) {
    return cell_t(attr << 8 | ch);
}
inline constexpr uint8_t cell_char(cell_t c) {
    return uint8_t(c & 0xFF);
}
inline constexpr uint8_t cell_attr(cell_t c) {
    return uint8_t(c >> 8);
}

// Mouse button bits, as the mouse driver reports them.
enum : int { mouse_left = 1, mouse_right = 2, mouse_middle = 4 };

class Console {
  public:
    Console();
    virtual ~Console() = default;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // --- display -----------------------------------------------------------
    int rows() const { return screen_rows; }
    int cols() const { return screen_cols; }
    int video_mode() const { return video_mode_; }
    // Records the mode; a back end acts on what its device can do.
    virtual void set_video_mode(int mode) { video_mode_ = mode; }
    // The look of a monochrome adapter (normal, bright, reverse) instead of
    // colours. The program sets it when it builds its screen.
    void set_monochrome(bool mono) { monochrome_ = mono; }
    bool monochrome() const { return monochrome_; }

    cell_t read_cell(int row, int col) const;
    void write_cell(int row, int col, cell_t cell); // off-screen positions are ignored

    // The write position is apart from the visible cursor.
    void set_write_pos(int row, int col);
    int write_row() const { return write_row_; }
    int write_col() const { return write_col_; }
    void set_attr(uint8_t attr) { attr_ = attr; }
    uint8_t attr() const { return attr_; }
    // Writes at the write position in the current attribute and advances,
    // continuing on the next row after the last column.
    void write_char(uint8_t ch);

    // Rectangles are inclusive screen coordinates; the buffer holds
    // (bottom - top + 1) * (right - left + 1) cells, row by row.
    void copy_out(int top, int left, int bottom, int right, cell_t* buffer) const;
    void copy_in(int top, int left, int bottom, int right, const cell_t* buffer);
    // Scrolls up for n > 0, down for n < 0; freed lines are blank in `attr`.
    void scroll(int top, int left, int bottom, int right, int n, uint8_t attr);
    // Frame types 0 double, 1 single, 2 solid block, 3 single vertical and
    // double horizontal, 4 double vertical and single horizontal.
    void draw_frame(int type, int row, int col, int height, int width, uint8_t attr);

    // --- the cursor ------------------------------------------------------------
    // The cursor's position is where the focus is, shown or not: a screen
    // reader or a braille display follows the position either way.
    struct CursorState {
        int row, col;
        bool shown;
        bool operator==(const CursorState&) const = default;
    };
    // Moves the cursor there and shows it; row 25 (or beyond) hides it where
    // it is.
    void cursor_to(int row, int col);
    void cursor_to_write_pos() { cursor_to(write_row_, write_col_); }
    // Moves the cursor to a highlight without showing it.
    void focus_to(int row, int col);
    void cursor_park(); // hides it where it is
    int cursor_row() const { return cursor_.row; }
    int cursor_col() const { return cursor_.col; }
    CursorState cursor_state() const { return cursor_; }
    void restore_cursor(const CursorState& state);
    // Shown as the program asked, or always in screen reader mode.
    bool cursor_visible() const { return cursor_.shown || screen_reader_; }

    // Screen reader mode: the cursor shows at all times, and what changes by
    // itself (the clock, a transfer's spinner) keeps still or slow.
    void set_screen_reader(bool on) { screen_reader_ = on; }
    bool screen_reader() const { return screen_reader_; }
    // Counts the changes made to the cells and the cursor, so that a drawer
    // can tell whether anything else was drawn since it last looked.
    uint64_t changes() const { return changes_; }

    // --- keyboard (BIOS key words: scan code high, character low) ----------
    uint16_t key_waiting(); // the next key without removing it, 0 when none
    uint16_t read_key();    // removes the next key, waiting for one
    uint8_t shift_state();  // BIOS shift flags of the last key
    void flush_keys();

    // --- mouse driver --------------------------------------------------------
    bool mouse_reset(); // true when a mouse is present
    void mouse_show() { --mouse_hidden_; }
    void mouse_hide() { ++mouse_hidden_; }
    int mouse_hide_count() const { return mouse_hidden_; }
    // Position in pixels (8 per cell) and the button bits.
    void mouse_state(int& x, int& y, int& buttons);
    void mouse_set(int x, int y);
    void mouse_terminate() { mouse_present_ = false; }

    // --- Ctrl-Break ----------------------------------------------------------
    // True once after each Ctrl-Break.
    bool take_break();

    // --- speaker -------------------------------------------------------------
    // A square wave of `cycles` periods of on + off busy-loop units.
    virtual void burst(int cycles, int on, int off) = 0;
    virtual void beep() = 0;

    // --- device --------------------------------------------------------------
    // Brings the device up to date (input gathered, screen sent) and waits at
    // most `timeout_us` for input to arrive. 0 only looks.
    virtual void pump(int64_t timeout_us) = 0;
    // Sends the cells that changed to the device.
    virtual void refresh() = 0;
    // Ends the program now when it has been told to end (see
    // termination_hook); a back end without signals does nothing.
    virtual void end_if_told() {}

  protected:
    // Back ends feed the input state through these.
    void push_key(uint16_t key, uint8_t shift = 0);
    void set_mouse(int x, int y, int buttons);
    void raise_break() { break_ = true; }
    bool has_mouse() const { return mouse_present_; }
    const std::array<cell_t, screen_rows * screen_cols>& cells() const { return cells_; }

  private:
    std::array<cell_t, screen_rows * screen_cols> cells_;
    int write_row_ = 0, write_col_ = 0;
    uint8_t attr_ = 0x07;
    CursorState cursor_{0, 0, true};
    bool screen_reader_ = false;
    uint64_t changes_ = 0;
    int video_mode_ = 3;
    bool monochrome_ = false;

    std::deque<uint16_t> keys_;
    uint8_t shift_ = 0;
    bool mouse_present_ = false;
    int mouse_hidden_ = 1; // the driver starts with the pointer hidden
    int mouse_x_ = 0, mouse_y_ = 0, mouse_buttons_ = 0;
    bool break_ = false;
};

// A frame character: `which` 0 top-left, 1 top-right, 2 bottom-left,
// 3 bottom-right, 4 vertical side, 5 horizontal side.
uint8_t frame_glyph(int type, int which);

// The console in force. The program installs the terminal; tests install a
// headless console.
Console& console();
void set_console(Console* c);
bool has_console();

// Called before anything blocks (a sleep, a wait on a device): the screen is
// brought up to date first, so that what the user sees is never stale.
void before_block();

// For every wait that a signal interrupts (a sleep, a device, a command):
// when the signal was one that ends the program, it ends here, as it would
// at the console's next pump, instead of waiting on.
void end_if_told();

// Runs when the program is told to end (SIGTERM, SIGHUP, SIGINT), before the
// terminal is restored and the program exits with 128 + the signal number:
// the place to save unsaved work. nullptr for none.
using termination_hook_t = void (*)(int signal);
void set_termination_hook(termination_hook_t hook);
termination_hook_t termination_hook();

// Asked when the user quits at the size message (Ctrl-C or q while the
// terminal is too small to show the screen), with `again` true when the last
// answer did not let the program end: the place to keep unsaved work.
struct SizeQuit {
    bool may_end;        // false: nothing ends yet, and `message` says why
    int status;          // the exit status
    std::string message; // for the error output once the terminal is restored
};
using size_quit_hook_t = SizeQuit (*)(bool again);
void set_size_quit_hook(size_quit_hook_t hook);
size_quit_hook_t size_quit_hook();

// Puts the terminal back as it was, so that a last message written to the
// error output before the program ends stays readable. Does nothing when no
// terminal is in use.
void release_terminal();

} // namespace platform
