/*
 * Checks what AnsiWriter sends by playing its output into Term, a small terminal model, and
 * comparing the resulting cells, colours and cursor with what the frame asked for. A frame takes
 * the whole screen of cells plus a cursor, and the writer sends the differences from what it sent
 * before, so one Term has to receive the outputs of one writer in order. A new writer paired with
 * a new Term gives the full redraw used as reference. Some tests also limit the length of the
 * output, and the last one scans the raw bytes without Term.
 */
#include "platform/ansi_writer.h"
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A terminal that understands what the writer may send (and fails the test
// on anything else), without autowrap, as the console sets it up.
class Term {
  public:
    // One character cell with its style. Colours are kept as the SGR numbers that set them, such
    // as 31 or 97, and 0 stands for the terminal's default colour.
    struct Shown {
        // The starting values are a look no test here asks for, a red J. A cell the writer forgets
        // therefore stands out, and since style_ starts the same way, so does text sent before any
        // colour is set.
        char32_t cp = 'J';
        bool line = false; // drawn from the DEC special graphics set
        int fg = 31, bg = 0;
        bool bold = false, blink = false, reverse = false;
        bool operator==(const Shown&) const = default;
    };

    Term(int rows = screen_rows, int cols = screen_cols)
        : rows_(rows), cols_(cols), cells_(size_t(rows * cols)) {}

    // escape and text return the index just after what they consumed, so the loop never lands
    // inside a sequence. CR, LF and backspace fail too: the cursor may move by escape sequences
    // alone.
    void run(std::string_view s) {
        for (size_t i = 0; i < s.size();) {
            const uint8_t b = uint8_t(s[i]);
            if (b == 0x1B) {
                i = escape(s, i);
            } else if (b < 0x20 || b == 0x7F) {
                ADD_FAILURE() << "control byte " << int(b);
                ++i;
            } else {
                i = text(s, i);
            }
        }
    }

    const Shown& at(int r, int c) const { return cells_[size_t(r * cols_ + c)]; }
    int row = 0, col = 0;
    bool cursor_shown = true;

  private:
    size_t escape(std::string_view s, size_t i) {
        // substr clips at the end of the string, so these comparisons stay in range when the
        // output ends early. The chosen character set holds until the next such sequence, across
        // calls of run too.
        if (s.substr(i, 3) == "\x1b(0" || s.substr(i, 3) == "\x1b(B") {
            line_ = s[i + 2] == '0';
            return i + 3;
        }
        if (s.substr(i, 2) != "\x1b[") {
            ADD_FAILURE() << "unknown escape at " << i;
            return i + 1;
        }
        size_t j = i + 2;
        const bool priv = j < s.size() && s[j] == '?';
        if (priv) ++j;
        // -1 marks a parameter left out, which arg replaces by the command's default. ESC [ H
        // leaves {-1} and goes to row 0, column 0; ESC [ 9 ; 41 H gives {9, 41} and goes to row 8,
        // column 40.
        std::vector<int> p(1, -1);
        for (; j < s.size() && (isdigit(uint8_t(s[j])) || s[j] == ';'); ++j) {
            if (s[j] == ';') {
                p.push_back(-1);
            } else {
                // The first digit replaces the -1 and later ones shift it left: 25 goes from -1 to
                // 2 to 25.
                p.back() = (p.back() < 0 ? 0 : p.back() * 10) + (s[j] - '0');
            }
        }
        if (j >= s.size()) {
            ADD_FAILURE() << "cut-off sequence";
            return j;
        }
        const auto arg = [&](size_t k, int def) { return k < p.size() && p[k] >= 0 ? p[k] : def; };
        switch (s[j]) {
        case 'H':
            row = arg(0, 1) - 1, col = arg(1, 1) - 1;
            break;
        case 'A':
            row -= arg(0, 1);
            break;
        case 'B':
            row += arg(0, 1);
            break;
        case 'C':
            col += arg(0, 1);
            break;
        case 'D':
            col -= arg(0, 1);
            break;
        case 'G':
            col = arg(0, 1) - 1;
            break;
        case 'J':
            // Only the erase of the whole window is accepted. It leaves the cursor in place and
            // fills with the colours in force, so what the writer set before clearing shows in the
            // blanks.
            EXPECT_EQ(arg(0, 0), 2);
            for (Shown& c : cells_)
                c = Shown{' ', false, style_.fg, style_.bg};
            break;
        case 'm':
            // One sequence can carry several codes, applied from left to right. A missing code
            // counts as 0, so ESC [ m is a reset.
            for (size_t k = 0; k < p.size(); ++k)
                sgr(arg(k, 0));
            break;
        case 'h':
        case 'l':
            EXPECT_TRUE(priv && arg(0, 0) == 25) << "mode " << arg(0, 0);
            cursor_shown = s[j] == 'h';
            break;
        default:
            ADD_FAILURE() << "unknown final " << s[j];
        }
        // Moves are not clamped to the window, so a step beyond an edge fails here and is not
        // hidden by the cursor stopping there.
        EXPECT_TRUE(row >= 0 && row < rows_ && col >= 0 && col < cols_) << row << "," << col;
        return j + 1;
    }

    void sgr(int n) {
        if (n == 0) {
            // Shown{} brings back the red of an undrawn cell, so both colours are then set to 0,
            // the default.
            style_ = Shown{};
            style_.fg = style_.bg = 0;
        } else if (n == 1 || n == 22) {
            style_.bold = n == 1;
        } else if (n == 5 || n == 25) {
            style_.blink = n == 5;
        } else if (n == 7 || n == 27) {
            style_.reverse = n == 7;
        } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
            // Bright colours are accepted for the foreground alone: a code from 100 to 107 ends in
            // the failure below.
            style_.fg = n;
        } else if (n >= 40 && n <= 47) {
            style_.bg = n;
        } else if (n == 39) {
            style_.fg = 0;
        } else if (n == 49) {
            style_.bg = 0;
        } else {
            ADD_FAILURE() << "unknown SGR " << n;
        }
    }

    size_t text(std::string_view s, size_t i) {
        const uint8_t b = uint8_t(s[i]);
        const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // The mask keeps the payload bits of the lead byte: 1F for two bytes, 0F for three, 07 for
        // four. E2 95 94 gives 2, then 95, then 2554, the double top left corner.
        char32_t cp = len == 1 ? b : b & (0x3F >> (len - 1));
        for (size_t k = 1; k < len; ++k)
            cp = cp << 6 | (uint8_t(s[i + k]) & 0x3F);
        Shown& c = cells_[size_t(row * cols_ + col)];
        c = style_;
        c.cp = cp;
        // 20-5E look the same in either set.
        c.line = line_ && !(cp >= 0x20 && cp <= 0x5E);
        // In the last column the cursor stays put, and a further character would overwrite the
        // cell just drawn. The writer has to allow for this after it fills a row.
        if (col < cols_ - 1) ++col;
        return i + len;
    }

    int rows_, cols_;
    std::vector<Shown> cells_;
    Shown style_;
    bool line_ = false;
};

