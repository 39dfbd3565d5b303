/*
 * Compares each frame with a shadow copy of the last one and appends escape sequences for the
 * cells that differ. For each such cell, frame moves the cursor, then put sets the style and sends
 * the glyph. The recorded style, character set and cursor position let later cells leave out codes
 * already in force, so they hold only if the output reaches the terminal whole and in order.
 * Clearing valid_ makes the next frame reset both the terminal and these records.
 */
#include "platform/ansi_writer.h"

#include "text/cp437.h"

#include <algorithm>

namespace platform {

namespace {

// Moves over at most this many unchanged cells by sending them again.
constexpr int max_rewrite = 4;

void append_number(std::string& out, int n) {
    out += std::to_string(n);
}

// CSI n X, leaving out n when it is 1.
std::string csi(int n, char final) {
    std::string s = "\x1b[";
    if (n != 1) append_number(s, n);
    s += final;
    return s;
}

// Positions count from 0 here and from 1 in the sequence, where a missing parameter means 1: (4,
// 0) gives ESC[5H, (0, 9) gives ESC[1;10H and (0, 0) just ESC[H.
std::string cup(int row, int col) {
    std::string s = "\x1b[";
    if (row != 0 || col != 0) append_number(s, row + 1);
    if (col != 0) {
        s += ';';
        append_number(s, col + 1);
    }
    s += 'H';
    return s;
}

} // namespace

void AnsiWriter::set_options(WriterOptions options) {
    // Equal options keep the shadow copy, so setting them again costs no redraw.
    if (options == options_) return;
    options_ = options;
    valid_ = false;
}

AnsiWriter::Style AnsiWriter::style_of(uint8_t attr) const {
    Style s;
    s.blink = attr & 0x80;
    if (options_.mono) {
        s.bold = attr & 0x08;
        // Any background bit counts as reverse; fg and bg stay 0, the terminal's own colours.
        s.reverse = (attr & 0x70) != 0;
        return s;
    }
    const int fg = attr & 0x0F, bg = attr >> 4 & 0x07;
    // Attribute 0x1E, for example, is foreground 14 on background 1: SGR 93 and 44 with 16
    // colours, or 33, bold and 44 without.
    if (options_.colours16) {
        s.fg = (fg & 8 ? 90 : 30) + ansi_colour(fg & 7);
    } else {
        s.fg = 30 + ansi_colour(fg & 7);
        s.bold = fg & 8;
    }
    s.bg = 40 + ansi_colour(bg);
    return s;
}

void AnsiWriter::set_style(const Style& s, std::string& out) {
    if (style_known_ && s == style_) return;
    std::string codes;
    const auto add = [&](int code) {
        if (!codes.empty()) codes += ';';
        append_number(codes, code);
    };
    Style from = style_;
    // With the style unknown, a reset comes first and the differences are then counted from the
    // default style.
    if (!style_known_) {
        add(0);
        from = Style{};
    }
    if (from.bold != s.bold) add(s.bold ? 1 : 22);
    if (from.blink != s.blink) add(s.blink ? 5 : 25);
    if (from.reverse != s.reverse) add(s.reverse ? 7 : 27);
    if (from.fg != s.fg) add(s.fg ? s.fg : 39);
    if (from.bg != s.bg) add(s.bg ? s.bg : 49);
    // A known style gets here only if some field differs, so codes is not empty; an empty list
    // would act as a reset.
    out += "\x1b[";
    out += codes;
    out += 'm';
    style_ = s;
    style_known_ = true;
}

uint8_t AnsiWriter::shown_char(cell_t cell) const {
    // Black on black on a monochrome adapter shows nothing.
    if (options_.mono && (cell_attr(cell) & 0x77) == 0) return ' ';
    return cell_char(cell);
}

void AnsiWriter::glyph(cell_t cell, std::string& out) {
    const uint8_t ch = shown_char(cell);
    if (options_.glyphs == Glyphs::unicode) {
        append_utf8(out, cp437_to_unicode(ch));
        return;
    }
    const NarrowGlyph g = cp437_narrow(ch);
    // 20-5E are the same in both sets.
    const bool either = g.ch >= 0x20 && g.ch <= 0x5E;
    // A space between two frame characters therefore goes out without leaving the line set.
    if (g.line_set != line_set_ && !either) {
        out += g.line_set ? "\x1b(0" : "\x1b(B";
        line_set_ = g.line_set;
    }
    out += g.ch;
}

// Changes no writer state, so move_to can collect glyphs in a scratch string and throw them away.
bool AnsiWriter::in_place(cell_t cell, std::string& out) const {
    if (!style_known_ || style_of(cell_attr(cell)) != style_) return false;
    const uint8_t ch = shown_char(cell);
    if (options_.glyphs == Glyphs::unicode) {
        append_utf8(out, cp437_to_unicode(ch));
        return true;
    }
    const NarrowGlyph g = cp437_narrow(ch);
    if (g.line_set != line_set_ && !(g.ch >= 0x20 && g.ch <= 0x5E)) return false;
    out += g.ch;
    return true;
}

void AnsiWriter::move_to(int row, int col, const Cells& cells, std::string& out) {
    if (row == row_ && col == col_) return;
    // The absolute move works from any position, so it is the fallback when the column is unknown.
    // Others replace it only when shorter: from (5, 10) to (5, 12) it takes 7 bytes, ESC[13G 5,
    // ESC[2C 4 and two ASCII glyphs 2.
    std::string best = cup(row, col);
    const auto consider = [&](std::string s) {
        if (s.size() < best.size()) best = std::move(s);
    };
    if (row == row_ && col_ >= 0) {
        consider("\x1b[" + std::to_string(col + 1) + "G");
        if (col > col_) {
            consider(csi(col - col_, 'C'));
            if (col - col_ <= max_rewrite) {
                // Sending the unchanged cells again may be shorter than a move.
                std::string again;
                // These cells already match the terminal: frame goes through the screen in order
                // and has compared or sent all that lies before the target.
                bool ok = true;
                for (int c = col_; c < col && ok; ++c)
                    ok = in_place(cells[row * screen_cols + c], again);
                if (ok) consider(std::move(again));
            }
        } else {
            consider(csi(col_ - col, 'D'));
        }
    } else if (col == col_ && row_ >= 0) {
        consider(row > row_ ? csi(row - row_, 'B') : csi(row_ - row, 'A'));
    }
    out += best;
    row_ = row;
    col_ = col;
}

void AnsiWriter::put(cell_t cell, std::string& out) {
    set_style(style_of(cell_attr(cell)), out);
    glyph(cell, out);
    // After the last column the cursor's place differs between terminals.
    col_ = col_ + 1 < screen_cols ? col_ + 1 : -1;
}

void AnsiWriter::frame(const Cells& cells, int cursor_row, int cursor_col, bool cursor_visible,
                       std::string& out) {
    const bool all = !valid_;
    if (all) {
        // Attributes are reset before the clear because many terminals erase with the current
        // background colour. The records below must match what this string leaves behind.
        out += "\x1b[0m\x1b(B\x1b[H\x1b[2J";
        style_known_ = true;
        style_ = Style{};
        line_set_ = false;
        row_ = col_ = 0;
        cursor_shown_ = -1;
    }
    for (int r = 0; r < screen_rows; ++r) {
        for (int c = 0; c < screen_cols; ++c) {
            const int i = r * screen_cols + c;
            if (!all && shadow_[i] == cells[i]) continue;
            move_to(r, c, cells, out);
            put(cells[i], out);
            shadow_[i] = cells[i];
        }
    }
    valid_ = true;
    // Hidden or not, the cursor goes to the focus: screen readers follow it.
    // It is hidden before and shown after the move, so it never shows on the way.
    if (!cursor_visible && cursor_shown_ != 0) out += "\x1b[?25l";
    // The clamp also matters to move_to, which may index cells with this position.
    move_to(std::clamp(cursor_row, 0, screen_rows - 1), std::clamp(cursor_col, 0, screen_cols - 1),
            cells, out);
    if (cursor_visible && cursor_shown_ != 1) out += "\x1b[?25h";
    cursor_shown_ = cursor_visible ? 1 : 0;
}

} // namespace platform
