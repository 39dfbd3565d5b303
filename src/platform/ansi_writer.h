// Turns the console's cells into the escape sequences of an ANSI terminal.
//
// The writer keeps a copy of what the terminal shows and sends only the cells
// that differ, with the shortest cursor move and only the colour changes
// needed, then places the cursor. Every cell goes out as a glyph: no byte of
// a cell ever reaches the terminal as a control character.
#pragma once

#include "platform/console.h"

#include <array>
#include <cstdint>
#include <string>

namespace platform {

using Cells = std::array<cell_t, screen_rows * screen_cols>;

enum class Glyphs {
    unicode,  // UTF-8 of each code page 437 glyph
    dec_line, // ASCII, with frames and blocks from the DEC special graphics set
};

struct WriterOptions {
    Glyphs glyphs = Glyphs::unicode;
    // 16 foreground colours (SGR 90-97 for the bright ones); without, 8
    // colours and a bright foreground shown as bold (the Linux console).
    bool colours16 = true;
    // The look of a monochrome adapter in the terminal's own colours: a
    // background shows as reverse video, a bright foreground as bold.
    bool mono = false;
    bool operator==(const WriterOptions&) const = default;
};

class AnsiWriter {
  public:
    explicit AnsiWriter(WriterOptions options = {}) : options_(options) {}

    // A change of options redraws everything at the next frame.
    void set_options(WriterOptions options);
    const WriterOptions& options() const { return options_; }

    // Forgets what the terminal shows: the next frame clears the terminal
    // (all of it, so a larger window shows nothing beyond the 80 x 25) and
    // sends every cell.
    void invalidate() { valid_ = false; }

    // Appends to `out` what brings the terminal from what it shows to
    // `cells` with the cursor at (row, col), shown or hidden.
    void frame(const Cells& cells, int cursor_row, int cursor_col, bool cursor_visible,
               std::string& out);

    // The ANSI number (0-7, red bit 0) of a PC colour (0-7, red bit 2).
    static constexpr int ansi_colour(int pc) { return (pc & 1) << 2 | (pc & 2) | (pc & 4) >> 2; }

  private:
    struct Style {
        int fg = 0, bg = 0; // SGR colour numbers; 0 for the terminal's default
        bool bold = false, blink = false, reverse = false;
        bool operator==(const Style&) const = default;
    };
    Style style_of(uint8_t attr) const;
    uint8_t shown_char(cell_t cell) const;
    // The bytes of a cell's glyph, with the character set switch it needs.
    void glyph(cell_t cell, std::string& out);
    // Appends the cell's glyph and answers true when it can be sent with no
    // change of style or character set.
    bool in_place(cell_t cell, std::string& out) const;
    void set_style(const Style& s, std::string& out);
    void move_to(int row, int col, const Cells& cells, std::string& out);
    void put(cell_t cell, std::string& out);

    WriterOptions options_;
    Cells shadow_{};
    bool valid_ = false;
    bool style_known_ = false;
    Style style_;
    bool line_set_ = false;   // the DEC special graphics set is selected
    int row_ = -1, col_ = -1; // where the terminal's cursor is; -1 unknown
    int cursor_shown_ = -1;   // 1 shown, 0 hidden, -1 unknown
};

} // namespace platform