Cells filled(uint8_t ch, uint8_t attr) {
    Cells c;
    c.fill(make_cell(ch, attr));
    return c;
}

struct ColourCase {
    WriterOptions options;
    uint8_t attr;
    int fg, bg;
    bool bold, blink, reverse;
};

TEST(AnsiWriter, ColourMapping) {
    // The second member is colours16 and the third mono. The mono case leaves colours16 on, so it
    // also shows that mono takes precedence.
    const WriterOptions c16{Glyphs::unicode, true, false}, c8{Glyphs::unicode, false, false},
        mono{Glyphs::unicode, true, true};
    // The high digit of the attribute is the background with blink in its top bit, the low digit
    // the foreground. Red and blue trade places between the two numberings: 4E is yellow on red,
    // 93 on 41, and 1F is white on blue, 97 on 44. With 8 colours a bright foreground becomes bold
    // plus its dark colour, so 1F gives bold 37. In mono both colours stay at the default, and 70
    // turns into reverse.
    const ColourCase cases[] = {
        {c16, 0x07, 37, 40, false, false, false}, {c16, 0x0F, 97, 40, false, false, false},
        {c16, 0x1F, 97, 44, false, false, false}, {c16, 0x4E, 93, 41, false, false, false},
        {c16, 0x71, 34, 47, false, false, false}, {c16, 0x3F, 97, 46, false, false, false},
        {c16, 0x25, 35, 42, false, false, false}, {c16, 0x06, 33, 40, false, false, false},
        {c16, 0x0C, 91, 40, false, false, false}, {c16, 0x09, 94, 40, false, false, false},
        {c16, 0x9E, 93, 44, false, true, false},  {c8, 0x1F, 37, 44, true, false, false},
        {c8, 0x4E, 33, 41, true, false, false},   {c8, 0x71, 34, 47, false, false, false},
        {mono, 0x07, 0, 0, false, false, false},  {mono, 0x0F, 0, 0, true, false, false},
        {mono, 0x70, 0, 0, false, false, true},   {mono, 0x7F, 0, 0, true, false, true},
        {mono, 0x87, 0, 0, false, true, false},
    };
    for (const ColourCase& c : cases) {
        AnsiWriter w(c.options);
        std::string out;
        // Row 25 is just below the last row, 24, so this hidden cursor has no cell to stand on.
        // Term would report a move to that row.
        w.frame(filled('X', c.attr), 25, 0, false, out);
        Term t;
        t.run(out);
        const Term::Shown& s = t.at(12, 40);
        SCOPED_TRACE(testing::Message()
                     << std::hex << "attr " << int(c.attr) << (c.options.mono ? " mono" : "")
                     << (c.options.colours16 ? "" : " 8 colours"));
        EXPECT_EQ(s.cp, U'X');
        EXPECT_EQ(s.fg, c.fg);
        EXPECT_EQ(s.bg, c.bg);
        EXPECT_EQ(s.bold, c.bold);
        EXPECT_EQ(s.blink, c.blink);
        EXPECT_EQ(s.reverse, c.reverse);
    }
}

TEST(AnsiWriter, SendsOnlyWhatChanged) {
    AnsiWriter w;
    Cells cells = filled(' ', 0x71);
    for (int r = 5; r < 12; ++r)
        for (int c = 10; c < 30; ++c)
            cells[r * 80 + c] = make_cell(uint8_t('A' + r), 0x71);
    // The hidden cursor stays on the focus, where each change is made: a
    // move back to it after the cells is all it costs.
    std::string out;
    w.frame(cells, 8, 40, false, out);
    Term t;
    t.run(out);

    out.clear();
    w.frame(cells, 8, 40, false, out);
    EXPECT_EQ(out, "") << "nothing changed, nothing sent";

    // One cell, in the colours already set.
    cells[8 * 80 + 40] = make_cell('Z', 0x71);
    out.clear();
    w.frame(cells, 8, 40, false, out);
    t.run(out);
    // The cursor already stands on the changed cell, so the letter and a step back, ESC [ D, would
    // do: four bytes.
    EXPECT_LE(out.size(), 10u + 3) << testing::PrintToString(out);
    EXPECT_EQ(t.at(8, 40).cp, U'Z');

    // A cursor bar 10 cells wide moves down a row of a list.
    for (int c = 12; c < 22; ++c)
        cells[5 * 80 + c] = make_cell(cell_char(cells[5 * 80 + c]), 0x4F);
    out.clear();
    w.frame(cells, 5, 12, false, out);
    t.run(out);
    // The bar leaves row 5 and enters row 6, so twenty cells change colour while their letters
    // stay the same. Those letters have to be sent again, which is the 2 * 10 in the limit below.
    for (int c = 12; c < 22; ++c) {
        cells[5 * 80 + c] = make_cell(cell_char(cells[5 * 80 + c]), 0x71);
        cells[6 * 80 + c] = make_cell(cell_char(cells[6 * 80 + c]), 0x4F);
    }
    out.clear();
    w.frame(cells, 6, 12, false, out);
    t.run(out);
    EXPECT_LE(out.size(), 2 * 10 + 32u + 5) << testing::PrintToString(out);
    EXPECT_EQ(t.at(6, 12).bg, 41);
    EXPECT_EQ(t.at(5, 21).bg, 47);
    EXPECT_EQ(t.row, 6);
    EXPECT_EQ(t.col, 12);
    EXPECT_FALSE(t.cursor_shown);

    // The cursor alone moves a few cells along its row.
    out.clear();
    // This frame shows the cursor and takes it to row 9. It goes to the terminal unmeasured, so
    // that the next frame holds nothing but the move.
    w.frame(cells, 9, 3, true, out);
    t.run(out);
    out.clear();
    w.frame(cells, 9, 8, true, out);
    t.run(out);
    // Five columns to the right take four bytes as ESC [ 5 C. A full position, ESC [ 10 ; 9 H,
    // takes seven and would break the limit.
    EXPECT_LE(out.size(), 5u) << testing::PrintToString(out);
    EXPECT_EQ(t.row, 9);
    EXPECT_EQ(t.col, 8);
}

// After any sequence of changes the terminal shows what a full redraw of the
// same cells would show, on a window larger than the screen too.
TEST(AnsiWriter, IncrementalFramesMatchFullRedraws) {
    const WriterOptions variants[] = {
        {Glyphs::unicode, true, false},
        {Glyphs::dec_line, true, false},
        {Glyphs::unicode, false, false},
        {Glyphs::dec_line, true, true},
    };
    for (const WriterOptions& options : variants) {
        SCOPED_TRACE(testing::Message() << "glyphs " << int(options.glyphs) << " colours16 "
                                        << options.colours16 << " mono " << options.mono);
        // The fixed seed repeats the same random numbers in each run, so a failing frame can be
        // reproduced.
        std::mt19937 rng(540);
        const auto rnd = [&](int n) { return int(rng() % unsigned(n)); };
        const uint8_t attrs[] = {0x07, 0x0F, 0x70, 0x7F, 0x71, 0x4F, 0x1E, 0x9E, 0x00, 0x3F};
        AnsiWriter w(options);
        // The window has 5 rows and 20 columns more than the screen. This terminal and its writer
        // live through all 60 frames, so an error in what the writer believes is shown carries
        // over into later ones.
        Term big(30, 100);
        Cells cells = filled(' ', 0x07);
        int crow = 24, ccol = 0;
        bool shown = false;
        for (int frame = 0; frame < 60; ++frame) {
            switch (rnd(4)) {
            case 0: // scattered cells
                // Draws 1 to 12 cells from the 2000 of the screen, with any byte as character; the
                // same cell may come up twice.
                for (int k = rnd(12); k >= 0; --k)
                    cells[size_t(rnd(2000))] = make_cell(uint8_t(rnd(256)), attrs[rnd(10)]);
                break;
            case 1: { // a box drawn over part of the screen
                // The ranges keep the box on the screen: the last row is at most 19 + 5 - 1 = 23
                // and the last column at most 69 + 10 - 1 = 78. The characters run from B0 to DF,
                // the shades and frame pieces, which exercises the switching of sets.
                const int top = rnd(20), left = rnd(70), h = 1 + rnd(5), wd = 1 + rnd(10);
                const uint8_t a = attrs[rnd(10)];
                for (int r = top; r < top + h; ++r)
                    for (int c = left; c < left + wd; ++c)
                        cells[size_t(r * 80 + c)] = make_cell(uint8_t(0xB0 + rnd(48)), a);
                break;
            }
            case 2: { // a run of text to the end of a row
                const int r = rnd(25);
                const uint8_t a = attrs[rnd(10)];
                // Ending at column 79 leaves the terminal's cursor stuck in the last column, the
                // position a writer most easily gets wrong.
                for (int c = rnd(80); c < 80; ++c)
                    cells[size_t(r * 80 + c)] = make_cell(uint8_t(0x20 + rnd(95)), a);
                break;
            }
            // One draw in four changes no cell, which leaves a frame with a cursor move or nothing
            // at all.
            default:
                break;
            }
            if (rnd(3) == 0) {
                crow = rnd(25);
                ccol = rnd(80);
                shown = rnd(2) == 0;
            }
            std::string out;
            w.frame(cells, crow, ccol, shown, out);
            big.run(out);

            // A new writer knows of nothing on the terminal and has to send every cell. Its Term
            // starts full of red J's, so a cell it skipped would differ from the long-lived one.
            AnsiWriter fresh(options);
            std::string full;
            fresh.frame(cells, crow, ccol, shown, full);
            Term expected;
            expected.run(full);

            for (int r = 0; r < 25; ++r)
                for (int c = 0; c < 80; ++c)
                    ASSERT_EQ(big.at(r, c), expected.at(r, c))
                        << "frame " << frame << " at " << r << "," << c;
            // Hidden too, the cursor is at the focus: screen readers follow it.
            ASSERT_EQ(big.cursor_shown, shown);
            ASSERT_EQ(big.row, crow);
            ASSERT_EQ(big.col, ccol);
            // The first frame has to blank the margin too: columns 80 to 99 beside the screen and
            // whole rows below it. The J's there at the start prove that it was erased and not
            // merely left alone.
            if (frame == 0) {
                for (int r = 0; r < 30; ++r)
                    for (int c = r < 25 ? 80 : 0; c < 100; ++c)
                        ASSERT_EQ(big.at(r, c).cp, U' ')
                            << "beyond the screen at " << r << "," << c;
            }
        }
    }
}

TEST(AnsiWriter, GlyphsInBothCharacterSets) {
    Cells cells = filled(' ', 0x07);
    // Frame pieces, a letter, and codes that are pictures in the page but control codes when sent
    // raw, such as 18 and 01. 00 has to come out as a blank.
    const uint8_t row[] = {0xC9, 0xCD, 0xBB, 'A', 0xB3, 0x18, 0x01, 0xDB, 0x00, 0x7F};
    for (size_t i = 0; i < sizeof row; ++i)
        cells[i] = make_cell(row[i], 0x07);

    AnsiWriter u({Glyphs::unicode, true, false});
    std::string out;
    u.frame(cells, 25, 0, false, out);
    Term tu;
    tu.run(out);
    const char32_t unicode[] = {0x2554, 0x2550, 0x2557, 'A', 0x2502,
                                0x2191, 0x263A, 0x2588, ' ', 0x2302};
    for (size_t i = 0; i < sizeof row; ++i)
        EXPECT_EQ(tu.at(0, int(i)).cp, unicode[i]) << i;

    AnsiWriter d({Glyphs::dec_line, true, false});
    out.clear();
    d.frame(cells, 25, 0, false, out);
    Term td;
    td.run(out);
    const char dec[] = "lqkAx^o# ^";
    const bool line[] = {true, true, true, false, true, false, false, false, false, false};
    for (size_t i = 0; i < sizeof row; ++i) {
        EXPECT_EQ(td.at(0, int(i)).cp, char32_t(dec[i])) << i;
        EXPECT_EQ(td.at(0, int(i)).line, line[i]) << i;
    }

    // Skipping over frame cells between two changed letters must not send
    // them again from the wrong set.
    cells[0] = make_cell('y', 0x07);
    cells[3] = make_cell('z', 0x07);
    out.clear();
    d.frame(cells, 25, 0, false, out);
    td.run(out);
    EXPECT_EQ(td.at(0, 0).cp, U'y');
    EXPECT_EQ(td.at(0, 1).cp, U'q');
    EXPECT_TRUE(td.at(0, 1).line);
    EXPECT_TRUE(td.at(0, 2).line);
    EXPECT_EQ(td.at(0, 3).cp, U'z');
    EXPECT_FALSE(td.at(0, 3).line);
}

TEST(AnsiWriter, ChangingOptionsRedrawsEverything) {
    AnsiWriter w;
    const Cells cells = filled('M', 0x70);
    std::string out;
    w.frame(cells, 25, 0, false, out);
    Term t;
    t.run(out);
    EXPECT_EQ(t.at(3, 3).bg, 47);

    // The cells stay the same, so a writer that compared cells alone would send nothing. Attribute
    // 70 now has to arrive as reverse in default colours, down to the last cell of the screen.
    w.set_options({Glyphs::unicode, true, true});
    out.clear();
    w.frame(cells, 25, 0, false, out);
    t.run(out);
    EXPECT_TRUE(t.at(24, 79).reverse);
    EXPECT_EQ(t.at(24, 79).bg, 0);
}

// Every byte 00-FF in the cells, in every attribute: the output holds no
// control byte but ESC, and each ESC begins a complete CSI or charset
// sequence.
TEST(AnsiWriter, ScreenOfEveryByteSendsNoControlCharacters) {
    Cells cells;
    // The character is the low byte of the index, so all 256 values come round every 256 cells.
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = make_cell(uint8_t(i), uint8_t(i * 7 / 256));
    for (Glyphs glyphs : {Glyphs::unicode, Glyphs::dec_line}) {
        AnsiWriter w({glyphs, true, false});
        std::string out;
        w.frame(cells, 3, 4, true, out);
        for (size_t i = 0; i < out.size(); ++i) {
            const uint8_t b = uint8_t(out[i]);
            // Bytes from 80 up pass, as they are parts of UTF-8 characters.
            if (b != 0x1B) {
                ASSERT_FALSE(b < 0x20 || b == 0x7F) << "control byte at " << i;
                continue;
            }
            ASSERT_LT(i + 2, out.size());
            if (out[i + 1] == '(') {
                ASSERT_TRUE(out[i + 2] == '0' || out[i + 2] == 'B');
                i += 2;
                continue;
            }
            ASSERT_EQ(out[i + 1], '[') << "at " << i;
            size_t j = i + 2;
            // Skips parameter and intermediate bytes, 20 to 3F, up to the final byte. In ESC [ 2 J
            // the 2 is skipped and the J ends the sequence; the outer loop then steps past it.
            while (j < out.size() && uint8_t(out[j]) >= 0x20 && uint8_t(out[j]) < 0x40)
                ++j;
            ASSERT_LT(j, out.size());
            ASSERT_TRUE(uint8_t(out[j]) >= 0x40 && uint8_t(out[j]) <= 0x7E) << "at " << i;
            i = j;
        }
    }
}

} // namespace
